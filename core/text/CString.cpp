#include "core/text/CString.h"

#include <cstring>

namespace Core
{

void CString::set(const char* text)
{
    if (!buffer_ || capacity_ <= 0) return;
    // strncpy zero-fills the rest, so stale bytes of an older, longer id never survive.
    std::strncpy(buffer_, text ? text : "", static_cast<size_t>(capacity_ - 1));
    buffer_[capacity_ - 1] = 0;
}

int CString::compare(const char* text) const
{
    if (!buffer_ || capacity_ <= 0) return text && *text ? -1 : 0;
    return std::strncmp(buffer_, text ? text : "", static_cast<size_t>(capacity_ - 1));
}

void CString::copyTo(char* dest) const
{
    if (!dest || capacity_ <= 0) return;
    std::strncpy(dest, buffer_ ? buffer_ : "", static_cast<size_t>(capacity_ - 1));
    dest[capacity_ - 1] = 0;
}

} // namespace Core
