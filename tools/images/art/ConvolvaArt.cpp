// The Convolva editor's panel: a transparent layer under its controls with the well behind the
// waveform, the load button's face under the picker, and the names of the knobs and the filter range.
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
constexpr double kLabelSize = 9;

void convolvaPanel(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    const unsigned accentText[3] = {accent.r, accent.g, accent.b};
    // The well behind the scope and envelope (the envelope's area 166, 76, 367 x 113).
    const unsigned well[3] = {10, 10, 13};
    c.fill(well, 235);
    a.roundedRect(166, 76, 533, 189, 5);
    c.stroke(kTrack[0], kTrack[1], kTrack[2], 255, 1);
    a.roundedRect(166.5, 76.5, 532.5, 188.5, 5);
    // The centre line of the waveform.
    c.stroke(kTrack[0], kTrack[1], kTrack[2], 160, 1);
    a.line(172, 127.5, 527, 127.5);

    // The load button under the picker (314, 56, 71 x 18) and the impulse gain's name.
    c.fill(kBarColor);
    a.roundedRect(314, 56, 385, 74, 3);
    c.stroke(accent.r, accent.g, accent.b, 255, 1);
    a.roundedRect(314.5, 56.5, 384.5, 73.5, 3);
    c.label(349.5, 65, "LOAD IMPULSE", 8, accentText);
    c.label(441, 66.5, "GAIN", kLabelSize, kLabel, QuarnAGG::AlignLeft);

    // Each normal dial (40 x 40) named below its knob; the big dial's name under its value.
    struct Name
    {
        double x, y;
        const char* text;
    };
    const Name names[] = {{220, 267, "PITCH"},     {478, 267, "MONO"},    {176, 331, "PRE-DELAY"},
                          {523, 331, "WIDTH"},     {233, 366, "MID"},     {466, 366, "HIGH"},
                          {350, 333, "DRY / WET"}, {350, 408, "HIGH-PASS        LOW-PASS"}};
    for (const Name& n : names)
        c.label(n.x, n.y, n.text, kLabelSize);
}

const ArtRegistrar kConvolvaArt({{{"ConvolvaPanel.png", kWindowWidth, kWindowHeight, 1}, &convolvaPanel}});
} // namespace
} // namespace ZhImages
