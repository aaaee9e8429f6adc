/*
 * Keeps one opaque in-memory window and paints each presented image into it with clipping and
 * nearest-pixel scaling. After each present the whole window is copied into a bounded history, so
 * a partial update shows on top of what earlier frames left. The PNG methods write from those
 * copies.
 */
#include "platform/ui/HeadlessSink.h"

#include "platform/ui/PngWriter.h"

#include <algorithm>

namespace PlatformUI
{

HeadlessSink::HeadlessSink(uint32_t windowWidth, uint32_t windowHeight, size_t keepFrames)
    : keep(keepFrames == 0 ? 1 : keepFrames)
{
    current.width = windowWidth;
    current.height = windowHeight;
    current.bgra.assign(static_cast<size_t>(windowWidth) * windowHeight * 4, 0);
    for (size_t i = 3; i < current.bgra.size(); i += 4)
        current.bgra[i] = 255;
}

void HeadlessSink::present(const FrameImage& image, int x, int y, int width, int height)
{
    if (image.firstRow && image.width > 0 && image.height > 0 && width > 0 && height > 0)
    {
        // Clipping works in 64 bits so that x + width cannot overflow an int.
        const int64_t x0 = std::max<int64_t>(0, x);
        const int64_t y0 = std::max<int64_t>(0, y);
        const int64_t x1 = std::min<int64_t>(current.width, static_cast<int64_t>(x) + width);
        const int64_t y1 = std::min<int64_t>(current.height, static_cast<int64_t>(y) + height);
        for (int64_t wy = y0; wy < y1; ++wy)
        {
            // The offset counts from the unclipped rectangle, so clipping does not shift the
            // picture. With 4 image rows on 2 window rows, rows 0 and 2 are taken.
            const int64_t sy = (wy - y) * image.height / height;
            const uint8_t* row = image.firstRow + sy * image.stride;
            uint8_t* dst = &current.bgra[(static_cast<size_t>(wy) * current.width + x0) * 4];
            for (int64_t wx = x0; wx < x1; ++wx, dst += 4)
            {
                const uint8_t* src = row + ((wx - x) * image.width / width) * 4;
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
    }
    // An empty image or rectangle still counts as a frame and records the window unchanged.
    ++presented;
    frames.push_back(current);
    while (frames.size() > keep)
        frames.pop_front();
}

bool HeadlessSink::writeLastFramePNG(const char* path) const
{
    const RecordedFrame* f = lastFrame();
    return f && writeFramePNG(*f, path);
}

bool HeadlessSink::writeFramePNG(const RecordedFrame& frame, const char* path)
{
    if (frame.width == 0 || frame.height == 0) return false;
    return writePNG(path, frame.bgra.data(), frame.width, frame.height, static_cast<int32_t>(frame.width * 4),
                    true);
}

} // namespace PlatformUI
