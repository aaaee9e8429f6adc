#pragma once
// Text that arrives from the user or another program (typed, pasted, read from a chooser) made
// safe to keep: invalid UTF-8 dropped, control characters removed, cut to a byte budget on a
// character boundary. It is only ever copied, never used as a format.
// Thread contract: any thread; no allocation beyond the output string.

#include <cstddef>
#include <string>

namespace Pavo
{

// The cleaned one-line text of length bytes at text, at most maxBytes long: tabs and line breaks
// become spaces, other control characters and invalid sequences are dropped.
std::string cleanTypedText(const char* text, size_t length, size_t maxBytes);

// The longest prefix of text[0, length) that ends on a character boundary and fits maxBytes.
size_t utf8PrefixLength(const char* text, size_t length, size_t maxBytes);

// Byte length of the UTF-8 sequence starting at text (1..4), 0 when it is not a valid one.
size_t utf8SequenceLength(const char* text, size_t available);

// Copies text into out (capacity bytes, always terminated), cut on a character boundary.
void copyTextUtf8(char* out, size_t capacity, const char* text);

} // namespace Pavo
