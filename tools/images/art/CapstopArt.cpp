// Capstop's editor panel: the release dial's caption and the gain-reduction bar's well with its unlit
// LEDs and a decibel scale, over the shared window.
#include "tools/images/ArtCanvas.h"

#include <cstdio>

namespace ZhImages
{
namespace
{
constexpr unsigned kWell[3] = {8, 8, 10};
// The bar: its place, LED pitch and margins, and the range it shows.
constexpr double kBarLeft = 201, kBarTop = 305, kBarWidth = 297, kBarHeight = 18;
constexpr int kPitch = 4, kMargin = 3;
constexpr double kRangeDb = 12;

void panel(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    c.label(350, 112, "RELEASE", 10);
    c.label(350, 293, "GAIN REDUCTION", 9);
    c.fill(kWell);
    a.roundedRect(kBarLeft - 1, kBarTop - 1, kBarLeft + kBarWidth + 1, kBarTop + kBarHeight + 1, 2);
    const unsigned unlit[3] = {accent.r / 6 + 14, accent.g / 6 + 14, accent.b / 6 + 14};
    horizontalLedsAt(c, kBarLeft, kBarTop, {"", unsigned(kBarWidth), unsigned(kBarHeight), 1}, kPitch, kMargin,
                     kMargin, 1, unlit);
    // The bar lights from the right: 0 dB at its right end, the full range at its left.
    const double right = kBarLeft + kBarWidth - kMargin, span = kBarWidth - 2 * kMargin;
    for (int dB = 0; dB <= int(kRangeDb); dB += 3)
    {
        const double x = right - span * dB / kRangeDb;
        c.stroke(kLabel[0], kLabel[1], kLabel[2], 160, 1.0);
        a.line(x + 0.5, kBarTop + kBarHeight + 2, x + 0.5, kBarTop + kBarHeight + 5);
        char text[8];
        std::snprintf(text, sizeof text, "%d", -dB);
        c.label(x, kBarTop + kBarHeight + 11, dB == 0 ? "0" : text, 8);
    }
}

const ArtRegistrar kCapstop{{{"Capstop_Panel.png", kWindowWidth, kWindowHeight, 1}, panel}};
} // namespace
} // namespace ZhImages
