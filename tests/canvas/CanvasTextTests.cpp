// Fonts, measuring and drawing text.

#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>

using canvastest::Surface;
using canvastest::useRegular;

namespace
{

// The box starts inside out, so the first inked pixel replaces all four values through min and
// max. Both ends are inclusive, which makes the height y2 - y1 + 1. With no ink x2 stays -1, and
// that is what empty() tests.
struct InkBox
{
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    bool empty() const { return x2 < 0; }
};

// Bounds of the pixels that differ from the background (any channel).
InkBox ink(const Surface& s, uint32_t background)
{
    // The background is compared as 0xAARRGGBB, so an opaque black surface needs 0xFF000000 and a
    // cleared transparent one needs 0.
    InkBox b;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.argb(x, y) != background)
            {
                b.x1 = std::min(b.x1, x);
                b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x);
                b.y2 = std::max(b.y2, y);
            }
    return b;
}

// A canvas over an opaque black surface with white text in the given glyph kind.
std::unique_ptr<Surface> textSurface(QuarnAGG::FontCacheType type, double height = 14.0, int w = 200,
                                     int h = 40)
{
    auto s = std::make_unique<Surface>(w, h);
    s->fill(0, 0, 0, 255);
    useRegular(s->canvas, height, type);
    s->canvas.fillColor(255, 255, 255, 255);
    s->canvas.lineColor(255, 255, 255, 255);
    return s;
}

} // namespace

// Grey widths against FreeType's hinted advances (python3-freetype), LCD widths against the unhinted
// advances of the font's metrics table (fontTools), the same strings at the same height.
TEST(CanvasText, WidthsMatchFreeTypeAndFontTools)
{
    const char* strings[] = {"Gain 12.5 dB", "Limiter", "WAVE Tail", "ijl|"};
    const char* script = R"(
import sys, freetype
from fontTools.ttLib import TTFont
path, height = sys.argv[1], int(sys.argv[2])
face = freetype.Face(path)
face.set_pixel_sizes(0, height)
tt = TTFont(path)
cmap = tt.getBestCmap()
upem = tt['head'].unitsPerEm
for text in sys.argv[3:]:
    grey = 0.0
    for ch in text:
        face.load_char(ch, freetype.FT_LOAD_DEFAULT)
        grey += face.glyph.advance.x / 64.0
    lcd = sum(tt['hmtx'][cmap[ord(ch)]][0] for ch in text) * height / upem
    print(repr(grey), repr(lcd))
)";
    std::vector<std::string> args = {canvastest::regularFacePath(), "12"};
    for (const char* s : strings)
        args.push_back(s);
    const std::string out = canvastest::runPython(script, args);
    ASSERT_FALSE(out.empty()) << "python failed";
    std::istringstream in(out);

    QuarnAGG grey, lcd;
    useRegular(grey, 12.0, QuarnAGG::GrayFontCache);
    useRegular(lcd, 12.0, QuarnAGG::LcdFontCache);
    for (const char* s : strings)
    {
        double refGrey = 0, refLcd = 0;
        in >> refGrey >> refLcd;
        // The factor matters once a string is wider than about 38 pixels: at 70 pixels it adds
        // 1.9e-6, more than the tolerance of 1e-6.
        EXPECT_NEAR(grey.textWidth(s), refGrey * 1.0000000266, 1e-6) << s;
        EXPECT_NEAR(lcd.textWidth(s), refLcd, 2e-3) << s;
    }
    EXPECT_EQ(grey.textWidth(""), 0.0);
    EXPECT_EQ(grey.textWidth(nullptr), 0.0);
}

