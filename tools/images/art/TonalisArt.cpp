// The equalizer editor's own picture: the dark display well behind the curve and the analyser, and a
// panel behind each band's boxes tied to its on/off button. Transparent elsewhere, so the window's
// background shows through.
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{
namespace
{
// The curve area of the editor and the top-left corners of each band's button and first box.
constexpr double kCurveLeft = 141, kCurveTop = 91, kCurveRight = 560, kCurveBottom = 230;
struct BandSpot
{
    double buttonX, buttonY, boxX, boxY;
};
constexpr BandSpot kBands[4] = {
    {192, 230, 142, 275}, {287, 230, 237, 350}, {381, 230, 331, 275}, {476, 230, 426, 350}};
constexpr double kBoxWidth = 60, kBoxHeight = 14, kBoxColumn = 72, kBoxRow = 32;
constexpr double kButtonWidth = 32, kButtonBottom = 259;

void eqBackground(Canvas& c, const PictureSpec&, const Accent& accent, const std::string&)
{
    QuarnAGG& a = c.agg();
    const unsigned well[3] = {6, 6, 8};
    c.fill(kBarColor, 220);
    a.roundedRect(kCurveLeft - 6, kCurveTop - 6, kCurveRight + 6, kCurveBottom + 3, 6);
    c.fill(well);
    a.rectangle(kCurveLeft, kCurveTop, kCurveRight, kCurveBottom);
    for (int b = 0; b < 4; ++b)
    {
        const BandSpot& s = kBands[b];
        const double left = s.boxX - 6, top = s.boxY - 8;
        const double right = s.boxX + kBoxColumn + kBoxWidth + 6, bottom = s.boxY + kBoxRow + kBoxHeight + 8;
        const double middle = s.buttonX + kButtonWidth / 2;
        c.stroke(kTrack[0], kTrack[1], kTrack[2], 255, 1.0);
        a.line(middle + 0.5, kButtonBottom - 6, middle + 0.5, top);
        c.fill(kBarColor, 200);
        a.roundedRect(left, top, right, bottom, 5);
        // The boxes' black slots.
        c.fill(well);
        for (double dx : {0.0, kBoxColumn})
            for (double dy : {0.0, kBoxRow})
                a.roundedRect(s.boxX + dx - 1, s.boxY + dy - 1, s.boxX + dx + kBoxWidth + 1, s.boxY + dy + kBoxHeight + 1,
                              2);
        const unsigned accentText[3] = {accent.r, accent.g, accent.b};
        char number[2] = {char('1' + b), 0};
        c.label(s.buttonX - 4, s.buttonY + 14.5, number, 11, accentText, QuarnAGG::AlignCenter);
    }
}

const ArtRegistrar kTonalisArt{{{"EQ_Background.png", kWindowWidth, kWindowHeight, 1}, eqBackground}};
} // namespace
} // namespace ZhImages
