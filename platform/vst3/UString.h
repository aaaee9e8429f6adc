// Conversions between the framework's 8-bit texts and the interface's UTF-16 texts.
#pragma once

#include "platform/vst3/Types.h"

#include <cstddef>

namespace Steinberg
{
// Copies UTF-8 text (invalid bytes taken as Latin-1) into at most capacity units, always terminated.
// Returns the number of units written without the terminator.
int32 copyToString16(const char* text, char16* out, int32 capacity);

// Copies UTF-16 text as UTF-8 into at most capacity bytes, always terminated; stops at capacity units read.
int32 copyToUtf8(const char16* text, int32 maxUnits, char* out, int32 capacity);

// Copies an 8-bit text into a fixed field: at most its size, the rest zero-filled.
void copyField(char* field, std::size_t size, const char* text);
} // namespace Steinberg
