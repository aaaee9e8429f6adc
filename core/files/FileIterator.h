#pragma once
// Lists one directory: files by name, folders as "/name", in byte order of their names.

#include <cstddef>
#include <string>
#include <vector>

constexpr int kFileIteratorIncludeInvisible = 1;
// Room for any entry name here: 255 bytes, a leading '/' and the terminator.
constexpr size_t kFileIteratorNameSize = 260;

class CFileIterator
{
public:
    // The bool has no effect; flags bit 0 would add invisible entries, which on Linux are exactly
    // the names beginning with '.', and those are always left out.
    CFileIterator(const char* path, bool, int flags);

    // The next entry's name into buf (capacity bytes); false when the directory cannot be read or
    // has no more entries. A name that does not fit is skipped. Any thread; reads the disk once.
    bool findNext(char* buf, size_t capacity);
    template <size_t N> bool findNext(char (&buf)[N]) { return findNext(buf, N); }

private:
    std::string path_;
    int flags_;
    bool opened_ = false;
    std::vector<std::string> names_;
    size_t next_ = 0;
};
