#include "platform/ui/common/DroppedData.h"

#include "gui/text/TypedText.h"

#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace PlatformUI
{

namespace
{

constexpr size_t kHostNameBytes = 256;

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decodes a URI path; false on a bad escape or a byte no file name of ours may hold.
bool decodePath(const std::string& encoded, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < encoded.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(encoded[i]);
        if (c == '%')
        {
            if (i + 2 >= encoded.size()) return false;
            const int high = hexValue(encoded[i + 1]), low = hexValue(encoded[i + 2]);
            if (high < 0 || low < 0) return false;
            c = static_cast<unsigned char>(high * 16 + low);
            i += 2;
        }
        // Control bytes (NUL and line breaks included) would change what a path names or how it is read.
        if (c < 0x20 || c == 0x7f) return false;
        out += static_cast<char>(c);
        if (out.size() > kMaxDropPath) return false;
    }
    for (size_t i = 0; i < out.size();)
    {
        const size_t n = Pavo::utf8SequenceLength(out.data() + i, out.size() - i);
        if (n == 0) return false;
        i += n;
    }
    return !out.empty() && out[0] == '/';
}

// The local path of one file URI, or false when it is not a file of this host.
bool pathOfUri(const std::string& uri, const std::string& localHost, std::string& path)
{
    constexpr const char* kScheme = "file:";
    const size_t schemeLength = std::strlen(kScheme);
    if (uri.size() <= schemeLength || strncasecmp(uri.c_str(), kScheme, schemeLength) != 0) return false;
    for (const char c : uri)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    std::string rest = uri.substr(schemeLength);
    // A query or a fragment is no part of the file's name.
    const size_t end = rest.find_first_of("?#");
    if (end != std::string::npos) rest.resize(end);
    if (rest.compare(0, 2, "//") == 0)
    {
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos) return false;
        const std::string host = rest.substr(2, slash - 2);
        const bool local = host.empty() || strcasecmp(host.c_str(), "localhost") == 0 ||
                           (!localHost.empty() && strcasecmp(host.c_str(), localHost.c_str()) == 0);
        if (!local) return false;
        rest = rest.substr(slash);
    }
    return decodePath(rest, path);
}

} // namespace

std::vector<std::string> fileNamesFromUriList(const char* bytes, size_t length, const std::string& localHost)
{
    std::vector<std::string> names;
    if (!bytes || length > kMaxDropBytes) return names;
    // Some owners close the list with NUL bytes.
    while (length > 0 && bytes[length - 1] == '\0') --length;
    size_t start = 0;
    while (start < length && names.size() < kMaxDropFiles)
    {
        size_t stop = start;
        while (stop < length && bytes[stop] != '\n' && bytes[stop] != '\r') ++stop;
        std::string line(bytes + start, stop - start);
        start = stop + 1;
        // Surrounding blanks are no part of a URI.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
        line.erase(0, first);
        if (line.empty() || line[0] == '#') continue;
        std::string path;
        if (pathOfUri(line, localHost, path)) names.push_back(path);
    }
    return names;
}

std::string textFromDrop(const char* bytes, size_t length)
{
    if (!bytes) return {};
    return Pavo::cleanTypedText(bytes, length < kMaxDropBytes ? length : kMaxDropBytes, kMaxDropText);
}

std::string localHostName()
{
    char name[kHostNameBytes] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) return {};
    return name;
}

} // namespace PlatformUI
