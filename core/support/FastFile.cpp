/*
 * Wraps one C file handle whose error flag gathers failures of open, write and close until the
 * next open sets it afresh.
 */
#include "core/support/FastFile.h"

#include "core/text/Format.h"

#include <climits>
#include <cstdarg>

bool CFastFile::open(const char* pathFormat, int mode, ...)
{
    close();
    char path[PATH_MAX];
    va_list args;
    va_start(args, mode);
    bool fits = Core::formatTextV(path, sizeof path, pathFormat, args);
    va_end(args);
    file_ = fits && path[0] ? std::fopen(path, (mode & kModeWrite) ? "wb" : "rb") : nullptr;
    error_ = file_ == nullptr;
    written_ = 0;
    return file_ != nullptr;
}

unsigned long long CFastFile::write(const void* data, unsigned long long length)
{
    if (!file_ || !data || length == 0) return 0;
    size_t n = std::fwrite(data, 1, static_cast<size_t>(length), file_);
    if (n != length) error_ = true;
    written_ += n;
    return n;
}

void CFastFile::close()
{
    if (!file_) return;
    // fclose writes out what is still buffered, so a failed write may show only here; read the
    // error flag after closing.
    if (std::fclose(file_) != 0) error_ = true;
    file_ = nullptr;
}
