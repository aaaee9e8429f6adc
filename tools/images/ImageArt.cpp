#include "tools/images/ImageArt.h"

#include "graphics/canvas/QuarnAGG.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ZhImages
{
namespace
{

constexpr double kPi = 3.14159265358979323846;
// The window the shell lays out: its width is fixed, its height is the background's.
constexpr uint32_t kWindowWidth = 700;
constexpr uint32_t kWindowHeight = 450;
constexpr uint32_t kSysPageHeight = kWindowHeight - 88;
// Knob travel: from the lower left, clockwise over the top, to the lower right.
constexpr double kKnobStart = 135.0 * kPi / 180.0;
constexpr double kKnobSweep = 270.0 * kPi / 180.0;

// The panel palette every bundle shares.
constexpr unsigned kPanelTop[3] = {40, 43, 50};
constexpr unsigned kPanelBottom[3] = {24, 26, 31};
constexpr unsigned kBarColor[3] = {17, 18, 22};
constexpr unsigned kTrack[3] = {58, 62, 71};
constexpr unsigned kLabel[3] = {150, 156, 168};
constexpr unsigned kAmber[3] = {250, 190, 60};
constexpr unsigned kRed[3] = {240, 70, 60};

// The shell's level meters: where they sit, their LED geometry and the channel strip width.
struct MeterGeometry
{
    int left, top, width, height, pitch, bottomMargin, topMargin, channelWidth;
};
constexpr MeterGeometry kLevelMeter = {0, 0, 55, 147, 5, 5, 2, 24};
constexpr int kInputMeterLeft = 31;
constexpr int kOutputMeterLeft = 614;
constexpr int kMeterTop = 78;
// The gain-reduction meter of the top bar.
constexpr int kGrLeft = 424, kGrWidth = 10, kGrHeight = 46, kGrTopMargin = 11, kGrBottomMargin = 10;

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
void verticalLed(Canvas& c, double left, double right, double bottom, int k, const MeterGeometry& m)
{
    const double lower = bottom - m.bottomMargin - k * m.pitch;
    c.agg().rectangle(left, lower - m.pitch + 1, right, lower);
}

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
    // Gain-reduction slot.
    const unsigned slot[3] = {8, 8, 10};
    c.fill(slot);
    a.rectangle(kGrLeft, kGrTopMargin - 1, kGrLeft + kGrWidth, kGrHeight - kGrBottomMargin + 1);
    // Side columns behind the meters and gain knobs.
    for (int left : {kInputMeterLeft, kOutputMeterLeft})
    {
        c.fill(kBarColor, 200);
        a.roundedRect(left - 17, 58, left + kLevelMeter.width + 17, 292, 6);
        const unsigned well[3] = {6, 6, 8};
        c.fill(well);
        a.roundedRect(left - 1, kMeterTop - 2, left + kLevelMeter.width + 1, kMeterTop + kLevelMeter.height + 2, 3);
        levelStrip(c, left, kMeterTop, accent, false);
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
        const double v = s.frames > 1 ? double(f) / double(s.frames - 1) : 0.0;
        const double cx = s.width / 2.0;
        const double cy = f * double(s.height) + s.height / 2.0;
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
        a.roundedRect(x0 + 0.5, y0 + dy + 0.5, x1 - 0.5, y1 + dy - 0.5, (y1 - y0) / 2.0 - 1.0);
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
            const double ang = (i - 0.5) * kPi * 2.0 / (kTeeth * 4);
            const double r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
            if (i == 0) a.moveTo(cx + r * std::cos(ang), cy + r * std::sin(ang));
            else a.lineTo(cx + r * std::cos(ang), cy + r * std::sin(ang));
        }
        a.closePolygon();
        if (f) c.fill(accent);
        else c.fill(kLabel);
        a.drawPath(QuarnAGG::FillOnly);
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
    const int count = (int(s.width) - leftMargin - rightMargin) / pitch;
    const double rowHeight = double(s.height) / channels;
    c.fill(colour);
    for (int ch = 0; ch < channels; ++ch)
        for (int k = 0; k < count; ++k)
        {
            const double x = leftMargin + k * pitch;
            c.agg().rectangle(x, ch * rowHeight + 3, x + pitch - 1, (ch + 1) * rowHeight - 3);
        }
}

} // namespace

const std::vector<PictureSpec>& pictureSpecs()
{
    static const std::vector<PictureSpec> specs = {
        {"Background.png", kWindowWidth, kWindowHeight, 1},
        {"VU_Left.png", uint32_t(kLevelMeter.channelWidth), uint32_t(kLevelMeter.height), 1},
        {"VU_Right.png", uint32_t(kLevelMeter.channelWidth), uint32_t(kLevelMeter.height), 1},
        {"GainDialsFilmstrip.png", 86, 38, 128},
        {"BypassButton.png", 107, 49, 2},
        {"Zahnrad.png", 41, 42, 2},
        {"LimiterButton.png", 107, 49, 2},
        {"Syspage.png", kWindowWidth, kSysPageHeight, 1},
        {"ArrowDownBig.png", 12, 13, 2},
        {"ArrowLeftBig.png", 12, 13, 2},
        {"ArrowRightBig.png", 12, 13, 2},
        {"VU_Limiter_GR.png", uint32_t(kGrWidth), uint32_t(kGrHeight), 1},
        {"ButtonUpdateCheck.png", 90, 49, 2},
        {"ButtonSupport.png", 90, 49, 2},
        {"NormalDial.png", 40, 40, 65},
        {"BigDial.png", 140, 120, 128},
        {"MiniDial.png", 15, 15, 65},
        {"OnOff_Button.png", 32, 29, 2},
        {"LEDSlider.png", 297, 18, 1},
        {"Slider.png", 15, 26, 1},
        {"Treshold.png", 183, 22, 1},
        {"GR.png", 135, 14, 1},
        {"ClipOn.png", 12, 12, 1},
        {"Solo.png", 27, 20, 2},
        {"Mute.png", 27, 20, 2},
    };
    return specs;
}

