#pragma once
// The user's folders, directory chains and path splitting. Every writer here is told the capacity
// of its buffer (array arguments carry it themselves) and leaves an empty text rather than a cut
// or overflowing one.

#include <cstddef>

// Folder kinds of getOSPath; every application-support kind is the XDG data folder here.
enum osPathType : int
{
    kOSPathDesktop = 0,
    kOSPathAppSupport = 1,
    kOSPathAppSupportLocal = 2,
    kOSPathUserAppSupport = 3
};

// Writes the folder's path, '/' and subpath (when given) into buf; empty for an unknown type, a
// folder that cannot be had, or a result longer than capacity - 1. True when not empty. Any thread.
bool getOSPath(char* buf, size_t capacity, int folderType, const char* subpath);
template <size_t N> bool getOSPath(char (&buf)[N], int folderType, const char* subpath)
{
    return getOSPath(buf, N, folderType, subpath);
}

// Creates every directory named by the text up to each '/' (mode 0777 under the umask); the last
// component only when the path ends in '/'. '\\' counts as '/'. Paths over 1024 bytes are refused.
void mkDirRecursive(const char* path);

// Path splitting. '/' and '\\' both separate. In a path that does not start with '/', a leading
// "X:" drive prefix is set apart and the path ends at its first ':' after that. Results lie in
// this thread's buffers until the same function is called again; a part too long for them is "".
const char* getFileName(const char* path); // last component without its extension
const char* getFileExt(const char* path);  // extension with its dot, or ""
const char* getFilePath(const char* path); // drive and directory with the final separator
// True when the path's extension equals ext (with dot), ignoring ASCII case.
bool checkFileExtention(const char* path, const char* ext);

namespace Core::System
{

enum osPathType : int
{
    kOSPathDesktop = 0,
    kOSPathAppSupport = 1,
    kOSPathAppSupportLocal = 2,
    kOSPathUserAppSupport = 3
};

// The folder's path, a '/' unless it ends in one, and subpath; into buf, or into this thread's
// own 2048-byte buffer when buf is null. Empty when the folder is unknown or the text does not fit.
// Returns the buffer used. Any thread.
char* getOSPath(char* buf, size_t capacity, int folderType, const char* subpath);
template <size_t N> char* getOSPath(char (&buf)[N], int folderType, const char* subpath)
{
    return getOSPath(buf, N, folderType, subpath);
}
inline char* getOSPath(decltype(nullptr), int folderType, const char* subpath)
{
    return getOSPath(nullptr, 0, folderType, subpath);
}

} // namespace Core::System

namespace Core::File
{

enum FilePathType : int
{
    kFilePathPosix = 0,
    kFilePathWindows = 1 // '/' becomes '\\'
};

// As ::getFileName / ::getFileExt, into dest (capacity bytes); returns dest ("" when it does not fit).
char* getFileName(const char* path, char* dest, size_t capacity);
char* getFileExtension(const char* path, char* dest, size_t capacity);
template <size_t N> char* getFileName(const char* path, char (&dest)[N])
{
    return getFileName(path, dest, N);
}
template <size_t N> char* getFileExtension(const char* path, char (&dest)[N])
{
    return getFileExtension(path, dest, N);
}

// Copies source with its separators turned one way; into dest, or this thread's 2048-byte buffer
// when dest is null. Null source gives null; a source that does not fit gives "".
char* convertFilePath(int type, const char* source, char* dest, size_t capacity);
template <size_t N> char* convertFilePath(int type, const char* source, char (&dest)[N])
{
    return convertFilePath(type, source, dest, N);
}
inline char* convertFilePath(int type, const char* source, decltype(nullptr))
{
    return convertFilePath(type, source, nullptr, 0);
}

// Creates every directory of the path, the last component too (mode 0777 under the umask); true
// when the path names a directory afterwards. Paths over 1024 bytes are refused.
bool mkDirRecursive(const char* path);

} // namespace Core::File
