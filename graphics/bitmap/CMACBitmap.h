#pragma once
// The offscreen bitmap of this platform: 16-byte aligned pixels, shown through a frame sink.

#include "graphics/bitmap/IOSBitmap.h"

namespace Pavo
{

class CMACBitmap : public IOSBitmap
{
public:
    CMACBitmap() = default;
    ~CMACBitmap() override;

    uint8_t* getPixelPtr() override { return pixels; }
    // Always true, as callers expect; when memory runs out the bitmap keeps its size but has no pixels.
    bool setSize(uint32_t width, uint32_t height) override;
    void destroy() override;
    // context is a PlatformUI::IFrameSink*; null context or no pixels does nothing. source is unused.
    void drawToContext(void* context, const CRect* dest, const CRect* source) override;

    bool isFlipped() const { return flipped; }
    void setFlipped(bool f) { flipped = f; }

private:
    uint8_t* pixels = nullptr;
    // True: row 0 of the buffer lands at the top of the window.
    bool flipped = true;
};

} // namespace Pavo
