/*
 * Checks, cuts and cleans UTF-8 text for the text boxes. utf8SequenceLength judges one character,
 * and the other functions step through a text with it so that no cut splits a valid character.
 * cleanTypedText drops invalid bytes, whereas copyTextUtf8 only shortens and keeps them.
 */
#include "gui/text/TypedText.h"

#include <cstdint>
#include <cstring>

namespace Pavo
{

namespace
{
constexpr unsigned char kDelete = 0x7f;
constexpr uint32_t kC1First = 0x80, kC1Last = 0x9f;
} // namespace

size_t utf8SequenceLength(const char* text, size_t available)
{
    if (!text || available == 0) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t n;
    uint32_t cp;
    if (s[0] < 0x80) return 1;
    if ((s[0] & 0xe0) == 0xc0) n = 2, cp = s[0] & 0x1fu;
    else if ((s[0] & 0xf0) == 0xe0) n = 3, cp = s[0] & 0x0fu;
    else if ((s[0] & 0xf8) == 0xf0) n = 4, cp = s[0] & 0x07u;
    else return 0;
    // A character cut off by the end of the text is invalid, and no byte past the end is read.
    if (n > available) return 0;
    for (size_t i = 1; i < n; ++i)
    {
        if ((s[i] & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3fu);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes c0 af decode to 0x2f, which fits in one byte, so the two-byte form is refused.
    if (cp < kSmallest[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

size_t utf8PrefixLength(const char* text, size_t length, size_t maxBytes)
{
    size_t at = 0;
    while (at < length)
    {
        size_t n = utf8SequenceLength(text + at, length - at);
        if (n == 0) n = 1; // a stray byte counts as one, as it is cut from the text elsewhere
        // With a one-byte and then a three-byte character, a limit of 3 gives 1.
        if (at + n > maxBytes) break;
        at += n;
    }
    return at;
}

std::string cleanTypedText(const char* text, size_t length, size_t maxBytes)
{
    std::string out;
    if (!text) return out;
    for (size_t at = 0; at < length;)
    {
        const size_t n = utf8SequenceLength(text + at, length - at);
        if (n == 0)
        {
            // Skipping a single byte lets the next valid character be found right after a damaged
            // one.
            ++at;
            continue;
        }
        const auto first = static_cast<unsigned char>(text[at]);
        bool control = n == 1 && (first < 0x20 || first == kDelete);
        if (n == 2)
        {
            const uint32_t cp = ((first & 0x1fu) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3fu);
            control = cp >= kC1First && cp <= kC1Last;
        }
        if (control)
        {
            // A line break or tab in a one-line text reads as a space; other control bytes go.
            if (first == '\t' || first == '\n' || first == '\r')
            {
                if (out.size() + 1 > maxBytes) break;
                out += ' ';
            }
            at += n;
            continue;
        }
        // Stops at the first character that does not fit, so no shorter one from further on is
        // joined to the text.
        if (out.size() + n > maxBytes) break;
        out.append(text + at, n);
        at += n;
    }
    return out;
}

void copyTextUtf8(char* out, size_t capacity, const char* text)
{
    if (!out || capacity == 0) return;
    const size_t length = text ? std::strlen(text) : 0;
    // One byte is kept for the closing zero; a null text yields an empty string.
    const size_t n = utf8PrefixLength(text, length, capacity - 1);
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

} // namespace Pavo
