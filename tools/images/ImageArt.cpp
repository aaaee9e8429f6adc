/*
 * Lists the pictures that can be drawn, picks a bundle's accent colour and draws one picture into
 * a pixel buffer. A caller takes a spec from the list and an accent for its bundle, and passes
 * both to the renderer, which builds a fresh canvas for each call. Pictures registered by the
 * editors' art files join the shared ones in the list and are tried first when drawing. The shared
 * ones are chosen by name, so a name in the table needs a matching branch in the renderer.
 */
#include "tools/images/ImageArt.h"

#include "tools/images/ArtCanvas.h"

#include <map>

namespace ZhImages
{

// Both lists are built once, on the first call, and the returned reference stays valid until
// program exit. Art registered after that call never enters the list, so call this only once the
// static registrars have run.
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
        {"Treshold.png", 183, 22, 1}, // the entry name editors load, spelled as it is
        {"GR.png", 135, 14, 1},
        {"ClipOn.png", 12, 12, 1},
        {"Solo.png", 27, 20, 2},
        {"Mute.png", 27, 20, 2},
    };
    // Copying a spec copies only its name pointer, so registered names must outlive this list, as
    // string literals do.
    static const std::vector<PictureSpec> all = [] {
        std::vector<PictureSpec> v = specs;
        for (const ArtEntry& e : registeredArt()) v.push_back(e.spec);
        return v;
    }();
    return all;
}

// The lookup is exact and case-sensitive; a name outside the table gets a full-saturation hue
// computed from its bytes.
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
    // Unsigned arithmetic wraps modulo 2^32, which the hash relies on; unsigned char keeps bytes
    // above 127 from being sign-extended.
    for (unsigned char ch : bundle) h = (h ^ ch) * 16777619u;
    // Scales the hue to sixths of the colour wheel, from 0 up to but not including 6, so the
    // integer part picks the sector.
    const double hue = (h % 360) / 60.0;
    // The channel between full and zero rises and falls across each pair of sectors: a hue of 1.5
    // gives 0.5.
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
    // Maps 0..1 to 90..250, so no channel goes black or fully bright. A hash remainder of 90 gives
    // hue 1.5 and the colour 170, 250, 90.
    auto level = [](double v) { return unsigned(90 + v * 160); };
    return {level(r), level(g), level(b)};
}

Picture render(const PictureSpec& s, const Accent& accent, const std::string& title, const std::vector<char>& font)
{
    // One canvas holds all frames stacked, so a 107 x 49 button with two frames is 98 pixels high.
    Canvas c(s.width, s.height * s.frames, font);
    // Registered art is searched before the shared names, so an entry with a shared name replaces
    // that drawing. The first match wins.
    for (const ArtEntry& e : registeredArt())
        if (std::string(e.spec.name) == s.name)
        {
            e.draw(c, s, accent, title);
            return c.picture();
        }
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
        // Half-pixel insets centre the one-pixel outline on the edge pixels, which keeps it sharp
        // and inside the picture.
        c.agg().rectangle(0.5, 0.5, s.width - 0.5, s.height - 0.5);
    }
    else if (name == "VU_Limiter_GR.png")
    {
        c.fill(orange);
        // Covers x 1 to 9 and y 11 to 36, leaving the margins transparent.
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
        // Setting the fill also turns off the outline left from the body, so the centre mark is
        // drawn without a border.
        c.fill(accent);
        c.agg().rectangle(s.width / 2.0 - 1, 4, s.width / 2.0 + 1, s.height - 4);
    }
    else if (name == "ClipOn.png")
    {
        c.fill(kRed);
        c.agg().ellipse(s.width / 2.0, s.height / 2.0, s.width / 2.0 - 1, s.height / 2.0 - 1);
    }
    // A name that matches no branch still returns a picture of the requested size, fully
    // transparent.
    return c.picture();
}

} // namespace ZhImages