TEST(CanvasText, HorizontalAlignmentAnchorsTheMeasuredWidth)
{
    for (QuarnAGG::FontCacheType type : {QuarnAGG::LcdFontCache, QuarnAGG::GrayFontCache})
    {
        // A left-aligned text whose start is shifted by hand serves as the reference. For a width
        // of 50, centring at 100 must give the same bytes as starting at 75, and right alignment
        // at 150 the same as starting at 100.
        auto ref = textSurface(type);
        auto centred = textSurface(type);
        auto right = textSurface(type);
        const char* text = "Preset 7";
        const double w = ref->canvas.textWidth(text);
        // Without a usable font the width would be 0 and both surfaces would stay black, so the
        // comparisons would pass with nothing drawn.
        ASSERT_GT(w, 20.0);
        ref->canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignBaseline);
        ref->canvas.text(100.0 - w / 2.0, 30.0, text);
        centred->canvas.textAlignment(QuarnAGG::AlignCenter, QuarnAGG::AlignBaseline);
        centred->canvas.text(100.0, 30.0, text);
        EXPECT_EQ(ref->pixels, centred->pixels) << type;

        ref->fill(0, 0, 0, 255);
        ref->canvas.text(150.0 - w, 30.0, text);
        right->canvas.textAlignment(QuarnAGG::AlignRight, QuarnAGG::AlignBaseline);
        right->canvas.text(150.0, 30.0, text);
        EXPECT_EQ(ref->pixels, right->pixels) << type;
        InkBox b = ink(*right, 0xFF000000u);
        EXPECT_LE(b.x2, 151);
        EXPECT_GE(b.x2, 147);
    }
}

TEST(CanvasText, VerticalAlignmentPutsTheCapitalTopAtY)
{
    for (QuarnAGG::FontCacheType type :
         {QuarnAGG::LcdFontCache, QuarnAGG::GrayFontCache, QuarnAGG::RasterFontCache})
    {
        auto s = textSurface(type, 16.0);
        s->canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignTop);
        s->canvas.text(10.0, 8.0, "H");
        InkBox b = ink(*s, 0xFF000000u);
        EXPECT_EQ(b.y1, 8) << type;

        auto m = textSurface(type, 16.0);
        m->canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignCenter);
        m->canvas.text(10.0, 20.0, "H");
        InkBox c = ink(*m, 0xFF000000u);
        // The box ends are inclusive, so 1 is added to get the middle between the outer edges:
        // rows 14 to 25 give (14 + 25 + 1) / 2 = 20. One pixel of slack covers capital heights
        // that do not split evenly.
        EXPECT_NEAR((c.y1 + c.y2 + 1) / 2.0, 20.0, 1.0) << type;

        auto base = textSurface(type, 16.0);
        base->canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignBaseline);
        base->canvas.text(10.0, 30.0, "H");
        // A baseline at y = 30 is the lower edge of row 29, so that is the last row with ink.
        EXPECT_EQ(ink(*base, 0xFF000000u).y2, 29) << type;
    }
}

TEST(CanvasText, RoundOffTruncatesThePenBeforeTheNudge)
{
    auto a = textSurface(QuarnAGG::GrayFontCache);
    auto b = textSurface(QuarnAGG::GrayFontCache);
    a->canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignBaseline);
    b->canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignBaseline);
    a->canvas.text(10.7, 30.0, "Mix", true);
    b->canvas.text(10.0, 30.0, "Mix", false);
    EXPECT_EQ(a->pixels, b->pixels);

    auto c = textSurface(QuarnAGG::LcdFontCache);
    auto d = textSurface(QuarnAGG::LcdFontCache);
    c->canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignBaseline);
    d->canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignBaseline);
    // The pen is cut to 10 and then moved by 0.5, giving 10.5. Adding the nudge first would give
    // 11.2 and then 11, a different picture.
    c->canvas.text(10.7, 30.0, "Mix", true, 0.5, 0.0);
    d->canvas.text(10.5, 30.0, "Mix", false);
    EXPECT_EQ(c->pixels, d->pixels);
}

TEST(CanvasText, LcdTextLeavesAlphaAndRespectsTheClip)
{
    auto s = textSurface(QuarnAGG::LcdFontCache);
    s->fill(0, 0, 0, 0);
    s->canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignBaseline);
    s->canvas.clipBox(0, 0, 40, 40);
    s->canvas.text(10.0, 30.0, "Wide text runs on");
    // Records that some colour was written; otherwise a text that draws nothing would satisfy the
    // alpha and clip checks.
    bool colour = false;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
        {
            const uint8_t* p = s->pixel(x, y);
            EXPECT_EQ(p[3], 0);
            colour |= p[0] || p[1] || p[2];
            if (x >= 40)
            {
                EXPECT_EQ(p[0] | p[1] | p[2], 0) << "column " << x << " is outside the clip";
            }
        }
    EXPECT_TRUE(colour);
}

