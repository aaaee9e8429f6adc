#pragma once
// Whether a headless window's frame matches a golden picture kept beside the tests.

#include "graphics/png/CBitmap.h"
#include "platform/ui/HeadlessSink.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace TestSupport
{
inline constexpr size_t kToleratedPerThousand = 5;

// True when the two opaque frames agree pixel for pixel (within the decoder's rounding).
inline bool sameAsGolden(const PlatformUI::RecordedFrame& frame, const std::string& golden, std::string& why)
{
    Pavo::CBitmap expected(golden.c_str(), true);
    if (!expected.isLoaded())
    {
        why = "no golden image " + golden;
        return false;
    }
    if (uint32_t(expected.getWidth()) != frame.width || uint32_t(expected.getHeight()) != frame.height)
    {
        why = "size differs";
        return false;
    }
    const QuarnAGG::Image& image = expected.getImage();
    size_t differing = 0;
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x)
        {
            const uint8_t* a = frame.pixel(x, y);
            const uint8_t* b = image.firstRow + int64_t(y) * image.stride + x * 4;
            // Decoding premultiplies even opaque pixels, which may take one off a channel.
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a[c]) - int(b[c])) > 1)
                {
                    ++differing;
                    break;
                }
        }
    why = std::to_string(differing) + " pixels differ";
    // Builds of other optimisation levels round a few anti-aliased edge pixels differently; a moved or
    // missing control changes thousands.
    return differing <= size_t(frame.width) * frame.height * kToleratedPerThousand / 1000;
}
} // namespace TestSupport
