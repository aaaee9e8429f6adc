/*
 * Stores a domain's preferences as escaped key=value lines between a header and a trailer in the
 * config folder. Reads load and decode the whole file without a lock, which works because writers
 * replace it by rename. set takes a separate lock file, rereads the entries, changes one, writes a
 * temporary file and renames it over the old one. Decoding is all or nothing: a file that is cut
 * or malformed yields no entries.
 */
#include "platform/os/PreferencesFile.h"

#include "platform/os/Folders.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Platform::OS
{

namespace
{

constexpr const char* kHeader = "ZHPREFS 1";
constexpr const char* kTrailer = "END";
// Preferences are a handful of short texts; anything this large is not ours.
constexpr off_t kMaxFileSize = 4 * 1024 * 1024;
constexpr int kLockWaitMs = 5000;

// Escaping '=' and line ends in both keys and values leaves one bare '=' per line as the
// separator. Other control bytes become two hex digits, so 0x1B is written as \x1B; bytes from
// 0x80 up are copied as they are.
void escapeInto(std::string& out, const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '=':
            out += "\\=";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
            {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            else
                out += static_cast<char>(c);
        }
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes line[begin, end) up to an unescaped '=' (when stopAtEquals); returns the position after
// the text, or npos when the escapes are malformed.
size_t unescape(const std::string& line, size_t at, bool stopAtEquals, std::string& out)
{
    while (at < line.size())
    {
        char c = line[at];
        // With the line a\=b=c the key becomes "a=b" and 4 is returned, the index of the
        // separator. When reading a value, a bare '=' is an error instead.
        if (c == '=' && stopAtEquals) return at;
        if (c == '=' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::string::npos;
        if (c != '\\')
        {
            out += c;
            ++at;
            continue;
        }
        if (at + 1 >= line.size()) return std::string::npos;
        char e = line[at + 1];
        switch (e)
        {
        case '\\':
            out += '\\';
            break;
        case '=':
            out += '=';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x':
        {
            // Both hex digits must lie within the line.
            if (at + 3 >= line.size()) return std::string::npos;
            int hi = hexValue(line[at + 2]), lo = hexValue(line[at + 3]);
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::string::npos;
            out += static_cast<char>(hi * 16 + lo);
            // Skips the two digits; the step after the switch skips the backslash and the letter,
            // four characters in all.
            at += 2;
            break;
        }
        default:
            return std::string::npos;
        }
        at += 2;
    }
    // A key that reaches the end of the line had no separator, which is malformed.
    return stopAtEquals ? std::string::npos : at;
}

bool validDomain(const std::string& domain)
{
    // The domain becomes a file name, so it must not name a folder or contain a slash. The length
    // limit leaves room for suffixes such as ".conf.lock" within the usual 255-byte name limit.
    if (domain.empty() || domain == "." || domain == ".." || domain.size() > 200) return false;
    for (unsigned char c : domain)
    {
        if (c == '/' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size())
    {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        // A write interrupted by a signal is repeated, and a short write continues from where it
        // stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Holds the domain's lock file while a writer works; the data file itself is replaced by rename,
// so it cannot carry the lock.
class LockFile
{
public:
    // Construction can fail, so callers must test locked(). It polls every 2 ms for about 5
    // seconds rather than blocking for good. Each object opens the file itself, so flock also
    // keeps two threads of one process apart.
    explicit LockFile(const std::string& path)
    {
        // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the
        // lock after this object is gone.
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
        for (;;)
        {
            if (flock(fd_, LOCK_EX | LOCK_NB) == 0)
            {
                locked_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            if (std::chrono::steady_clock::now() > deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~LockFile()
    {
        if (fd_ >= 0) close(fd_); // closing releases the lock
    }
    // A copy would close the same descriptor twice.
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

} // namespace

bool isValidUtf8(const char* text, size_t length)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length)
    {
        unsigned char c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int extra;
        unsigned min;
        unsigned code;
        // The lead byte gives the number of following bytes and the smallest code that needs this
        // length. E2 82 AC starts with 2, grows to 0x82 and ends as 0x20AC.
        if ((c & 0xE0) == 0xC0)
            extra = 1, min = 0x80, code = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, min = 0x800, code = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, min = 0x10000, code = c & 0x07;
        else
            return false;
        // i + extra is the index of the last byte needed, so a sequence cut off at the end is
        // rejected.
        if (i + static_cast<size_t>(extra) >= length) return false;
        for (int k = 1; k <= extra; ++k)
        {
            unsigned char n = p[i + static_cast<size_t>(k)];
            if ((n & 0xC0) != 0x80) return false;
            code = (code << 6) | (n & 0x3F);
        }
        // Refuses codes written longer than needed (C0 80 decodes to 0, below 0x80), codes beyond
        // Unicode's range and surrogates.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Validation reads domain_, since the parameter has been moved from; domain_ must therefore be
// declared before usable_ in the class.
PreferencesFile::PreferencesFile(std::string domain)
    : domain_(std::move(domain)), usable_(validDomain(domain_))
{
}

std::string PreferencesFile::path() const
{
    if (!usable_) return {};
    std::string folder = configFolder();
    if (folder.empty()) return {};
    return folder + "/" + domain_ + ".conf";
}

std::string PreferencesFile::encode(const Entries& entries)
{
    std::string out = kHeader;
    out += '\n';
    for (const auto& [key, value] : entries)
    {
        escapeInto(out, key);
        out += '=';
        escapeInto(out, value);
        out += '\n';
    }
    // The trailer cannot be confused with an entry, because entry lines contain a bare '='.
    out += kTrailer;
    out += '\n';
    return out;
}

bool PreferencesFile::decode(const std::string& text, Entries& entries)
{
    entries.clear();
    size_t at = 0;
    bool first = true;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        // Every line ends in '\n'; a missing one means the file was cut.
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first)
        {
            if (line != kHeader) break;
            first = false;
            continue;
        }
        if (line == kTrailer)
        {
            // The only successful exit: the trailer must be the last line, with nothing behind it.
            // Every break leads to the clearing below, so no partial result escapes.
            if (at == text.size()) return true;
            break;
        }
        std::string key, value;
        size_t split = unescape(line, 0, true, key);
        if (split == std::string::npos || unescape(line, split + 1, false, value) == std::string::npos) break;
        // If a key occurs twice, the later line wins.
        entries[key] = value;
    }
    entries.clear();
    return false;
}

bool PreferencesFile::readEntries(const std::string& file, Entries& entries) const
{
    entries.clear();
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Size and type are taken from the open descriptor, so they describe the very file being read
    // even if the path is replaced meanwhile.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileSize;
    std::string text;
    if (ok)
    {
        text.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < text.size())
        {
            ssize_t n = read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // A file that shrank during the read comes up short and is refused.
        ok = done == text.size();
    }
    close(fd);
    return ok && decode(text, entries);
}

bool PreferencesFile::get(const std::string& key, std::string& value) const
{
    std::string file = path();
    if (file.empty()) return false;
    Entries entries;
    if (!readEntries(file, entries)) return false;
    auto found = entries.find(key);
    if (found == entries.end()) return false;
    // value is assigned only on success, so callers can preset a default.
    value = found->second;
    return true;
}

bool PreferencesFile::set(const std::string& key, const std::string& value)
{
    std::string file = path();
    if (file.empty()) return false;
    // The XDG rules want a missing config folder made private.
    if (!makeDirectories(configFolder(), 0700)) return false;
    // Held until set returns, so it covers the read, the change and the rename. Otherwise two
    // writers could start from the same entries and the later rename would drop the other's key.
    // The folder must exist first, since the lock file lives in it.
    LockFile lock(file + ".lock");
    if (!lock.locked()) return false;

    Entries entries;
    readEntries(file, entries); // a missing, torn or foreign file starts afresh
    entries[key] = value;
    std::string data = encode(entries);

    // A preferences file kept elsewhere through a link (a dotfiles folder) stays a link: the new
    // contents replace its target.
    std::string target = file;
    struct stat st;
    if (lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        char* resolved = realpath(file.c_str(), nullptr);
        if (resolved)
        {
            target = resolved;
            std::free(resolved);
        }
        else
        {
            // A link to a file not written yet.
            std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, 0);
            ssize_t n = readlink(file.c_str(), link.data(), link.size());
            if (n > 0 && static_cast<size_t>(n) < link.size())
            {
                link.resize(static_cast<size_t>(n));
                // A relative link counts from the folder holding it: "../d/x.conf" in
                // "/home/u/.config/" becomes "/home/u/.config/../d/x.conf".
                target = link[0] == '/' ? link : file.substr(0, file.rfind('/') + 1) + link;
            }
        }
    }
    // Created beside the target, so the rename stays on one file system and readers see either the
    // old file or the new one. mkostemp replaces the X characters in place, so temp then holds the
    // real name.
    std::string temp = target + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The data is flushed before the rename; otherwise a crash could leave the new name on
    // incomplete contents.
    bool ok = writeAll(fd, data) && fsync(fd) == 0;
    // close stands first so that it runs even after a failed write.
    ok = (close(fd) == 0) && ok;
    if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
    // On failure the old preferences remain and only the temporary file is removed.
    if (!ok) unlink(temp.c_str());
    return ok;
}

} // namespace Platform::OS
