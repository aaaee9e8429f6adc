/*
 * Converts text between UTF-8 and UTF-16 in buffers the caller owns, and fills fixed 8-bit fields.
 * Both conversions go one character at a time, hold back the last place for the terminator and
 * stop before a character that would not fit whole, so the output never ends in half a pair or
 * half a sequence. A null text gives an empty result, and a null or zero-sized output gives 0 with
 * nothing written.
 */
#include "platform/vst3/UString.h"

#include <cstring>

namespace Steinberg
{
namespace
{
// Decodes one UTF-8 sequence; a malformed one yields its first byte as Latin-1.
char32_t decodeUtf8(const unsigned char*& p)
{
    const unsigned char c = *p;
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80)
    {
        ++p;
        return c;
    }
    if ((c & 0xE0) == 0xC0)
    {
        extra = 1;
        cp = c & 0x1F;
    }
    else if ((c & 0xF0) == 0xE0)
    {
        extra = 2;
        cp = c & 0x0F;
    }
    else if ((c & 0xF8) == 0xF0)
    {
        extra = 3;
        cp = c & 0x07;
    }
    else
    {
        ++p;
        return c;
    }
    // The terminating zero is no continuation byte, so a sequence cut short by the end of the text
    // leaves here before anything past it is read. Example: C3 A9 starts with cp 3, and (3 << 6) |
    // 0x29 gives 0xE9.
    for (int i = 1; i <= extra; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
        {
            ++p;
            return c;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra + 1;
    return cp > 0x10FFFF ? U'?' : cp;
}
} // namespace

int32 copyToString16(const char* text, char16* out, int32 capacity)
{
    if (out == nullptr || capacity <= 0) return 0;
    int32 n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p != 0)
    {
        const char32_t cp = decodeUtf8(p);
        if (cp >= 0x10000)
        {
            // Both halves of the pair or neither. Example: U+1F600 leaves v = 0xF600, written as
            // D83D DE00.
            if (n + 2 > capacity - 1) break;
            const char32_t v = cp - 0x10000;
            out[n++] = static_cast<char16>(0xD800 + (v >> 10));
            out[n++] = static_cast<char16>(0xDC00 + (v & 0x3FF));
        }
        else
        {
            if (n + 1 > capacity - 1) break;
            out[n++] = static_cast<char16>(cp);
        }
    }
    out[n] = 0;
    return n;
}

int32 copyToUtf8(const char16* text, int32 maxUnits, char* out, int32 capacity)
{
    if (out == nullptr || capacity <= 0) return 0;
    int32 n = 0;
    for (int32 i = 0; text != nullptr && i < maxUnits && text[i] != 0; ++i)
    {
        char32_t cp = text[i];
        // The test against maxUnits comes before the look at the next unit, so a pair split by the
        // limit is not read beyond it.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        char buf[4];
        int len = 0;
        if (cp < 0x80)
            buf[len++] = static_cast<char>(cp);
        else if (cp < 0x800)
        {
            buf[len++] = static_cast<char>(0xC0 | (cp >> 6));
            buf[len++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            buf[len++] = static_cast<char>(0xE0 | (cp >> 12));
            buf[len++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[len++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            buf[len++] = static_cast<char>(0xF0 | (cp >> 18));
            buf[len++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            buf[len++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[len++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        if (n + len > capacity - 1) break;
        std::memcpy(out + n, buf, len);
        n += len;
    }
    out[n] = 0;
    return n;
}

void copyField(char* field, std::size_t size, const char* text)
{
    // The fill also covers a null text. A text of size bytes or more takes the whole field and
    // leaves no terminator, so readers must stop at size.
    std::memset(field, 0, size);
    if (text != nullptr) std::strncpy(field, text, size);
}
} // namespace Steinberg