Accent accentFor(const std::string& bundle)
{
    static const std::map<std::string, Accent> known = {
        {"Bandgrit", {236, 112, 60}}, {"Capstop", {96, 200, 250}},  {"Convolva", {170, 130, 250}},
        {"Crunchel", {250, 84, 84}},  {"Echora", {70, 214, 190}},   {"Spreadly", {120, 220, 110}},
        {"Squeezel", {250, 196, 64}}, {"Tonalis", {250, 130, 190}}, {"Testpass", {160, 170, 190}},
    };
    const auto it = known.find(bundle);
    if (it != known.end()) return it->second;
    // A hue from the name: FNV-1a, so the same bundle always gets the same colour.
    uint32_t h = 2166136261u;
    for (unsigned char ch : bundle) h = (h ^ ch) * 16777619u;
    const double hue = (h % 360) / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0);
    double r = 0, g = 0, b = 0;
    switch (int(hue))
    {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
    }
    auto level = [](double v) { return unsigned(90 + v * 160); };
    return {level(r), level(g), level(b)};
}

Picture render(const PictureSpec& s, const Accent& accent, const std::string& title, const std::vector<char>& font)
{
    Canvas c(s.width, s.height * s.frames, font);
    const std::string name = s.name;
    const unsigned accentRgb[3] = {accent.r, accent.g, accent.b};
    const unsigned orange[3] = {250, 140, 50};
    if (name == "Background.png") background(c, accent, title);
    else if (name == "VU_Left.png" || name == "VU_Right.png") levelStrip(c, 0, 0, accent, true);
    else if (name == "GainDialsFilmstrip.png" || name == "NormalDial.png" || name == "BigDial.png" ||
             name == "MiniDial.png")
        filmstrip(c, s, accent);
    else if (name == "BypassButton.png") pillButton(c, s, 22, 11, 85, 36, "BYPASS", orange, 10);
    else if (name == "LimiterButton.png") pillButton(c, s, 31, 11, 75, 36, "LIMIT", accentRgb, 10);
    else if (name == "ButtonUpdateCheck.png") pillButton(c, s, 6, 14, 60, 36, "UPDATE", accentRgb, 9);
    else if (name == "ButtonSupport.png") pillButton(c, s, 6, 14, 60, 36, "SUPPORT", accentRgb, 9);
    else if (name == "OnOff_Button.png") pillButton(c, s, 4, 8, 28, 21, nullptr, accentRgb, 0);
    else if (name == "Solo.png") pillButton(c, s, 1, 2, 26, 18, "S", kAmber, 10);
    else if (name == "Mute.png") pillButton(c, s, 1, 2, 26, 18, "M", kRed, 10);
    else if (name == "Zahnrad.png") gear(c, s, accent);
    else if (name == "ArrowDownBig.png") arrow(c, s, 0);
    else if (name == "ArrowLeftBig.png") arrow(c, s, -1);
    else if (name == "ArrowRightBig.png") arrow(c, s, 1);
    else if (name == "Syspage.png")
    {
        c.agg().fillLinearGradient(0, 0, 0, s.height, QuarnAGG::Color(34, 37, 43, 255), QuarnAGG::Color(22, 24, 28, 255));
        c.agg().lineColor(accent.r, accent.g, accent.b, 120);
        c.agg().lineWidth(1.0);
        c.agg().rectangle(0.5, 0.5, s.width - 0.5, s.height - 0.5);
    }
    else if (name == "VU_Limiter_GR.png")
    {
        c.fill(orange);
        c.agg().rectangle(1, kGrTopMargin, kGrWidth - 1, kGrHeight - kGrBottomMargin);
    }
    else if (name == "LEDSlider.png") horizontalLeds(c, s, 4, 3, 3, 1, accentRgb);
    else if (name == "Treshold.png") horizontalLeds(c, s, 4, 6, 6, 2, accentRgb);
    else if (name == "GR.png") horizontalLeds(c, s, 4, 7, 5, 1, orange);
    else if (name == "Slider.png")
    {
        c.agg().fillLinearGradient(0, 0, 0, s.height, QuarnAGG::Color(220, 224, 232, 255), QuarnAGG::Color(130, 136, 148, 255));
        c.agg().lineColor(12, 13, 16, 255);
        c.agg().lineWidth(1.0);
        c.agg().roundedRect(1.5, 0.5, s.width - 1.5, s.height - 0.5, 3);
        c.fill(accent);
        c.agg().rectangle(s.width / 2.0 - 1, 4, s.width / 2.0 + 1, s.height - 4);
    }
    else if (name == "ClipOn.png")
    {
        c.fill(kRed);
        c.agg().ellipse(s.width / 2.0, s.height / 2.0, s.width / 2.0 - 1, s.height / 2.0 - 1);
    }
    return c.picture();
}

} // namespace ZhImages
