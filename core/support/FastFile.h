#pragma once
// A small file writer over a C file handle.

#include <cstdio>

class CFastFile
{
public:
    enum
    {
        kModeWrite = 2
    };

    CFastFile() = default;
    ~CFastFile() { close(); }
    CFastFile(const CFastFile&) = delete;
    CFastFile& operator=(const CFastFile&) = delete;

    // Formats the path (pass "%s" for a finished one), closes anything open, opens the file for
    // writing ("wb") when mode has kModeWrite and for reading otherwise. A path that does not fit
    // is not opened. False (and the error flag set) on failure.
    bool open(const char* pathFormat, int mode, ...) __attribute__((format(printf, 2, 4)));
    // The number of bytes written; 0 when nothing is open.
    unsigned long long write(const void* data, unsigned long long length);
    void close();

    bool isOpen() const { return file_ != nullptr; }
    bool hasError() const { return error_; }
    unsigned long long bytesWritten() const { return written_; }

private:
    FILE* file_ = nullptr;
    unsigned long long written_ = 0;
    bool error_ = false;
};
