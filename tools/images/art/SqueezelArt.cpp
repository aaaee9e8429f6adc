// Squeezel's editor panel: the captions of its controls, the wells of its meters with their unlit
// LEDs, the clip lamp's socket and the transfer curve's box, over the shared window.
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
constexpr unsigned kWell[3] = {8, 8, 10};
constexpr unsigned kGrid[3] = {44, 47, 54};
constexpr double kCaption = 9;
constexpr double kSmallCaption = 8;

unsigned dim(unsigned v)
{
    return v / 6 + 14;
}

void well(Canvas& c, double x0, double y0, double x1, double y1)
{
    c.fill(kWell);
    c.agg().roundedRect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 2);
}

void panel(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    const unsigned unlitAccent[3] = {dim(accent.r), dim(accent.g), dim(accent.b)};
    const unsigned unlitOrange[3] = {dim(250), dim(140), dim(50)};

    c.label(349, 85, "RATIO", kCaption);
    c.label(189, 154, "ATTACK", kCaption);
    c.label(509, 154, "RELEASE", kCaption);
    c.label(350, 318, "MIX", kCaption);

    // Input level under the threshold slider, two channels.
    c.label(285, 336, "THRESHOLD", kCaption);
    well(c, 194, 344, 377, 366);
    horizontalLedsAt(c, 194, 344, {"", 183, 22, 1}, 4, 6, 6, 2, unlitAccent);
    c.label(378, 340, "CLIP", 7);
    c.fill(kWell);
    a.ellipse(378, 355, 6.5, 6.5);

    // Gain reduction, lit from the right.
    c.label(238, 388, "REDUCTION", kSmallCaption, kLabel, QuarnAGG::AlignRight);
    well(c, 243, 381, 378, 395);
    horizontalLedsAt(c, 243, 381, {"", 135, 14, 1}, 4, 7, 5, 1, unlitOrange);

    // The two switches, between the meters and the curve: the upper one's caption stacked above it,
    // the lower one's below it, reaching left under the reduction bar.
    c.label(411, 346, "AUTO", 7);
    c.label(411, 354, "GAIN", 7);
    c.label(424, 403, "SIDECHAIN", 7, kLabel, QuarnAGG::AlignRight);

    // The transfer curve's box: a grid every quarter and the unity line.
    well(c, 428, 327, 504, 403);
    c.stroke(kGrid[0], kGrid[1], kGrid[2], 255, 1.0);
    for (int i = 1; i < 4; ++i)
    {
        const double t = 19.0 * i;
        a.line(428 + t + 0.5, 327, 428 + t + 0.5, 403);
        a.line(428, 327 + t + 0.5, 504, 327 + t + 0.5);
    }
    c.stroke(kGrid[0] + 20, kGrid[1] + 20, kGrid[2] + 20, 255, 1.0);
    a.line(428, 403, 504, 327);
}

const ArtRegistrar kSqueezel{{{"Squeezel_Panel.png", kWindowWidth, kWindowHeight, 1}, panel}};
} // namespace
} // namespace ZhImages
