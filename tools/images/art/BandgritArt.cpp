// Bandgrit's editor panel: the names of its knobs and a well behind the band display, over the
// window background every bundle shares (transparent elsewhere).
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
// The band display and the solo/mute row, as the editor places them.
constexpr double kDisplayLeft = 196, kDisplayTop = 293, kDisplayRight = 504, kDisplayBottom = 381;
constexpr double kLabelSize = 9;

void drawBandgritPanel(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    const unsigned well[3] = {10, 11, 13};
    c.fill(well, 235);
    a.roundedRect(kDisplayLeft - 3, kDisplayTop - 3, kDisplayRight + 3, kDisplayBottom + 3, 4);
    c.stroke(accent.r, accent.g, accent.b, 110, 1.0);
    a.roundedRect(kDisplayLeft - 3.5, kDisplayTop - 3.5, kDisplayRight + 3.5, kDisplayBottom + 3.5, 4);

    const unsigned accentText[3] = {accent.r, accent.g, accent.b};
    // Over the big mix knob, and over each level knob's value box.
    c.label(350, 80, "MIX", 11, accentText);
    c.label(248, 199, "LOW LEVEL", kLabelSize);
    c.label(380, 244, "MID LEVEL", kLabelSize);
    c.label(452, 199, "HIGH LEVEL", kLabelSize);
}

const ArtRegistrar gBandgritArt({
    {{"BandgritPanel.png", kWindowWidth, kWindowHeight, 1}, &drawBandgritPanel},
});
} // namespace
} // namespace ZhImages
