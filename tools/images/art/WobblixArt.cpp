// Wobblix's editor panel: the names of its menus and dials, drawn over the window's background at the
// places the editor puts them, with the modulation oscillator's menus and offset knob on one plate.
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
constexpr double kTextSize = 9;
constexpr double kSmallText = 7;

void drawPanel(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    c.fill(kBarColor, 170);
    a.roundedRect(278, 333, 422, 404, 5);
    a.roundedRect(314, 106, 386, 138, 4);
    const unsigned accentText[3] = {accent.r, accent.g, accent.b};
    c.label(350, 112, "MODE", kSmallText, accentText);
    c.label(213, 112, "FREQ", kTextSize);
    c.label(485, 112, "STRENGTH", kTextSize);
    c.label(176, 212, "LFO > FREQ", kTextSize);
    c.label(522, 212, "LFO > STRENGTH", kTextSize);
    c.label(213, 367, "LFO RATE", kTextSize);
    c.label(485, 367, "LFO PHASE", kTextSize);
    c.label(350, 318, "MIX", kTextSize);
    c.label(315, 341, "SYNC", kSmallText, accentText);
    c.label(385, 341, "SHAPE", kSmallText, accentText);
    c.label(350, 376, "LFO OFFSET", kSmallText, accentText);
}

const ArtRegistrar registrar({{{"WobblixPanel.png", kWindowWidth, kWindowHeight, 1}, drawPanel}});
} // namespace
} // namespace ZhImages
