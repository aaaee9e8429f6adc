/*
 * Reads and writes whole files and reports their size and existence. Writing takes one of two
 * ways: writeWhole overwrites in place, so a failure can leave a partial file, while
 * replaceFileContents builds a temporary file and renames it. Loading goes from loadFromFile
 * through readWholeStream to fsize, which counts the bytes first so that one buffer of the right
 * size can be allocated.
 */
#include "core/files/FileIO.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kTemporaryAttempts = 100;

bool writeWhole(const char* path, const char* data, size_t length)
{
    if (!path || !path[0] || (!data && length > 0)) return false;
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool ok = length == 0 || std::fwrite(data, 1, length, file) == length;
    // fclose flushes buffered bytes, so a full disk may show only here. It stands first in the
    // expression so that the file is closed after a failed write too.
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

} // namespace

bool fileExists(const char* path)
{
    struct stat st;
    return path && path[0] && lstat(path, &st) == 0;
}

bool saveBufferToFile(const char* path, const char* data, long length)
{
    // The sign is tested before the cast, which would turn -1 into a huge size.
    return length >= 0 && writeWhole(path, data, static_cast<size_t>(length));
}

long fsize(FILE* file)
{
    if (!file) return -1;
    off_t start = ftello(file);
    if (start < 0) return -1;
    size_t scratchSize = 32768;
    char* scratch = nullptr;
    // Under memory pressure the scratch size halves from 32768 down to 1; the next halving gives 0
    // and ends the loop with scratch still null.
    while (scratchSize > 0 && !(scratch = static_cast<char*>(std::malloc(scratchSize))))
        scratchSize /= 2;
    if (!scratch) return -1;
    long total = 0;
    size_t n;
    while ((n = std::fread(scratch, 1, scratchSize, file)) > 0)
        total += static_cast<long>(n);
    bool failed = std::ferror(file) != 0;
    std::free(scratch);
    // This wipes the error flag along with end-of-file, so failed has to be read before it.
    std::clearerr(file);
    if (fseeko(file, start, SEEK_SET) != 0) return -1;
    return failed ? -1 : total;
}

namespace Core::File
{

int saveBufferToFile(const char* path, const char* data, unsigned length)
{
    return writeWhole(path, data, length) ? 0 : -1;
}

long getFileSize(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<long>(st.st_size);
}

bool replaceFileContents(const char* path, const char* data, size_t length)
{
    if (!path || !path[0] || (!data && length > 0)) return false;
    const std::string target(path);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // A short hidden name keeps the temporary out of folder listings and within the name limit
    // whatever the target's name; opened exclusively with the usual mode, so the umask applies.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kTemporaryAttempts; ++attempt)
    {
        // The temporary lies in the target's own folder because rename cannot cross file systems.
        // Process id and counter keep names apart between processes and threads; a leftover with
        // the same name gives EEXIST and the next number is tried.
        temp = folder + ".zh-save-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < length;)
    {
        // write may take only part of the data, so done moves on by what was accepted. A return of
        // 0 counts as failure, which keeps the loop from spinning.
        const ssize_t n = write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename so that the new name does not reach the disk ahead of
    // its contents. With ok last, fsync and close run even after a failed write.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

} // namespace Core::File

namespace Arvo
{

bool readWholeStream(FILE* file, char** buffer, long& length)
{
    if (!file || !buffer) return false;
    long size = fsize(file);
    char* data = size >= 0 ? new (std::nothrow) char[static_cast<size_t>(size) + 1] : nullptr;
    if (!data) return false;
    // The file may change after it was counted: if it shrank, the load fails; if it grew, the
    // extra bytes are left out.
    if (std::fread(data, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
    {
        delete[] data;
        return false;
    }
    data[size] = 0; // a terminator past the end spares text readers a copy
    *buffer = data;
    length = size;
    return true;
}

bool CFileFormat::loadFromFile(const char* path, char** buffer, long& length)
{
    if (!path || !buffer) return false;
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    bool ok = readWholeStream(file, buffer, length);
    std::fclose(file);
    return ok;
}

bool CFileFormat::saveToFile(const char* path, const char* data, long length)
{
    return ::saveBufferToFile(path, data, length);
}

} // namespace Arvo
