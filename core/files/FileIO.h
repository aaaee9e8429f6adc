#pragma once
// Whole-file reads and writes, sizes and existence. All of these may be called from any thread
// but the audio thread: they block on disk I/O.

#include <cstdio>

// True when the path names any entry (a dangling link counts).
bool fileExists(const char* path);
// Creates or truncates the file and writes all bytes; false when it cannot be created or written.
bool saveBufferToFile(const char* path, const char* data, long length);
// The bytes from the stream's position to its end, counted by reading, the position restored
// afterwards; -1 on a read or seek error or without scratch memory.
long fsize(FILE* file);

namespace Core::File
{

// 0 when the whole buffer was written, -1 when the file could not be created or written.
int saveBufferToFile(const char* path, const char* data, unsigned length);
// The size of a regular file; 0 when it cannot be had.
long getFileSize(const char* path);
// Writes all bytes to a hidden temporary file beside path and renames it into place, so readers see
// the old file or the whole new one, never a part; false (and no temporary left) when that fails.
// A link at path is replaced by the file. Any thread but the audio thread; blocks on disk I/O.
bool replaceFileContents(const char* path, const char* data, size_t length);

} // namespace Core::File

namespace Arvo
{

// The rest of an open stream into a new char[] (one terminator byte past the end); false, with
// buffer and length untouched, when its size cannot be read or fewer bytes arrive than counted.
bool readWholeStream(FILE* file, char** buffer, long& length);

// Base of the framework's file formats.
class CFileFormat
{
public:
    virtual ~CFileFormat() = default;
    // Reads the whole file into a new buffer (freed by releaseBuffer). On any failure, an unreadable
    // size or a short read included, returns false and leaves buffer and length untouched.
    virtual bool loadFromFile(const char* path, char** buffer, long& length);
    // Creates or truncates the file and writes the bytes; false when that fails.
    virtual bool saveToFile(const char* path, const char* data, long length);
    virtual const char* getFileExt() const { return ".none"; }
    virtual void releaseBuffer(char* buffer) { delete[] buffer; }
};

} // namespace Arvo
