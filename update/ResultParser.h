#pragma once
// The update server's answer: plain "KEY = value" lines, read by key. The text is outside input:
// every read stays within the given length, and a missing key reads as "".

#include <string>

namespace Ombrin
{

class CResultParser
{
public:
    // The answer is not copied and must outlive the parser; a negative length counts as 0.
    CResultParser(const char* answer, int length);

    // The first occurrence of key anywhere in the answer, then every blank and '=' after it, then
    // the text up to '\n', '\r' or the end. Valid until the next call. Any single thread.
    const char* getValueForKey_string(const char* key);
    // True when the value is exactly "1".
    bool getValueForKey_bool(const char* key);

private:
    std::string value_;
    const char* answer_;
    int length_;
};

// The leading decimal digits' value; 0 when the text does not start with a digit. A value too
// large for a long reads as 0 (a time that far off counts as none).
long read_ASCII_Number(const char* text);

// "major.minor.patch" of the packed version's three bytes into buf (at least 12 bytes).
void convert_int_version_to_string(char* buf, unsigned version);

} // namespace Ombrin
