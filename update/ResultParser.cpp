/*
 * Reads single values out of the update server's text answer and converts them: a string or a flag
 * by key, decimal digits to a long, and a packed version to dotted text.
 */
#include "update/ResultParser.h"

#include <climits>
#include <cstdio>
#include <string_view>

namespace Ombrin
{

CResultParser::CResultParser(const char* answer, int length)
    : answer_(answer ? answer : ""), length_(answer && length > 0 ? length : 0)
{
}

const char* CResultParser::getValueForKey_string(const char* key)
{
    value_.clear();
    if (!key || !*key) return value_.c_str();
    std::string_view text(answer_, static_cast<size_t>(length_));
    size_t at = text.find(key);
    if (at == std::string_view::npos) return value_.c_str();
    at += std::string_view(key).size();
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '=')) ++at;
    // The skip above stops at line breaks, so "KEY =\nNEXT" gives an empty value and not the next
    // line.
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r' && text[end] != '\0') ++end;
    value_.assign(text.substr(at, end - at));
    return value_.c_str();
}

bool CResultParser::getValueForKey_bool(const char* key)
{
    return std::string_view(getValueForKey_string(key)) == "1";
}

long read_ASCII_Number(const char* text)
{
    if (!text) return 0;
    long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        int digit = *text - '0';
        // Tests before multiplying, so value * 10 + digit cannot exceed LONG_MAX.
        if (value > (LONG_MAX - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

// For example, 0x010203 gives "1.2.3"; the masks keep each part within three digits, so the text
// fits its 12 bytes.
void convert_int_version_to_string(char* buf, unsigned version)
{
    constexpr unsigned kByte = 0xFF;
    constexpr size_t kVersionTextSize = 12; // "255.255.255" and its terminator
    std::snprintf(buf, kVersionTextSize, "%u.%u.%u", (version >> 16) & kByte, (version >> 8) & kByte,
                  version & kByte);
}

} // namespace Ombrin
