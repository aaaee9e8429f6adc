#include "platform/ipp/FftwWisdom.h"

#include <fftw3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zh::Ipp
{
namespace
{

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// mkdir -p for the folders above path; new ones private to the user, as cache folders should be.
bool makeParentFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

} // namespace

std::string wisdomFilePath()
{
    std::string base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        base = cache;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.cache";
    else
        return {};
    return base + "/Zuvo Holm/fftw3f.wisdom";
}

bool importWisdomFile(const std::string& path)
{
    if (path.empty()) return false;
    // Non-blocking, so that a FIFO in the file's place cannot stall the host's main thread.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    std::vector<char> text;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
              static_cast<size_t>(info.st_size) <= kMaxWisdomBytes;
    if (ok)
    {
        // Read one byte past the size seen, so a file that grew meanwhile is refused, not cut.
        text.resize(static_cast<size_t>(info.st_size) + 2);
        size_t got = 0;
        while (got < text.size() - 1)
        {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - 1 - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == static_cast<size_t>(info.st_size) && std::memchr(text.data(), '\0', got) == nullptr;
        text[got] = '\0';
    }
    ::close(fd);
    // FFTW parses the whole text and keeps its previous wisdom when any of it is malformed.
    return ok && fftwf_import_wisdom_from_string(text.data()) != 0;
}

bool exportWisdomFile(const std::string& path)
{
    if (path.empty() || !makeParentFolders(path)) return false;
    char* wisdom = fftwf_export_wisdom_to_string();
    if (!wisdom) return false;
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    bool ok = fd >= 0;
    if (ok)
    {
        ok = writeAll(fd, wisdom, std::strlen(wisdom)) && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
        if (!ok) ::unlink(temp.c_str());
    }
    std::free(wisdom);
    return ok;
}

} // namespace Zh::Ipp
