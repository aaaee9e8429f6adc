/*
 * Bounded text output into caller-owned buffers: formatText hands its arguments to formatTextV,
 * while copyText involves no format at all.
 */
#include "core/text/Format.h"

#include <cstdio>
#include <cstring>

namespace Core
{

bool formatTextV(char* buf, size_t capacity, const char* format, va_list args)
{
    if (!buf || capacity == 0) return false;
    if (!format)
    {
        buf[0] = 0;
        return true;
    }
    int n = vsnprintf(buf, capacity, format, args);
    if (n < 0)
    {
        buf[0] = 0;
        return false;
    }
    // n is the full length without the terminator, so n equal to capacity is already a cut: "abcd"
    // into 4 bytes stores "abc" and gives false.
    return static_cast<size_t>(n) < capacity;
}

bool formatText(char* buf, size_t capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool fitted = formatTextV(buf, capacity, format, args);
    va_end(args);
    return fitted;
}

bool copyText(char* buf, size_t capacity, const char* text)
{
    if (!buf || capacity == 0) return false;
    if (!text) text = "";
    size_t n = std::strlen(text);
    bool fits = n < capacity;
    if (!fits) n = capacity - 1;
    std::memcpy(buf, text, n);
    buf[n] = 0;
    return fits;
}

} // namespace Core
