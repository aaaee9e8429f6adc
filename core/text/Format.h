#pragma once
// Size-checked formatting into fixed buffers. Names, paths and typed texts are never passed as the
// format: they go through "%s" so that a '%' in them stays an ordinary character.

#include <cstdarg>
#include <cstddef>

namespace Core
{

// Formats into buf (capacity bytes, always terminated when capacity > 0); false when the text was cut.
bool formatText(char* buf, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool formatTextV(char* buf, size_t capacity, const char* format, va_list args);
// Copies text into buf (capacity bytes, always terminated); false when it was cut.
bool copyText(char* buf, size_t capacity, const char* text);

} // namespace Core
