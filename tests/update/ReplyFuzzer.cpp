// The update server's answer is outside input: any bytes must read without crossing the given
// length, and a value never holds a line break.

#include "update/HttpAddress.h"
#include "update/HttpTransfer.h"
#include "update/ResultParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    // An exact-size copy, so that reading one byte past the length is caught.
    char* text = static_cast<char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(text, data, size);
    Ombrin::CResultParser parser(text, static_cast<int>(size));
    for (const char* key : {"PRODUCT_PAGE", "UPDATE", "URL"})
    {
        const char* value = parser.getValueForKey_string(key);
        if (std::strlen(value) > size || std::strpbrk(value, "\r\n")) std::abort();
    }
    parser.getValueForKey_bool("UPDATE");
    const std::string url = parser.getValueForKey_string("URL");
    Ombrin::HttpAddress address;
    if (Ombrin::parseHttpAddress(url, address))
    {
        if (address.host.size() >= Ombrin::kHostFieldSize || address.path.size() >= Ombrin::kPathFieldSize) std::abort();
        const std::string escaped = Ombrin::escapePath(address.path);
        if (escaped.find_first_of(" \r\n\"<>") != std::string::npos) std::abort();
    }
    long long length = 0;
    std::string header(text, size);
    Ombrin::HttpTransfer::parseContentLength(header.c_str(), true, 1 << 20, length);
    Ombrin::read_ASCII_Number(header.c_str());
    std::free(text);
    return 0;
}
