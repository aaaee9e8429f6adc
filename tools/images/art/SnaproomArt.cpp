// Snaproom's editor picture: the panel between the meter columns, with the wells behind its dials,
// value boxes and note-value menu, their names, and a gated burst drawn faintly along the foot.
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
// The panel's place in the window; the controls' places below are the window's.
constexpr double kLeft = 104, kTop = 48;
constexpr uint32_t kWidth = 492, kHeight = 360;

void drawPanel(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    auto x = [](double wx) { return wx - kLeft; };
    auto y = [](double wy) { return wy - kTop; };
    const unsigned accentText[3] = {accent.r, accent.g, accent.b};

    // The face: a shade lighter than the window, edged in the accent.
    a.fillLinearGradient(0, y(62), 0, y(394), QuarnAGG::Color(46, 49, 57, 255), QuarnAGG::Color(30, 32, 38, 255));
    a.lineColor(accent.r, accent.g, accent.b, 90);
    a.lineWidth(1.0);
    a.roundedRect(x(118.5), y(62.5), x(581.5), y(393.5), 8);

    // Wells: the big mix dial, the two small dials.
    c.fill(kBarColor, 230);
    a.ellipse(x(350), y(172), 66, 66);
    for (double cx : {186.0, 512.0}) a.ellipse(x(cx), y(253), 25, 25);
    a.lineColor(accent.r, accent.g, accent.b, 70);
    a.lineWidth(1.0);
    a.noFill();
    a.ellipse(x(350), y(172), 66.5, 66.5);

    // Value boxes of the small dials, and the note-value menu with its arrow.
    c.fill(kPanelBottom);
    a.roundedRect(x(216), y(215), x(280), y(233), 3);
    a.roundedRect(x(420), y(215), x(484), y(233), 3);
    c.fill(kBarColor);
    a.lineColor(accent.r, accent.g, accent.b, 160);
    a.lineWidth(1.0);
    a.roundedRect(x(306.5), y(283.5), x(393.5), y(304.5), 4);
    c.fill(accent);
    a.resetPath();
    a.moveTo(x(381), y(291));
    a.lineTo(x(389), y(291));
    a.lineTo(x(385), y(297));
    a.closePolygon();
    a.drawPath(QuarnAGG::FillOnly);

    c.label(x(350), y(97), "MIX", 11, accentText);
    c.label(x(186), y(288), "DAMP", 10);
    c.label(x(512), y(288), "COLOR", 10);
    c.label(x(350), y(317), "GATE TIME", 10);

    // A burst that stops dead on the beat: the gated room's shape, mirrored like a waveform.
    const double mid = y(356), left = x(150), right = x(550), cut = left + (right - left) * 0.7;
    c.fill(accent, 70);
    for (double px = left; px < cut; px += 3)
    {
        const double t = (px - left) / (cut - left);
        const double swell = std::min(1.0, t * 12.0) * (1.0 - 0.3 * t);
        const double h = 2 + 20 * swell * (0.6 + 0.4 * std::fabs(std::sin(px * 0.71) * std::cos(px * 0.23)));
        a.rectangle(px, mid - h, px + 2, mid + h);
    }
    c.fill(kLabel, 50);
    a.rectangle(left, mid - 0.5, right, mid + 0.5);
}

const ArtRegistrar kSnaproomArt({{{"Snaproom_Panel.png", kWidth, kHeight, 1}, &drawPanel}});
} // namespace
} // namespace ZhImages
