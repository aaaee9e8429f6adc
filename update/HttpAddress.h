#pragma once
// Web addresses as the update server names them, taken apart and checked before any request:
// a host or path that does not fit the request record is refused, never cut, and every byte
// outside the URL rules is escaped before it goes on the wire.

#include <cstddef>
#include <string>
#include <string_view>

namespace Ombrin
{

// Field sizes of the client's request record, terminator included.
constexpr size_t kHostFieldSize = 256;
constexpr size_t kPathFieldSize = 256;

constexpr unsigned short kHttpPort = 80;
constexpr unsigned short kHttpsPort = 443;

struct HttpAddress
{
    bool secure = false; // https: TLS with the peer's certificate and name verified
    std::string host;
    unsigned short port = kHttpPort;
    std::string path = "/"; // as given, starting with '/'; escaped only when sent
};

// A DNS name or dotted IPv4 address: letters, digits, '-' and '.', no empty label, at most
// kHostFieldSize - 1 bytes.
bool isValidHostName(std::string_view host);

// "[http://|https://]host[:port][/path]"; without a scheme the address is plain http. False for
// any other scheme, a bad host or port, or a host or path that does not fit its field.
bool parseHttpAddress(std::string_view text, HttpAddress& address);

// The path with every byte a request target may not carry percent-escaped (blanks, controls,
// bytes above 0x7E, quotes, brackets and the like). '%' is kept, so escapes already there survive.
std::string escapePath(std::string_view path);

// A value put into a query: everything but letters, digits and "-._~" is escaped.
std::string escapeQueryValue(std::string_view value);

// The text with each "%XX" of two hex digits turned back into its byte.
std::string unescape(std::string_view text);

} // namespace Ombrin
