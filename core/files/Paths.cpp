/*
 * Builds paths below the user's folders, splits paths into parts, turns separators and creates
 * directory chains. splitPath yields views into the caller's text, and assemble copies the wanted
 * pieces into a buffer, checking the capacity in one place for all callers. The global functions
 * and those in Core::System and Core::File share these helpers but differ in detail, for example
 * in when getOSPath adds a '/'.
 */
#include "core/files/Paths.h"

#include "platform/os/Folders.h"

#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace
{

constexpr size_t kSplitBufferSize = 4096;
constexpr size_t kStaticPathSize = 2048;
constexpr size_t kMaxMkDirPath = 1024;

struct PathParts
{
    // These views point into the path given to splitPath and are valid only as long as that text
    // is.
    std::string_view drive, directory, name, extension;
};

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

PathParts splitPath(const char* path)
{
    PathParts parts;
    if (!path) return parts;
    std::string_view rest(path);
    // An absolute POSIX path has no drive, and ':' is an ordinary character in it.
    if (rest.empty() || rest[0] != '/')
    {
        if (rest.size() >= 2 && rest[1] == ':')
        {
            parts.drive = rest.substr(0, 2);
            rest.remove_prefix(2);
        }
        // Without a ':' find gives npos and the whole rest stays. "C:\dir\a.wav:x" has its drive
        // "C:" removed first and is then cut to "\dir\a.wav".
        rest = rest.substr(0, rest.find(':'));
    }
    size_t lastSeparator = std::string_view::npos;
    for (size_t i = 0; i < rest.size(); ++i)
    {
        if (isSeparator(rest[i])) lastSeparator = i;
    }
    std::string_view file = rest;
    if (lastSeparator != std::string_view::npos)
    {
        parts.directory = rest.substr(0, lastSeparator + 1);
        file = rest.substr(lastSeparator + 1);
    }
    // Only the last component is searched, so the dot in "v1.2/readme" makes no extension.
    // "a.tar.gz" splits into "a.tar" and ".gz"; ".cfg" has an empty name and the extension ".cfg".
    size_t dot = file.rfind('.');
    if (dot == std::string_view::npos)
        parts.name = file;
    else
    {
        parts.name = file.substr(0, dot);
        parts.extension = file.substr(dot);
    }
    return parts;
}

// Copies the pieces into dest; "" when they do not fit together.
char* assemble(char* dest, size_t capacity, std::string_view a, std::string_view b = {})
{
    if (!dest || capacity == 0) return dest;
    // Equality is refused as well, to keep room for the terminator: a capacity of 4 takes "abc"
    // but turns "abcd" into "".
    if (a.size() + b.size() >= capacity)
    {
        dest[0] = 0;
        return dest;
    }
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!a.empty()) std::memcpy(dest, a.data(), a.size());
    if (!b.empty()) std::memcpy(dest + a.size(), b.data(), b.size());
    dest[a.size() + b.size()] = 0;
    return dest;
}

std::string folderOf(int folderType)
{
    switch (folderType)
    {
    case kOSPathDesktop:
        return Platform::OS::desktopFolder();
    case kOSPathAppSupport:
    case kOSPathAppSupportLocal:
    case kOSPathUserAppSupport:
        return Platform::OS::dataFolder();
    default:
        return {};
    }
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the directory named by every prefix that ends in '/'.
void makePrefixes(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i)
    {
        // A '/' at index 0 is the root and needs no creating. "/a/b/c" makes "/a/" and "/a/b/" but
        // not c; parents come before children because the scan runs left to right.
        if (path[i] != '/' || i == 0) continue;
        mkdir(path.substr(0, i + 1).c_str(), 0777); // existing folders and failures are fine here
    }
}

std::string slashed(const char* path)
{
    std::string copy(path);
    for (char& c : copy)
    {
        if (c == '\\') c = '/';
    }
    return copy;
}

} // namespace

