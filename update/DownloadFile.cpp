#include "update/DownloadFile.h"

#include "update/HttpAddress.h"

#include "core/files/Paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Ombrin
{
namespace
{

constexpr const char* kFallbackName = "download";
constexpr char kReplacement = '_';
// Beyond this many numbered names the folder is taken as unusable.
constexpr int kMaxNumberedNames = 999;
constexpr int kMaxTemporaryTries = 100;
constexpr size_t kMaxExtensionBytes = 16;
constexpr mode_t kFileMode = 0644;

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Cuts text to at most limit bytes without splitting a UTF-8 sequence.
void cutUtf8(std::string& text, size_t limit)
{
    if (text.size() <= limit) return;
    size_t end = limit;
    while (end > 0 && isUtf8Continuation(text[end])) --end;
    text.resize(end);
}

// Writes everything and forces it to disk before the file gets its real name.
bool writeAndSync(int fd, const char* data, size_t size)
{
    FILE* file = ::fdopen(fd, "wb");
    if (!file)
    {
        ::close(fd);
        return false;
    }
    bool ok = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0 && ::fsync(fd) == 0;
    return std::fclose(file) == 0 && ok;
}

// "folder/name (n).ext"
std::string numberedPath(const std::string& folder, const std::string& name, const std::string& ext, int n)
{
    if (n <= 1) return folder + name + ext;
    return folder + name + " (" + std::to_string(n) + ")" + ext;
}

// Moves temp to target only if target does not exist.
bool renameWithoutReplacing(const std::string& temp, const std::string& target, bool& targetExists)
{
    targetExists = false;
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST)
    {
        targetExists = true;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link fails just as surely on an
    // existing name.
    if (::link(temp.c_str(), target.c_str()) == 0)
    {
        ::unlink(temp.c_str());
        return true;
    }
    targetExists = errno == EEXIST;
    return false;
}

// The extension with its dot; a name's leading dot starts no extension.
std::string extensionOf(const std::string& file)
{
    size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : file.substr(dot);
}

} // namespace

std::string cleanDownloadName(const std::string& addressPath)
{
    std::string path = addressPath.substr(0, addressPath.find_first_of("?#"));
    // The last component of what was sent; an escaped '/' inside it is cleaned below, not split.
    size_t slash = path.find_last_of('/');
    std::string name = unescape(slash == std::string::npos ? path : path.substr(slash + 1));
    for (char& c : name)
    {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) c = kReplacement;
    }
    for (size_t at; (at = name.find("..")) != std::string::npos;) name.replace(at, 2, 1, kReplacement);
    size_t start = name.find_first_not_of(". ");
    name = start == std::string::npos ? std::string() : name.substr(start);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    if (name.empty()) return kFallbackName;

    if (name.size() > kMaxDownloadNameBytes)
    {
        std::string ext = extensionOf(name);
        if (ext.size() > kMaxExtensionBytes) ext.clear();
        std::string stem = name.substr(0, name.size() - ext.size());
        cutUtf8(stem, kMaxDownloadNameBytes - ext.size());
        name = stem + ext;
    }
    return name;
}

bool saveNewFile(const char* destination, const char* data, size_t size, std::string* savedAs)
{
    if (!destination || !*destination || (!data && size > 0)) return false;
    const std::string folder = getFilePath(destination);
    const std::string file = std::string(destination).substr(folder.size());
    const std::string ext = extensionOf(file);
    const std::string name = file.substr(0, file.size() - ext.size());
    if (folder.empty() || file.empty()) return false;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kMaxTemporaryTries && fd < 0; ++attempt)
    {
        temp = folder + "." + file + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = writeAndSync(fd, data, size);
    if (ok)
    {
        ok = false;
        for (int n = 1; n <= kMaxNumberedNames; ++n)
        {
            const std::string target = numberedPath(folder, name, ext, n);
            bool exists = false;
            if (renameWithoutReplacing(temp, target, exists))
            {
                if (savedAs) *savedAs = target;
                return true;
            }
            if (!exists) break;
        }
    }
    ::unlink(temp.c_str());
    return ok;
}

} // namespace Ombrin
