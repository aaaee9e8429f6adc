/*
 * Checks addresses and converts text to and from its percent-escaped form. Parsing peels a text
 * from the left, first scheme, then authority, then path, and puts the pieces through the port and
 * host checks before the caller's record is touched. Both escapers share one loop and differ in
 * the character test they pass to it. The functions keep no state between calls.
 */
#include "update/HttpAddress.h"

namespace Ombrin
{
namespace
{

constexpr std::string_view kHttpScheme = "http://";
constexpr std::string_view kHttpsScheme = "https://";
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isUnreserved(char c)
{
    return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// RFC 3986 path and query characters besides the unreserved ones; '%' starts an escape.
bool isPathCharacter(char c)
{
    if (isUnreserved(c)) return true;
    switch (c)
    {
    case '/': case '?': case ':': case '@': case '!': case '$': case '&': case '\'': case '(':
    case ')': case '*': case '+': case ',': case ';': case '=': case '%':
        return true;
    default:
        return false;
    }
}

// Folds ASCII capitals in the text but not in the prefix, so the prefix must be given in lower
// case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The high four bits come first: a blank, 0x20, gives the digits 2 and 0, so "%20".
void appendEscaped(std::string& out, unsigned char byte)
{
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 15];
}

// Every byte for which keep is false becomes "%XX".
std::string escapeExcept(std::string_view text, bool (*keep)(char))
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        if (keep(c))
            out += c;
        else
            appendEscaped(out, static_cast<unsigned char>(c));
    }
    return out;
}

bool parsePort(std::string_view text, unsigned short& port)
{
    // Five digits reach at most 99999, so the sum cannot overflow before the range test; "65536"
    // and "0" are refused, "00080" gives 80.
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9') return false;
        value = value * 10 + unsigned(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    port = static_cast<unsigned short>(value);
    return true;
}

} // namespace

bool isValidHostName(std::string_view host)
{
    if (host.empty() || host.size() >= kHostFieldSize) return false;
    size_t labelLength = 0;
    for (char c : host)
    {
        if (c == '.')
        {
            if (labelLength == 0) return false;
            labelLength = 0;
        }
        else if (isAlnum(c) || c == '-')
            ++labelLength;
        else
            return false;
    }
    // A label must also be open at the end, so "host." fails here just as "a..b" fails at its
    // second dot.
    return labelLength > 0;
}

bool parseHttpAddress(std::string_view text, HttpAddress& address)
{
    HttpAddress parsed;
    if (startsWithNoCase(text, kHttpsScheme))
    {
        parsed.secure = true;
        parsed.port = kHttpsPort;
        text.remove_prefix(kHttpsScheme.size());
    }
    else if (startsWithNoCase(text, kHttpScheme))
        text.remove_prefix(kHttpScheme.size());
    else if (text.find("://") != std::string_view::npos)
        return false;

    size_t slash = text.find('/');
    std::string_view authority = text.substr(0, slash);
    if (slash != std::string_view::npos) parsed.path = std::string(text.substr(slash));
    size_t colon = authority.find(':');
    if (colon != std::string_view::npos)
    {
        if (!parsePort(authority.substr(colon + 1), parsed.port)) return false;
        authority = authority.substr(0, colon);
    }
    if (!isValidHostName(authority) || parsed.path.size() >= kPathFieldSize) return false;
    parsed.host = std::string(authority);
    address = std::move(parsed);
    return true;
}

std::string escapePath(std::string_view path)
{
    // Values already run through escapeQueryValue keep their '%' here, so a query built from them
    // is not escaped twice.
    return escapeExcept(path, isPathCharacter);
}

std::string escapeQueryValue(std::string_view value)
{
    return escapeExcept(value, isUnreserved);
}

std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Both digits must lie inside the text, so a cut-off "%4" is copied as it stands. Decoded
        // output is not looked at again: "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0)
        {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

} // namespace Ombrin
