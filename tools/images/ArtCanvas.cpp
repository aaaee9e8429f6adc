/*
 * Paints the pictures of the editor shell and its controls, and collects the list of art to be
 * produced. The painters draw on a Canvas: they set a fill and then add shapes that use it, so the
 * order of calls matters both for colour and for what covers what. Pictures with several frames
 * stack them downwards, frame f starting at f times the height in the PictureSpec. The LED
 * painters work from pitch and margins, so the drawn segments line up with those a meter lights.
 * Separately, ArtRegistrar objects add entries to one shared list, which registeredArt() hands
 * out.
 */
#include "tools/images/ArtCanvas.h"

namespace ZhImages
{

// LED k of a vertical strip whose bottom edge is at y bottom: the rows the meter lights for it.
void verticalLed(Canvas& c, double left, double right, double bottom, int k, const MeterGeometry& m)
{
    // LED 0 sits just above the bottom margin and higher k go up the strip. Each one is drawn a
    // pixel shorter than the pitch, which leaves a dark line between neighbours.
    const double lower = bottom - m.bottomMargin - k * m.pitch;
    c.agg().rectangle(left, lower - m.pitch + 1, right, lower);
}

// Null means that the LED takes the effect's accent colour, so callers must test the result. With
// 28 LEDs, 24 to 27 are red and 21 to 23 amber. Red has to be tested first, because the top four
// pass the amber test as well.
const unsigned* levelColor(int k, int count)
{
    // The top four LEDs are the headroom above 0 dB, the three below them the last few dB before it.
    if (k >= count - 4) return kRed;
    if (k >= count - 7) return kAmber;
    return nullptr;
}

void levelStrip(Canvas& c, double x, double y, const Accent& accent, bool lit)
{
    const MeterGeometry& m = kLevelMeter;
    // Whole-number division: a remainder too small for another LED stays empty at the top.
    const int count = (m.height - m.bottomMargin - m.topMargin) / m.pitch;
    for (int k = 0; k < count; ++k)
    {
        const unsigned* col = levelColor(k, count);
        if (lit)
        {
            if (col) c.fill(col);
            else c.fill(accent);
        }
        else
        {
            // Unlit LEDs keep a sixth of their colour plus 20, so a component of 240 becomes 60.
            // Even 255 gives just 62, so nothing overflows, and the hue stays recognisable.
            const unsigned dim[3] = {col ? col[0] / 6 + 20 : accent.r / 6 + 20, col ? col[1] / 6 + 20 : accent.g / 6 + 20,
                                     col ? col[2] / 6 + 20 : accent.b / 6 + 20};
            c.fill(dim);
        }
        verticalLed(c, x + 2, x + m.channelWidth - 2, y + m.height, k, m);
    }
}

void background(Canvas& c, const Accent& accent, const std::string& title)
{
    QuarnAGG& a = c.agg();
    a.fillLinearGradient(0, 0, 0, kWindowHeight, QuarnAGG::Color(kPanelTop[0], kPanelTop[1], kPanelTop[2], 255),
                         QuarnAGG::Color(kPanelBottom[0], kPanelBottom[1], kPanelBottom[2], 255));
    // Without this the bars, wells and columns that follow would get an outline.
    a.noLine();
    a.rectangle(0, 0, kWindowWidth, kWindowHeight);
    // Top bar with the preset box, bypass and limiter; bottom bar with the readout and the gear.
    c.fill(kBarColor);
    a.rectangle(0, 0, kWindowWidth, 46);
    a.rectangle(0, kWindowHeight - 42, kWindowWidth, kWindowHeight);
    c.fill(accent);
    a.rectangle(0, 46, kWindowWidth, 48);
    // Preset name well.
    c.fill(kPanelBottom);
    a.roundedRect(60, 10, 301, 37, 4);
    // Readout well.
    a.roundedRect(176, kWindowHeight - 34, 481, kWindowHeight - 9, 4);
    // Gain-reduction slot of the shell's output limiter; the limiter bundle has neither that stage nor
    // its meter (its effect shows its own reduction), so its window has no empty slot.
    if (title != kNoOutputLimiterBundle)
    {
        const unsigned slot[3] = {8, 8, 10};
        c.fill(slot);
        a.rectangle(kGrLeft, kGrTopMargin - 1, kGrLeft + kGrWidth, kGrHeight - kGrBottomMargin + 1);
    }
    // Side columns behind the meters and gain knobs.
    for (int left : {kInputMeterLeft, kOutputMeterLeft})
    {
        c.fill(kBarColor, 200);
        // 17 pixels on either side of the meter make the column wider than the meter itself. It is
        // filled at alpha 200, so the panel's gradient shows through.
        a.roundedRect(left - 17, 58, left + kLevelMeter.width + 17, 292, 6);
        const unsigned well[3] = {6, 6, 8};
        c.fill(well);
        a.roundedRect(left - 1, kMeterTop - 2, left + kLevelMeter.width + 1, kMeterTop + kLevelMeter.height + 2, 3);
        levelStrip(c, left, kMeterTop, accent, false);
        // The second channel is set flush with the meter's right edge. Both strips are drawn
        // unlit, as the background behind the lit LEDs.
        levelStrip(c, left + kLevelMeter.width - kLevelMeter.channelWidth, kMeterTop, accent, false);
    }
    c.label(kInputMeterLeft + kLevelMeter.width / 2.0, 68, "INPUT", 10);
    c.label(kOutputMeterLeft + kLevelMeter.width / 2.0, 68, "OUTPUT", 10);
    // The product and the effect, in the effect's colour.
    const unsigned accentText[3] = {accent.r, accent.g, accent.b};
    c.label(640, 24, title.c_str(), 18, accentText, QuarnAGG::AlignRight);
    c.label(16, kWindowHeight - 20, "ZUVO HOLM", 11, kLabel, QuarnAGG::AlignLeft);
}

void filmstrip(Canvas& c, const PictureSpec& s, const Accent& accent)
{
    const bool small = s.width < 20;
    for (uint32_t f = 0; f < s.frames; ++f)
    {
        // The first frame is 0 and the last exactly 1: of 65 frames, number 32 is 0.5. A single
        // frame would divide by zero and is drawn at 0 instead.
        const double v = s.frames > 1 ? double(f) / double(s.frames - 1) : 0.0;
        const double cx = s.width / 2.0;
        const double cy = f * double(s.height) + s.height / 2.0;
        // One pixel short of the frame's edge, so that a knob does not spill into the frame above
        // or below.
        const double radius = std::min(s.width, s.height) / 2.0 - 1.0;
        c.knob(cx, cy, radius, v, accent, small);
    }
}

// A two-frame button: off on top, on below; the face fills (x0, y0)-(x1, y1) of each frame.
void pillButton(Canvas& c, const PictureSpec& s, double x0, double y0, double x1, double y1, const char* text,
                const unsigned on[3], double textSize)
{
    for (uint32_t f = 0; f < 2; ++f)
    {
        const double dy = f * double(s.height);
        QuarnAGG& a = c.agg();
        if (f == 0)
            a.fillLinearGradient(0, y0 + dy, 0, y1 + dy, QuarnAGG::Color(62, 66, 76, 255), QuarnAGG::Color(40, 42, 49, 255));
        else
            a.fillLinearGradient(0, y0 + dy, 0, y1 + dy, QuarnAGG::Color(on[0], on[1], on[2], 255),
                                 QuarnAGG::Color(on[0] * 3 / 4, on[1] * 3 / 4, on[2] * 3 / 4, 255));
        a.lineColor(10, 11, 13, 255);
        a.lineWidth(1.0);
        // The half-pixel inset centres the one-pixel outline on whole pixels; on the edge itself
        // it would blur over two.
        a.roundedRect(x0 + 0.5, y0 + dy + 0.5, x1 - 0.5, y1 + dy - 0.5, (y1 - y0) / 2.0 - 1.0);
        // Null text gives a blank face.
        if (text)
        {
            const unsigned offText[3] = {190, 195, 205};
            const unsigned onText[3] = {20, 20, 24};
            c.label((x0 + x1) / 2.0, (y0 + y1) / 2.0 + dy, text, textSize, f ? onText : offText);
        }
    }
}

void gear(Canvas& c, const PictureSpec& s, const Accent& accent)
{
    constexpr int kTeeth = 8;
    for (uint32_t f = 0; f < 2; ++f)
    {
        const double cx = s.width / 2.0, cy = f * double(s.height) + s.height / 2.0;
        const double outer = 11.0, inner = 8.0;
        QuarnAGG& a = c.agg();
        a.resetPath();
        for (int i = 0; i < kTeeth * 4; ++i)
        {
            // 32 points, four to a tooth: two on the outer radius, then two on the inner. Starting
            // half a step back puts the first two at about -5.6 and +5.6 degrees, so a tooth is
            // centred on angle 0.
            const double ang = (i - 0.5) * kPi * 2.0 / (kTeeth * 4);
            const double r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
            if (i == 0) a.moveTo(cx + r * std::cos(ang), cy + r * std::sin(ang));
            else a.lineTo(cx + r * std::cos(ang), cy + r * std::sin(ang));
        }
        a.closePolygon();
        if (f) c.fill(accent);
        else c.fill(kLabel);
        a.drawPath(QuarnAGG::FillOnly);
        // The hole is painted in the bar's colour, not cut out, so it looks like a hole on that
        // background alone.
        c.fill(kBarColor);
        a.ellipse(cx, cy, 3.5, 3.5);
    }
}

void arrow(Canvas& c, const PictureSpec& s, int direction)
{
    for (uint32_t f = 0; f < 2; ++f)
    {
        const double dy = f * double(s.height);
        const double cx = s.width / 2.0, cy = dy + s.height / 2.0;
        QuarnAGG& a = c.agg();
        a.resetPath();
        if (direction == 0) // down
        {
            a.moveTo(cx - 4, cy - 2);
            a.lineTo(cx + 4, cy - 2);
            a.lineTo(cx, cy + 3);
        }
        else
        {
            // Negative points left and positive right; d mirrors the same triangle about the
            // centre.
            const double d = direction < 0 ? -1.0 : 1.0;
            a.moveTo(cx - 2.5 * d, cy - 4);
            a.lineTo(cx + 2.5 * d, cy);
            a.lineTo(cx - 2.5 * d, cy + 4);
        }
        a.closePolygon();
        const unsigned pressed[3] = {250, 250, 252};
        c.fill(f ? pressed : kLabel);
        a.drawPath(QuarnAGG::FillOnly);
    }
}

// Horizontal LED segments, for the additive strips of the dynamics editors.
void horizontalLeds(Canvas& c, const PictureSpec& s, int pitch, int leftMargin, int rightMargin, int channels,
                    const unsigned colour[3])
{
    horizontalLedsAt(c, 0, 0, s, pitch, leftMargin, rightMargin, channels, colour);
}

void horizontalLedsAt(Canvas& c, double x0, double y0, const PictureSpec& s, int pitch, int leftMargin,
                      int rightMargin, int channels, const unsigned colour[3])
{
    // A partial segment is dropped: a width of 135 with margins 7 and 5 and a pitch of 4 gives 30.
    const int count = (int(s.width) - leftMargin - rightMargin) / pitch;
    const double rowHeight = double(s.height) / channels;
    c.fill(colour);
    for (int ch = 0; ch < channels; ++ch)
        for (int k = 0; k < count; ++k)
        {
            const double x = x0 + leftMargin + k * pitch;
            // Rows are inset by 3 pixels at top and bottom, so a channel needs more than 6 pixels
            // of height to show at all.
            c.agg().rectangle(x, y0 + ch * rowHeight + 3, x + pitch - 1, y0 + (ch + 1) * rowHeight - 3);
        }
}

namespace
{
// A static inside a function is created on first use. Registrars that are global objects in other
// source files can therefore add to it during start-up, whichever runs first.
std::vector<ArtEntry>& registry()
{
    static std::vector<ArtEntry> entries;
    return entries;
}
} // namespace

ArtRegistrar::ArtRegistrar(std::initializer_list<ArtEntry> entries)
{
    registry().insert(registry().end(), entries.begin(), entries.end());
}

// Refers to the live list. Constructing another ArtRegistrar may move its entries, so iterators
// should not be kept across that.
const std::vector<ArtEntry>& registeredArt() { return registry(); }

} // namespace ZhImages
