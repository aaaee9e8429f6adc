#pragma once
// Where a finished offscreen bitmap goes: the window of the platform view (X11) or the headless
// recorder of the tests. Header only, so the graphics back-end needs nothing of this layer to link.

#include <cstdint>

namespace PlatformUI
{

// A view of BGRA pixels; the alpha byte is ignored (the window shows an opaque image).
// firstRow is row 0 at the top of the picture; a negative stride walks the rows upwards in memory.
struct FrameImage
{
    const uint8_t* firstRow = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t stride = 0;
};

class IFrameSink
{
public:
    // Main thread. Copies the image into the window rectangle (x, y, width, height), scaled to it when
    // the sizes differ, and completes one frame. Must not keep the pixel pointer after it returns.
    virtual void present(const FrameImage& image, int x, int y, int width, int height) = 0;

protected:
    ~IFrameSink() = default;
};

} // namespace PlatformUI
