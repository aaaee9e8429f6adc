#include "graphics/bitmap/CMACBitmap.h"

#include "platform/ui/FrameSink.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Pavo
{

namespace
{

// Window coordinates come as doubles; anything outside the int range (or NaN) becomes 0.
int toWindowInt(double v)
{
    if (!(std::fabs(v) < 1.0e9)) return 0;
    return static_cast<int>(v);
}

} // namespace

CMACBitmap::~CMACBitmap()
{
    CMACBitmap::destroy();
}

bool CMACBitmap::setSize(uint32_t w, uint32_t h)
{
    destroy();
    width = w == 0 ? 1 : w;
    height = h == 0 ? 1 : h;
    const uint64_t rowBytes = static_cast<uint64_t>(width) * (getBitsPerPixel() / 8);
    const uint64_t total = rowBytes * height;
    if (rowBytes > UINT32_MAX || total > UINT32_MAX - 24)
    {
        // The sizes are 32-bit: a bitmap this large cannot be described, so it gets no pixels.
        bytesPerRow = 0;
        byteSize = 0;
        return true;
    }
    bytesPerRow = static_cast<uint32_t>(rowBytes);
    byteSize = static_cast<uint32_t>(total);
    uint8_t* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(byteSize) + 24));
    if (!block) return true;
    // First 16-byte boundary with room for the block's own address in front of it.
    uintptr_t p = (reinterpret_cast<uintptr_t>(block) + 8 + 15) & ~static_cast<uintptr_t>(15);
    pixels = reinterpret_cast<uint8_t*>(p);
    std::memcpy(pixels - 8, &block, sizeof(block));
    std::memset(pixels, 0, byteSize);
    return true;
}

void CMACBitmap::destroy()
{
    if (!pixels) return;
    uint8_t* block = nullptr;
    std::memcpy(&block, pixels - 8, sizeof(block));
    std::free(block);
    pixels = nullptr;
}

void CMACBitmap::drawToContext(void* context, const CRect* dest, const CRect*)
{
    if (!pixels || !context || bytesPerRow > INT32_MAX) return;
    auto* sink = static_cast<PlatformUI::IFrameSink*>(context);
    PlatformUI::FrameImage image;
    image.width = width;
    image.height = height;
    if (flipped)
    {
        image.firstRow = pixels;
        image.stride = static_cast<int32_t>(bytesPerRow);
    }
    else
    {
        // Unflipped, the picture arrives as a y-up platform would show it: row 0 at the bottom.
        image.firstRow = pixels + static_cast<size_t>(height - 1) * bytesPerRow;
        image.stride = -static_cast<int32_t>(bytesPerRow);
    }
    int x = 0, y = 0, w = static_cast<int>(width), h = static_cast<int>(height);
    if (dest)
    {
        x = toWindowInt(dest->left);
        y = toWindowInt(dest->top);
        w = toWindowInt(dest->right - dest->left);
        h = toWindowInt(dest->bottom - dest->top);
    }
    sink->present(image, x, y, w, h);
}

} // namespace Pavo
