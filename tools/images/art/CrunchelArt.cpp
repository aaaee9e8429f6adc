// Crunchel's editor panel: the names of its knobs and a well behind the algorithm menu, over the
// window background every bundle shares (transparent elsewhere).
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
// The algorithm menu's box, as the editor places it.
constexpr double kMenuLeft = 277, kMenuTop = 100, kMenuRight = 419, kMenuBottom = 118;
constexpr double kLabelSize = 9;

void drawCrunchelPanel(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    const unsigned well[3] = {10, 11, 13};
    c.fill(well, 235);
    a.roundedRect(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, 4);
    c.stroke(accent.r, accent.g, accent.b, 140, 1.0);
    a.roundedRect(kMenuLeft + 0.5, kMenuTop + 0.5, kMenuRight - 0.5, kMenuBottom - 0.5, 4);
    // The menu opens from here: a small arrow at the box's right end.
    a.resetPath();
    a.moveTo(kMenuRight - 14, kMenuTop + 7);
    a.lineTo(kMenuRight - 6, kMenuTop + 7);
    a.lineTo(kMenuRight - 10, kMenuTop + 12);
    a.closePolygon();
    c.fill(accent);
    a.drawPath(QuarnAGG::FillOnly);

    const unsigned accentText[3] = {accent.r, accent.g, accent.b};
    c.label(348, 90, "ALGORITHM", kLabelSize, accentText);
    // Over each small knob's value box; the mix under its own.
    c.label(257, 139, "SYMMETRY", kLabelSize);
    c.label(442, 139, "CLIP FILTER", kLabelSize);
    c.label(240, 229, "LEVEL", kLabelSize);
    c.label(458, 229, "TONE", kLabelSize);
    c.label(349, 281, "MIX", 11, accentText);
    c.label(378, 296, "GAIN", kLabelSize);
}

const ArtRegistrar gCrunchelArt({
    {{"CrunchelPanel.png", kWindowWidth, kWindowHeight, 1}, &drawCrunchelPanel},
});
} // namespace
} // namespace ZhImages
