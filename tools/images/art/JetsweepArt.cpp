// Jetsweep's editor panel: the names of its controls, drawn over the window's background at the places
// the editor puts the dials, the sync switch with its phase knob and the two phase switches.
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
    // The sync switch and its phase knob on one plate.
    c.fill(kBarColor, 170);
    a.roundedRect(317, 160, 387, 202, 5);
    const unsigned accentText[3] = {accent.r, accent.g, accent.b};
    c.label(349, 84, "SPEED", kTextSize);
    c.label(338, 165, "SYNC", kSmallText, accentText);
    c.label(361, 172, "PHASE", kSmallText, accentText);
    c.label(213, 144, "FEEDBACK", kTextSize);
    c.label(485, 144, "DEPTH", kTextSize);
    c.label(187, 281, "TIME", kTextSize);
    c.label(513, 281, "SPREAD", kTextSize);
    c.label(350, 343, "MIX", kTextSize);
    c.label(268, 268, "PHASE FB", kSmallText);
    c.label(432, 268, "PHASE OUT", kSmallText);
}

const ArtRegistrar registrar({{{"JetsweepPanel.png", kWindowWidth, kWindowHeight, 1}, drawPanel}});
} // namespace
} // namespace ZhImages
