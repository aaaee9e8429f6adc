#pragma once
// One preferences domain as one UTF-8 key/value file in the XDG config folder, shared by every
// bundle and process of the user. Reads take the file as it is on disk; every write is a
// read-modify-write under an advisory lock, written to a temporary file and renamed into place,
// so no writer loses another's key and a crash never leaves a torn file behind.
//
// File layout: the line "ZHPREFS 1", one "key=value" line per entry (sorted by key), the line
// "END". In keys and values '\\', '=', and every byte below 0x20 or 0x7F are escaped as "\\\\",
// "\\=", "\\n", "\\r", "\\t" or "\\xHH". A file that breaks any of this counts as empty.

#include <map>
#include <string>

namespace Platform::OS
{

class PreferencesFile
{
public:
    // domain becomes the file name (plus ".conf"); a domain that is no plain file name is unusable.
    explicit PreferencesFile(std::string domain);

    bool usable() const { return usable_; }
    // The file's path under the current $XDG_CONFIG_HOME; empty when unusable or no folder is known.
    std::string path() const;

    // Reads the file afresh; true and the value when the key is there. Any thread; blocks on disk I/O.
    bool get(const std::string& key, std::string& value) const;
    // Stores the value under the key; false when the file could not be replaced. Any thread; takes
    // the file lock (waits at most a few seconds for another writer) and writes to disk.
    bool set(const std::string& key, const std::string& value);

    using Entries = std::map<std::string, std::string>;
    static std::string encode(const Entries& entries);
    // False (and entries emptied) for anything but a complete, well-formed file.
    static bool decode(const std::string& text, Entries& entries);

private:
    bool readEntries(const std::string& file, Entries& entries) const;

    std::string domain_;
    bool usable_ = false;
};

// True when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(const char* text, size_t length);

} // namespace Platform::OS
