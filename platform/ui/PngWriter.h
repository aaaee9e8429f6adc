#pragma once
// Writes BGRA pixels as an 8-bit RGBA PNG, for recorded frames and for test images a reviewer looks at.

#include <cstdint>

namespace PlatformUI
{

// firstRow is the top row; stride may be negative. With keepAlpha false every pixel is written opaque.
// Returns false when the file cannot be written or the size is not representable.
bool writePNG(const char* path, const uint8_t* firstRow, uint32_t width, uint32_t height, int32_t stride,
              bool keepAlpha);

} // namespace PlatformUI
