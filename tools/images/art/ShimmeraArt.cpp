// Shimmera's editor panel: the names of its dials, drawn over the window's background at the places
// the editor puts them.
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
constexpr double kTextSize = 9;

void drawPanel(Canvas& c, const PictureSpec&, const Accent&, const std::string&)
{
    c.label(349, 99, "TIME", kTextSize);
    c.label(485, 144, "VOICES", kTextSize);
    c.label(213, 144, "LFO SPEED", kTextSize);
    c.label(512, 281, "LFO DEPTH", kTextSize);
    c.label(186, 281, "OFFSET", kTextSize);
    c.label(350, 333, "MIX", kTextSize);
}

const ArtRegistrar registrar({{{"ShimmeraPanel.png", kWindowWidth, kWindowHeight, 1}, drawPanel}});
} // namespace
} // namespace ZhImages
