#pragma once
// The canvas the suite's pictures are drawn on, the palette every bundle shares and the shapes more
// than one picture uses. Each editor's own pictures are drawn in their own file under art/ with these.

#include "graphics/canvas/QuarnAGG.h"
#include "tools/images/ImageArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ZhImages
{

inline constexpr double kPi = 3.14159265358979323846;
// The window the shell lays out: its width is fixed, its height is the background's.
inline constexpr uint32_t kWindowWidth = 700;
inline constexpr uint32_t kWindowHeight = 450;
inline constexpr uint32_t kSysPageHeight = kWindowHeight - 88;
// Knob travel: from the lower left, clockwise over the top, to the lower right.
inline constexpr double kKnobStart = 135.0 * kPi / 180.0;
inline constexpr double kKnobSweep = 270.0 * kPi / 180.0;

// The panel palette every bundle shares.
inline constexpr unsigned kPanelTop[3] = {40, 43, 50};
inline constexpr unsigned kPanelBottom[3] = {24, 26, 31};
inline constexpr unsigned kBarColor[3] = {17, 18, 22};
inline constexpr unsigned kTrack[3] = {58, 62, 71};
inline constexpr unsigned kLabel[3] = {150, 156, 168};
inline constexpr unsigned kAmber[3] = {250, 190, 60};
inline constexpr unsigned kRed[3] = {240, 70, 60};

// The shell's level meters: where they sit, their LED geometry and the channel strip width.
struct MeterGeometry
{
    int left, top, width, height, pitch, bottomMargin, topMargin, channelWidth;
};
inline constexpr MeterGeometry kLevelMeter = {0, 0, 55, 147, 5, 5, 2, 24};
inline constexpr int kInputMeterLeft = 31;
inline constexpr int kOutputMeterLeft = 614;
inline constexpr int kMeterTop = 78;
// The bundle whose window is built without the output limiter's button and meter.
inline constexpr const char* kNoOutputLimiterBundle = "Capstop";
// The gain-reduction meter of the top bar.
inline constexpr int kGrLeft = 424, kGrWidth = 10, kGrHeight = 46, kGrTopMargin = 11, kGrBottomMargin = 10;

class Canvas
{
public:
    Canvas(uint32_t w, uint32_t h, const std::vector<char>& font)
        : width_(w), height_(h), pixels_(size_t(w) * h * 4, 0), font_(font)
    {
        agg_.attach(pixels_.data(), w, h, int32_t(w * 4));
        agg_.clearAll(0, 0, 0, 0);
    }

    QuarnAGG& agg() { return agg_; }

    void fill(const unsigned c[3], unsigned a = 255)
    {
        agg_.fillColor(c[0], c[1], c[2], a);
        agg_.noLine();
    }
    void fill(const Accent& c, unsigned a = 255)
    {
        agg_.fillColor(c.r, c.g, c.b, a);
        agg_.noLine();
    }
    void stroke(unsigned r, unsigned g, unsigned b, unsigned a, double w)
    {
        agg_.noFill();
        agg_.lineColor(r, g, b, a);
        agg_.lineWidth(w);
    }

    // Centred on (x, y) in the label grey unless a colour is given.
    void label(double x, double y, const char* text, double size, const unsigned c[3] = kLabel,
               QuarnAGG::TextAlignment align = QuarnAGG::AlignCenter)
    {
        if (font_.empty()) return;
        agg_.font("label", font_.data(), long(font_.size()), size, QuarnAGG::GrayFontCache);
        agg_.fillColor(c[0], c[1], c[2], 255);
        agg_.noLine();
        agg_.textAlignment(align, QuarnAGG::AlignBaseline);
        agg_.text(x, y + size * 0.35, text, true);
    }

    void knob(double cx, double cy, double radius, double value, const Accent& accent, bool small)
    {
        const double ring = small ? radius * 0.18 : radius * 0.14;
        const double arcRadius = radius - ring * 0.5 - 0.5;
        if (!small)
        {
            stroke(kTrack[0], kTrack[1], kTrack[2], 255, ring);
            agg_.arc(cx, cy, arcRadius, arcRadius, kKnobStart, kKnobSweep);
        }
        if (value > 0.001)
        {
            stroke(accent.r, accent.g, accent.b, 255, ring);
            agg_.arc(cx, cy, arcRadius, arcRadius, kKnobStart, kKnobSweep * value);
        }
        const double body = small ? radius - 0.5 : radius - ring * 2.0;
        agg_.fillLinearGradient(cx, cy - body, cx, cy + body, QuarnAGG::Color(78, 83, 94, 255),
                                QuarnAGG::Color(36, 38, 44, 255));
        agg_.lineColor(12, 13, 16, 255);
        agg_.lineWidth(small ? 1.0 : 1.2);
        agg_.ellipse(cx, cy, body, body);
        const double angle = kKnobStart + kKnobSweep * value;
        const double inner = small ? 0.0 : body * 0.35;
        const double outer = body * 0.82;
        stroke(242, 244, 248, 255, small ? 1.6 : std::max(2.0, body * 0.1));
        agg_.line(cx + std::cos(angle) * inner, cy + std::sin(angle) * inner, cx + std::cos(angle) * outer,
                  cy + std::sin(angle) * outer);
    }

    // Straight alpha, as PNG wants it; the canvas works premultiplied in BGRA.
    Picture picture() const
    {
        Picture p;
        p.width = width_;
        p.height = height_;
        p.rgba.resize(pixels_.size());
        for (size_t i = 0; i < pixels_.size(); i += 4)
        {
            const unsigned a = pixels_[i + 3];
            auto unmul = [a](unsigned v) { return a ? uint8_t(std::min(255u, (v * 255 + a / 2) / a)) : uint8_t(0); };
            p.rgba[i + 0] = unmul(pixels_[i + 2]);
            p.rgba[i + 1] = unmul(pixels_[i + 1]);
            p.rgba[i + 2] = unmul(pixels_[i + 0]);
            p.rgba[i + 3] = uint8_t(a);
        }
        return p;
    }

private:
    uint32_t width_, height_;
    std::vector<uint8_t> pixels_;
    const std::vector<char>& font_;
    QuarnAGG agg_;
};

// LED k of a vertical strip whose bottom edge is at y bottom: the rows the meter lights for it.
void verticalLed(Canvas& c, double left, double right, double bottom, int k, const MeterGeometry& m);
const unsigned* levelColor(int k, int count);
void levelStrip(Canvas& c, double x, double y, const Accent& accent, bool lit);
void background(Canvas& c, const Accent& accent, const std::string& title);
// A knob filmstrip: one frame per step, as many frames as the picture's entry lists.
void filmstrip(Canvas& c, const PictureSpec& s, const Accent& accent);
// A two-frame button (off above, on below) with its pill at x0..x1, y0..y1 of each frame.
void pillButton(Canvas& c, const PictureSpec& s, double x0, double y0, double x1, double y1, const char* text,
                const unsigned on[3], double textSize);
void gear(Canvas& c, const PictureSpec& s, const Accent& accent);
// direction: 0 down, -1 left, 1 right; two frames, the lower one pressed.
void arrow(Canvas& c, const PictureSpec& s, int direction);
// Horizontal LED segments, for the additive strips of the dynamics editors.
void horizontalLeds(Canvas& c, const PictureSpec& s, int pitch, int leftMargin, int rightMargin, int channels,
                    const unsigned colour[3]);
// The same segments with the strip's top-left at (x, y): the unlit LEDs an editor's panel shows under a meter.
void horizontalLedsAt(Canvas& c, double x, double y, const PictureSpec& s, int pitch, int leftMargin, int rightMargin,
                      int channels, const unsigned colour[3]);

// An editor's own pictures, registered from its own file under art/ by a static ArtRegistrar; the
// tool links those files whole, so a new editor's pictures need no edit here.
using DrawFn = void (*)(Canvas& c, const PictureSpec& s, const Accent& accent, const std::string& title);
struct ArtEntry
{
    PictureSpec spec;
    DrawFn draw;
};
struct ArtRegistrar
{
    ArtRegistrar(std::initializer_list<ArtEntry> entries);
};
const std::vector<ArtEntry>& registeredArt();

} // namespace ZhImages
