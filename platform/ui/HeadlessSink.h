#pragma once
// The headless platform view: a window in memory that records every frame presented to it, so tests
// can read frames back as BGRA and write them as PNG.

#include "platform/ui/FrameSink.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace PlatformUI
{

struct RecordedFrame
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra; // rows top-down, packed, alpha 255 (the window is opaque)

    const uint8_t* pixel(uint32_t x, uint32_t y) const
    {
        return &bgra[(static_cast<size_t>(y) * width + x) * 4];
    }
};

class HeadlessSink : public IFrameSink
{
public:
    // The window starts black. keepFrames bounds the recorded history (the oldest frames go first).
    HeadlessSink(uint32_t windowWidth, uint32_t windowHeight, size_t keepFrames = 4);
    virtual ~HeadlessSink() = default;

    // Main thread. Nearest-pixel scaling when the rectangle's size differs from the image's.
    void present(const FrameImage& image, int x, int y, int width, int height) override;

    // Frames presented since construction, including those no longer kept.
    size_t frameCount() const { return presented; }
    const RecordedFrame* lastFrame() const { return frames.empty() ? nullptr : &frames.back(); }
    const std::deque<RecordedFrame>& recordedFrames() const { return frames; }
    const RecordedFrame& window() const { return current; }

    bool writeLastFramePNG(const char* path) const;
    static bool writeFramePNG(const RecordedFrame& frame, const char* path);

private:
    RecordedFrame current;
    std::deque<RecordedFrame> frames;
    size_t keep;
    size_t presented = 0;
};

} // namespace PlatformUI