TEST(CanvasText, NulEndsTheTextEvenInsideASequence)
{
    auto a = textSurface(QuarnAGG::LcdFontCache);
    auto b = textSurface(QuarnAGG::LcdFontCache);
    // Exactly sized heap copies: a read past the NUL would be caught by the address sanitizer.
    const char raw1[] = {'A', char(0xC3), 0};
    const char raw2[] = {'A', char(0xF0), char(0x9F), 0};
    // The explicit lengths keep the NUL inside the string, so raw.size() counts it and the heap
    // copy ends exactly with it.
    for (const auto& raw : {std::string(raw1, 3), std::string(raw2, 4)})
    {
        std::unique_ptr<char[]> text(new char[raw.size()]);
        std::memcpy(text.get(), raw.data(), raw.size());
        a->fill(0, 0, 0, 255);
        b->fill(0, 0, 0, 255);
        a->canvas.text(10.0, 20.0, text.get());
        b->canvas.text(10.0, 20.0, "A");
        EXPECT_EQ(a->pixels, b->pixels);
        EXPECT_EQ(a->canvas.textWidth(text.get()), b->canvas.textWidth("A"));
    }
    // Stray continuation bytes and over-long leads are skipped.
    EXPECT_EQ(a->canvas.textWidth("A\x80\xBF"
                                  "B"),
              a->canvas.textWidth("AB"));
    // The literal is split because B is a hex digit and would otherwise be taken into the escape
    // before it. 0xFF can start no UTF-8 sequence, so it and the continuation byte are dropped and
    // reading resumes at B.
    EXPECT_EQ(a->canvas.textWidth("A\xFF\x80"
                                  "B"),
              a->canvas.textWidth("AB"));
    // Two-byte sequences decode: U+00E9 has a glyph of its own.
    EXPECT_GT(a->canvas.textWidth("\xC3\xA9"), 0.0);
}

TEST(CanvasText, MissingCharactersAddNoWidthAndDrawNothing)
{
    for (QuarnAGG::FontCacheType type : {QuarnAGG::LcdFontCache, QuarnAGG::GrayFontCache})
    {
        auto a = textSurface(type);
        auto b = textSurface(type);
        // U+4E00 is not in the face; U+10041 would fold onto 'A' in a 16-bit cache, U+1F600 onto U+F600.
        const char* withMissing = "A\xE4\xB8\x80"
                                  "B\xF0\x90\x81\x81"
                                  "C\xF0\x9F\x98\x80";
        a->canvas.textWidth("ABC"); // cache 'A' first, as the folded code points would find it
        // The widths must agree exactly, so a missing character may not fall back to the width of
        // a placeholder glyph. Cut to 16 bits, U+10041 would be 0x41 and count as a second A.
        EXPECT_EQ(a->canvas.textWidth(withMissing), a->canvas.textWidth("ABC"));
        EXPECT_EQ(a->canvas.textWidth("\xF0\x90\x81\x81"), 0.0);
        a->canvas.text(10, 25, withMissing);
        b->canvas.text(10, 25, "ABC");
        EXPECT_EQ(a->pixels, b->pixels) << type;
    }
}

TEST(CanvasText, LcdAndGreyWidthsAreBothInPixels)
{
    QuarnAGG grey, lcd;
    useRegular(grey, 13.0, QuarnAGG::GrayFontCache);
    useRegular(lcd, 13.0, QuarnAGG::LcdFontCache);
    const double g = grey.textWidth("Output Gain");
    const double l = lcd.textWidth("Output Gain");
    // Hinted and unhinted advances differ a little, hence 5 percent. A width left in sub-pixels
    // would be three times too large: 180 instead of 60.
    EXPECT_NEAR(l, g, g * 0.05);
    // Two zero widths would pass the comparison above, so a lower bound is needed as well.
    EXPECT_GT(l, 50.0);
}

