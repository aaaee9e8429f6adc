/*
 * Builds and edits 8-bit text held in one std::string. The printf-style constructor and
 * append_formated both end in appendV, which adds to the text and never replaces it. Changing
 * case, shortening and replacing work in place on that same string, the last two from outside the
 * class through str().
 */
#include "core/text/String.h"

#include "core/text/Format.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace bAudio
{
namespace
{

constexpr size_t kFormatBuffer = 32000;

// Longer results are formatted in full rather than cut: nobody relies on the cut.
void appendV(std::string& out, const char* format, va_list args)
{
    char buffer[kFormatBuffer];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // the second pass.
    va_copy(copy, args);
    int n = vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof buffer)
    {
        out.append(buffer, static_cast<size_t>(n));
        return;
    }
    std::unique_ptr<char[]> big(new char[static_cast<size_t>(n) + 1]);
    vsnprintf(big.get(), static_cast<size_t>(n) + 1, format, args);
    out.append(big.get(), static_cast<size_t>(n));
}

} // namespace

String::String(const std::string& text) : text_(text.c_str()) {}

String::String(const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
    appendV(text_, format, args);
    va_end(args);
}

bool String::operator==(const char* text) const { return text && text_ == text; }

void String::append_formated(const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
    appendV(text_, format, args);
    va_end(args);
}

void String::toUpper()
{
    for (char& c : text_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void String::toLower()
{
    for (char& c : text_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool String::endsWidth(char c) const { return !text_.empty() && text_.back() == c; }

void String::removeChars(char c) { std::erase(text_, c); }

// Wrapping the pointers in std::string picks the copying String constructor; a bare char pointer
// would be taken as a format and a '%' in the message parsed.
CError::CError(const char* message_, const char* detail_, int code_) : message(std::string(message_ ? message_ : "")), code(code_)
{
    if (detail_) detail = String(std::string(detail_));
}

void shortenString(String& text, int maximumLength)
{
    static const unsigned char kDeletable[] = {' ', 'a', 'e', 'i', 'o', 'u', 0xE4, 0xFC, 0xF6};
    std::string& s = text.str();
    if (s.empty() || static_cast<long>(s.size()) <= maximumLength) return;
    size_t pos = 0;
    while (pos < s.size() && static_cast<long>(s.size()) > maximumLength)
    {
        for (unsigned char entry : kDeletable)
        {
            // After a deletion the next character slides into pos and meets only the entries still
            // to come: with a limit of 0, "ae" loses both letters, "ea" only its 'e'. The text may
            // also run out here, hence the repeated bounds check.
            if (pos < s.size() && static_cast<unsigned char>(s[pos]) == entry)
            {
                s.erase(pos, 1);
                if (static_cast<long>(s.size()) <= maximumLength) return;
            }
        }
        ++pos;
    }
}

void replaceString(String& text, const char* search, const char* replacement)
{
    if (!search || !replacement || !*search) return;
    if (std::strcmp(search, replacement) == 0) return;
    // A replacement that contains the search text would never terminate.
    if (std::strstr(replacement, search)) return;
    std::string& s = text.str();
    const size_t searchLength = std::strlen(search);
    // Searching from the start also catches matches that a replacement forms with its neighbours:
    // "ab" to "b" turns "aab" into "ab", then into "b".
    for (size_t at = s.find(search); at != std::string::npos; at = s.find(search))
        s.replace(at, searchLength, replacement);
}

} // namespace bAudio
