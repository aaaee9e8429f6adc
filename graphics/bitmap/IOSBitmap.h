#pragma once
// The platform-neutral pixel buffer every editor draws into: 4 bytes a pixel in memory order blue,
// green, red, alpha (premultiplied), rows packed top-down. One holder owns and deletes it.

#include "graphics/base/CRect.h"

#include <cstdint>

namespace Pavo
{

class IOSBitmap
{
public:
    IOSBitmap() = default;
    IOSBitmap(const IOSBitmap&) = delete;
    IOSBitmap& operator=(const IOSBitmap&) = delete;
    virtual ~IOSBitmap() = default;

    virtual uint8_t* getPixelPtr() = 0;
    // Main thread. Discards the pixels and starts again cleared at the new size (at least 1 x 1).
    virtual bool setSize(uint32_t width, uint32_t height) = 0;
    virtual void destroy() {}
    // Main thread. Shows the whole bitmap in the platform context (a sink), at dest or at (0, 0).
    virtual void drawToContext(void* context, const CRect* dest, const CRect* source) = 0;
    virtual uint32_t getBitsPerPixel() const { return 32; }

    uint32_t getByteSize() const { return byteSize; }
    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    uint32_t getBytesPerRow() const { return bytesPerRow; }

protected:
    uint32_t byteSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerRow = 0;
};

} // namespace Pavo
