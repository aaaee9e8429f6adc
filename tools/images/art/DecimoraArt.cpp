// Decimora's editor picture: the panel between the meter columns, the wells behind its three dials and
// two value boxes, their names, and a sine cut into held steps along the foot.
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
// The panel's place in the window; the controls' places below are the window's.
constexpr double kLeft = 104, kTop = 48;
constexpr uint32_t kWidth = 492, kHeight = 360;
constexpr double kStep = 14; // pixels a held value lasts in the motif
constexpr double kLevels = 4;

void drawPanel(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    auto x = [](double wx) { return wx - kLeft; };
    auto y = [](double wy) { return wy - kTop; };
    const unsigned accentText[3] = {accent.r, accent.g, accent.b};

    a.fillLinearGradient(0, y(62), 0, y(394), QuarnAGG::Color(45, 47, 54, 255), QuarnAGG::Color(29, 31, 37, 255));
    a.lineColor(accent.r, accent.g, accent.b, 90);
    a.lineWidth(1.0);
    a.roundedRect(x(118.5), y(62.5), x(581.5), y(393.5), 8);

    c.fill(kBarColor, 230);
    a.ellipse(x(350), y(182), 66, 66);
    for (double cx : {186.0, 512.0}) a.ellipse(x(cx), y(263), 25, 25);
    a.noFill();
    a.lineColor(accent.r, accent.g, accent.b, 70);
    a.lineWidth(1.0);
    a.ellipse(x(350), y(182), 66.5, 66.5);

    c.fill(kPanelBottom);
    a.roundedRect(x(216), y(225), x(280), y(243), 3);
    a.roundedRect(x(420), y(225), x(484), y(243), 3);

    c.label(x(350), y(107), "MIX", 11, accentText);
    c.label(x(186), y(298), "BITS", 10);
    c.label(x(512), y(298), "RATE", 10);

    // The smooth wave faintly, and the same wave held and quantised over it.
    const double left = x(150), right = x(550), mid = y(352), amp = 22;
    auto wave = [&](double px) { return std::sin((px - left) / (right - left) * 2.0 * kPi * 1.5); };
    a.noFill();
    a.lineColor(kLabel[0], kLabel[1], kLabel[2], 40);
    a.lineWidth(1.0);
    a.resetPath();
    a.moveTo(left, mid);
    for (double px = left; px <= right; px += 2) a.lineTo(px, mid - amp * wave(px));
    a.drawPath(QuarnAGG::StrokeOnly);
    a.lineColor(accent.r, accent.g, accent.b, 90);
    a.lineWidth(1.5);
    a.resetPath();
    for (double px = left; px < right; px += kStep)
    {
        const double held = mid - amp * std::round(wave(px) * kLevels) / kLevels;
        if (px == left) a.moveTo(px, held);
        else a.lineTo(px, held);
        a.lineTo(std::min(px + kStep, right), held);
    }
    a.drawPath(QuarnAGG::StrokeOnly);
}

const ArtRegistrar kDecimoraArt({{{"Decimora_Panel.png", kWidth, kHeight, 1}, &drawPanel}});
} // namespace
} // namespace ZhImages
