// Swirlet's editor panel: the names of its controls, drawn over the window's background at the places
// the editor puts the dials, the sync switch and the sweep-range slider.
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
constexpr double kTextSize = 9;

void drawPanel(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    // The sync group: switch and phase knob on one plate.
    c.fill(kBarColor, 170);
    a.roundedRect(329, 96, 371, 176, 5);
    const unsigned accentText[3] = {accent.r, accent.g, accent.b};
    c.label(288, 97, "RATE", kTextSize);
    c.label(408, 97, "OFFSET", kTextSize);
    c.label(350, 104, "PHASE", 7, accentText);
    c.label(350, 137, "SYNC", 7, accentText);
    c.label(213, 144, "FEEDBACK", kTextSize);
    c.label(485, 144, "DEPTH", kTextSize);
    c.label(186, 281, "STAGES", kTextSize);
    c.label(512, 281, "SPREAD", kTextSize);
    c.label(350, 333, "MIX", kTextSize);
    c.label(351, 366, "SWEEP RANGE", kTextSize);
    c.label(196, 366, "MIN", 7, kLabel, QuarnAGG::AlignLeft);
    c.label(507, 366, "MAX", 7, kLabel, QuarnAGG::AlignRight);
}

const ArtRegistrar registrar({{{"SwirletPanel.png", kWindowWidth, kWindowHeight, 1}, drawPanel}});
} // namespace
} // namespace ZhImages