bool getOSPath(char* buf, size_t capacity, int folderType, const char* subpath)
{
    if (!buf || capacity == 0) return false;
    buf[0] = 0;
    std::string path = folderOf(folderType);
    if (path.empty()) return false;
    for (char& c : path)
    {
        if (c == '\\') c = '/';
    }
    path += '/';
    // The subpath is added after the conversion above, so its backslashes stay as given.
    if (subpath) path += subpath;
    assemble(buf, capacity, path);
    // path holds at least a '/' by now, so an empty buf can only mean that the text did not fit.
    return buf[0] != 0;
}

void mkDirRecursive(const char* path)
{
    if (!path || std::strlen(path) > kMaxMkDirPath) return;
    makePrefixes(slashed(path));
}

const char* getFileName(const char* path)
{
    thread_local char buffer[kSplitBufferSize];
    return assemble(buffer, sizeof buffer, splitPath(path).name);
}

const char* getFileExt(const char* path)
{
    thread_local char buffer[kSplitBufferSize];
    return assemble(buffer, sizeof buffer, splitPath(path).extension);
}

const char* getFilePath(const char* path)
{
    thread_local char buffer[kSplitBufferSize];
    PathParts parts = splitPath(path);
    return assemble(buffer, sizeof buffer, parts.drive, parts.directory);
}

bool checkFileExtention(const char* path, const char* ext)
{
    if (!path || !ext) return false;
    std::string_view have = splitPath(path).extension;
    std::string_view want(ext);
    // Equal lengths let the loop index both texts. "Song.WAV" matches ".wav", but "wav" without
    // its dot does not: 4 bytes against 3.
    if (have.size() != want.size()) return false;
    for (size_t i = 0; i < have.size(); ++i)
    {
        char a = have[i], b = want[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

namespace Core::System
{

char* getOSPath(char* buf, size_t capacity, int folderType, const char* subpath)
{
    thread_local char fallback[kStaticPathSize];
    if (!buf)
    {
        buf = fallback;
        capacity = sizeof fallback;
    }
    if (capacity == 0) return buf;
    buf[0] = 0;
    std::string path = folderOf(folderType);
    // Without its folder a subpath would name a place relative to the host's working folder.
    if (path.empty()) return buf;
    if (path.back() != '/') path += '/';
    if (subpath) path += subpath;
    return assemble(buf, capacity, path);
}

} // namespace Core::System

namespace Core::File
{

char* getFileName(const char* path, char* dest, size_t capacity)
{
    return assemble(dest, capacity, splitPath(path).name);
}

char* getFileExtension(const char* path, char* dest, size_t capacity)
{
    return assemble(dest, capacity, splitPath(path).extension);
}

char* convertFilePath(int type, const char* source, char* dest, size_t capacity)
{
    thread_local char fallback[kStaticPathSize];
    if (!source) return nullptr;
    if (!dest)
    {
        dest = fallback;
        capacity = sizeof fallback;
    }
    char from = type == kFilePathWindows ? '/' : '\\';
    char to = type == kFilePathWindows ? '\\' : '/';
    assemble(dest, capacity, source);
    // With no capacity assemble wrote nothing, not even a terminator, so the loop below would have
    // no end to find.
    if (capacity == 0) return dest;
    for (char* p = dest; *p; ++p)
    {
        if (*p == from) *p = to;
    }
    return dest;
}

bool mkDirRecursive(const char* path)
{
    if (!path || !path[0] || std::strlen(path) > kMaxMkDirPath) return false;
    std::string copy = slashed(path);
    // The closing '/' makes makePrefixes reach the last component: "/a/b" becomes "/a/b/" and both
    // folders are made. back() is valid because empty paths were refused above.
    if (copy.back() != '/') copy += '/';
    makePrefixes(copy);
    // makePrefixes ignores mkdir errors, so success is judged by what exists afterwards; a folder
    // that was already there counts as true.
    return isDirectory(copy);
}

} // namespace Core::File
