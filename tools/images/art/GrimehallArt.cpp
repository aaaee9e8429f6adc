// Grimehall's editor picture: the panel between the meter columns, the big mix well in the middle with
// the six small dials' wells around it on a faint ring, their names and value-box wells.
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
// The panel's place in the window; the controls' places below are the window's.
constexpr double kLeft = 104, kTop = 48;
constexpr uint32_t kWidth = 492, kHeight = 360;

struct Dial
{
    double cx, cy;       // knob centre
    double boxX, boxY;   // value box top-left
    double labelX, labelY;
    const char* name;
};
constexpr Dial kDials[] = {
    {233, 129, 241, 163, 233, 98, "DECAY"},    {465, 129, 399, 163, 465, 98, "WIDTH"},
    {176, 244, 213, 238, 176, 213, "PRE-DELAY"}, {522, 244, 427, 238, 522, 213, "DAMP"},
    {233, 359, 241, 312, 233, 391, "COLOR"},   {465, 359, 399, 312, 465, 391, "MOD"},
};

void drawPanel(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    auto x = [](double wx) { return wx - kLeft; };
    auto y = [](double wy) { return wy - kTop; };
    const unsigned accentText[3] = {accent.r, accent.g, accent.b};

    a.fillLinearGradient(0, y(62), 0, y(402), QuarnAGG::Color(44, 46, 55, 255), QuarnAGG::Color(28, 30, 36, 255));
    a.lineColor(accent.r, accent.g, accent.b, 90);
    a.lineWidth(1.0);
    a.roundedRect(x(118.5), y(62.5), x(581.5), y(403.5), 8);

    // The hall: a faint ring through the small dials around the mix.
    a.noFill();
    a.lineColor(accent.r, accent.g, accent.b, 35);
    a.lineWidth(2.0);
    a.ellipse(x(350), y(244), 175, 116);

    c.fill(kBarColor, 230);
    a.ellipse(x(350), y(235), 66, 66);
    for (const Dial& d : kDials) a.ellipse(x(d.cx), y(d.cy), 25, 25);
    a.noFill();
    a.lineColor(accent.r, accent.g, accent.b, 70);
    a.lineWidth(1.0);
    a.ellipse(x(350), y(235), 66.5, 66.5);

    c.fill(kPanelBottom);
    for (const Dial& d : kDials) a.roundedRect(x(d.boxX - 2), y(d.boxY - 2), x(d.boxX + 62), y(d.boxY + 16), 3);

    for (const Dial& d : kDials) c.label(x(d.labelX), y(d.labelY), d.name, 10);
    c.label(x(350), y(163), "MIX", 11, accentText);
}

const ArtRegistrar kGrimehallArt({{{"Grimehall_Panel.png", kWidth, kHeight, 1}, &drawPanel}});
} // namespace
} // namespace ZhImages
