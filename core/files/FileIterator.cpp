/*
 * Lists a directory by reading all of it on the first findNext call, sorting the names and then
 * handing out one per call. Later changes to the directory are therefore not seen. opened_ is set
 * before opendir, so a failed open is not retried.
 */
#include "core/files/FileIterator.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>

CFileIterator::CFileIterator(const char* path, bool, int flags) : path_(path ? path : ""), flags_(flags) {}

bool CFileIterator::findNext(char* buf, size_t capacity)
{
    if (!buf || capacity == 0) return false;
    buf[0] = 0;
    if (!opened_)
    {
        opened_ = true;
        DIR* dir = path_.empty() ? nullptr : opendir(path_.c_str());
        if (!dir) return false;
        int dirFd = dirfd(dir);
        while (dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] == '.') continue;
            bool folder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            {
                // A link to a folder lists as that folder.
                struct stat st;
                // Flags of 0 make fstatat follow links; a dangling link fails here and lists as a
                // file.
                folder = fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            names_.push_back(folder ? std::string("/") + entry->d_name : std::string(entry->d_name));
        }
        closedir(dir);
        // A stable order, as the catalog gave: by name, folders and files alike.
        auto plain = [](const std::string& name)
        {
            // An entry name cannot contain '/', so a leading one is the folder mark. Without it
            // "/beta" sorts between "alpha" and "gamma".
            std::string_view view(name);
            if (!view.empty() && view.front() == '/') view.remove_prefix(1);
            return view;
        };
        std::sort(names_.begin(), names_.end(),
                  [&](const std::string& a, const std::string& b) { return plain(a) < plain(b); });
    }
    (void)flags_;
    while (next_ < names_.size())
    {
        const std::string& name = names_[next_++];
        // The terminator needs a byte too: a capacity of 10 takes names up to 9 bytes.
        if (name.size() >= capacity) continue;
        std::memcpy(buf, name.c_str(), name.size() + 1);
        return true;
    }
    return false;
}