TEST(CanvasText, SignatureChangesMoveToOtherCachesOfTheCanvas)
{
    QuarnAGG c;
    useRegular(c, 12.0, QuarnAGG::LcdFontCache);
    c.textWidth("A");
    const unsigned first = c.fontCache().prepared_count();
    // Steps of 1/64 are exact in the six decimals of the font signature, so each pass selects a
    // new cache and prepares A once. With the starting signature that makes 33, one more than are
    // kept, which pushes the first out.
    for (int i = 1; i <= 32; ++i)
    {
        c.textCondense(1.0 + i / 64.0);
        c.textWidth("A");
    }
    EXPECT_EQ(c.fontCache().prepared_count(), first + 32);
    c.textCondense(1.0);
    c.textWidth("A");
    EXPECT_EQ(c.fontCache().prepared_count(), first + 33) << "the first cache was dropped";

    c.textFauxWeight(0.5);
    // The stored weight is 0.5 times the same factor as in the grey width check, 1.0000000266. The
    // tolerance is fine enough to tell it from a plain 0.5.
    EXPECT_NEAR(c.fontEngine().weight(), 0.5000000133, 1e-9);
    c.textHints(QuarnAGG::HintsAuto);
    EXPECT_EQ(c.textHints(), QuarnAGG::HintsAuto);
    useRegular(c, 12.0, QuarnAGG::LcdFontCache);
    // Selecting the font again must keep the hint mode, the 2 after the sizes. The sizes are in
    // 64ths: 768 is 12 * 64, and the width 11520 is 15 times that.
    EXPECT_NE(std::string(c.fontEngine().font_signature()).find(":768x11520,2,"), std::string::npos);
}

TEST(CanvasText, OutlineGlyphsRotateOnlyAboveTheAngleThreshold)
{
    auto draw = [](double angle)
    {
        auto s = std::make_unique<Surface>(120, 120);
        const std::vector<char>& face = canvastest::regularFace();
        s->canvas.font("arial.ttf", face.data(), long(face.size()), 20.0, QuarnAGG::VectorFontCache, angle);
        s->canvas.fillColor(255, 255, 255, 255);
        s->canvas.noLine();
        s->canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignBaseline);
        s->canvas.text(40.0, 60.0, "Hx");
        return s;
    };
    auto flat = draw(0.0);
    EXPECT_FALSE(ink(*flat, 0).empty());
    EXPECT_EQ(draw(-0.5)->pixels, flat->pixels);
    EXPECT_EQ(draw(0.005)->pixels, flat->pixels);
    // The angle is in radians: a point 20 pixels along the line drops by 20 * sin(0.5), about 9.6
    // rows, well beyond the margin of 5 checked below.
    auto turned = draw(0.5);
    EXPECT_NE(turned->pixels, flat->pixels);
    // Turning towards +y moves the end of the text down.
    EXPECT_GT(ink(*turned, 0).y2, ink(*flat, 0).y2 + 5);
}

TEST(CanvasText, DegenerateHeightsAndMissingFontsAreSafe)
{
    const double heights[] = {0.0, 0.5, -3.0, std::numeric_limits<double>::quiet_NaN(), 1e9};
    for (double h : heights)
    {
        auto s = textSurface(QuarnAGG::LcdFontCache, h);
        // The draw context divides by the truncated height; it reads it back as given.
        if (h == h)
        {
            EXPECT_EQ(s->canvas.fontHeight(), h);
        }
        const double w = s->canvas.textWidth("Abc");
        EXPECT_TRUE(std::isfinite(w));
        s->canvas.text(10, 20, "Abc");
        s->canvas.textAlignment(QuarnAGG::AlignCenter, QuarnAGG::AlignCenter);
        s->canvas.text(10, 20, "Abc");
    }
    // This canvas first has no font, then gets a null one and then two bytes that are no font.
    // Text must leave the buffer at zero throughout, even with an infinite x.
    QuarnAGG none;
    std::vector<uint8_t> px(16 * 16 * 4, 0);
    none.attach(px.data(), 16, 16, 64);
    EXPECT_EQ(none.textWidth("abc"), 0.0);
    none.text(2, 10, "abc");
    none.font(nullptr, nullptr, 0, 12.0);
    none.font("broken", "xx", 2, 12.0);
    none.text(2, 10, "abc");
    none.text(std::numeric_limits<double>::infinity(), 10, "abc");
    for (uint8_t b : px)
        EXPECT_EQ(b, 0);
}
