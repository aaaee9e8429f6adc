#pragma once
// The framework's growable 8-bit text, its list and the error record of the file readers.

#include <string>
#include <vector>

namespace bAudio
{

class String
{
public:
    String() = default;
    String(const std::string& text);
    // printf-style construction; see Format.h for why the format must be a literal of ours.
    explicit String(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool operator==(const char* text) const;

    void append_formated(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void toUpper();
    void toLower();
    bool endsWidth(char c) const;
    void removeChars(char c);

    const char* c_str() const { return text_.c_str(); }
    size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    std::string& str() { return text_; }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

using StringList = std::vector<String>;

struct CError
{
    CError(const char* message, const char* detail, int code);

    String message;
    String detail;
    int code = 0;
};

// Deletes blanks and lower-case vowels in one left-to-right pass until the text fits; may stay longer.
void shortenString(String& text, int maximumLength);
// Replaces every occurrence, restarting from the beginning after each replacement.
void replaceString(String& text, const char* search, const char* replacement);

} // namespace bAudio
