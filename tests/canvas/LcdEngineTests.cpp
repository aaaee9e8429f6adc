// The LCD coverage storage, its blending, the glyph engine and the glyph caches.

#include "graphics/lcd/FontEngineLcd.h"
#include "graphics/lcd/GlyphCacheLcd.h"
#include "graphics/lcd/RenRgbaLcd.h"
#include "graphics/lcd/ScanlineStorageLcd.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using canvastest::boldFace;
using canvastest::regularFace;

namespace
{

// A run of neighbouring covers as read back. In LCD mode x counts sub-pixels, and it may be
// negative because spreading reaches two places to the left.
struct Span
{
    int x;
    std::vector<int> covers;
};

// Stores one scanline of the given covers (starting at x) and reads back what the storage kept.
std::vector<Span> distribute(const std::vector<std::pair<int, std::vector<int>>>& input, bool lcd = true)
{
    // The covers are rendered into the storage as a scanline, serialized to bytes and read back
    // through AGG's adaptor. The tables, the mode and prepare() have to be dealt with before
    // render().
    agg::scanline_storage_lcd storage;
    storage.build_tables();
    storage.lcd(lcd);
    storage.prepare();
    agg::scanline_u8 sl;
    sl.reset(-10, 1000);
    // Cells have to come with rising x. A cell right after the last one extends its span and a gap
    // opens a new one, so the pairs must be sorted and must not overlap.
    for (const auto& [x, covers] : input)
        for (size_t i = 0; i < covers.size(); ++i)
            sl.add_cell(x + int(i), unsigned(covers[i]));
    sl.finalize(7);
    storage.render(sl);

    std::vector<Span> out;
    std::vector<agg::int8u> data(storage.byte_size());
    storage.serialize(data.data());
    agg::serialized_scanlines_adaptor_aa8 adaptor(data.data(), unsigned(data.size()), 0, 0);
    agg::serialized_scanlines_adaptor_aa8::embedded_scanline esl;
    if (!adaptor.rewind_scanlines()) return out;
    while (adaptor.sweep_scanline(esl))
    {
        EXPECT_EQ(esl.y(), 7);
        // The embedded iterator reads the next span's header when stepped, so never step past the last.
        auto span = esl.begin();
        for (unsigned n = esl.num_spans();;)
        {
            Span s{span->x, {}};
            for (int i = 0; i < span->len; ++i)
                s.covers.push_back(span->covers[i]);
            out.push_back(s);
            if (--n == 0) break;
            ++span;
        }
    }
    return out;
}

// x counts sub-pixels here, three to a pixel, so a row of 12 pixels spans 0 to 35. Sub-pixel x
// belongs to pixel x / 3, and in the BGRA bytes a remainder of 0 is red, 1 green and 2 blue.
typedef agg::ren_rgba_lcd<agg::rendering_buffer, QuarnAGG::LcdOrder> LcdRen;

} // namespace

// The weights lie just under 0.4, 0.2 and 0.1, and products are truncated. 255 * 0.4 would be 102
// but gives 101, and 10 gives 3, 1 and 0 instead of 4, 2 and 1.
TEST(LcdStorage, TablesUseTheWeightsJustBelowTheTenths)
{
    agg::scanline_storage_lcd s;
    s.build_tables();
    EXPECT_EQ(s.primary(255), 101);
    EXPECT_EQ(s.secondary(255), 50);
    EXPECT_EQ(s.tertiary(255), 25);
    EXPECT_EQ(s.primary(10), 3);
    EXPECT_EQ(s.secondary(10), 1);
    EXPECT_EQ(s.tertiary(10), 0);
}

// A cover adds its primary share in place, the secondary one step away and the tertiary two steps
// away. In the run of five, position 0 gets 101 + 50 + 25 = 176, position 1 gets 226 and position
// 2 the full 101 + 2 * 50 + 2 * 25 = 251.
TEST(LcdStorage, SpreadsEachSubPixelOverFiveTaps)
{
    struct Case
    {
        std::vector<std::pair<int, std::vector<int>>> in;
        std::vector<Span> expected;
    } cases[] = {
        {{{20, {255}}}, {{18, {25, 50, 101, 50, 25}}}},
        // Tertiary of 10 is 0, so only three covers remain.
        {{{20, {10}}}, {{19, {1, 3, 1}}}},
        {{{20, {1}}}, {}},
        // A full run reaches 251 inside, not 255, and grows by two sub-pixels each side.
        {{{0, {255, 255, 255, 255, 255}}}, {{-2, {25, 75, 176, 226, 251, 226, 176, 75, 25}}}},
        // Two spans far apart stay two spans.
        {{{0, {255}}, {20, {255}}}, {{-2, {25, 50, 101, 50, 25}}, {18, {25, 50, 101, 50, 25}}}},
    };
    for (const Case& c : cases)
    {
        std::vector<Span> got = distribute(c.in);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].x, c.expected[i].x);
            EXPECT_EQ(got[i].covers, c.expected[i].covers);
        }
    }
}

TEST(LcdStorage, PlainModeKeepsCoversUnchanged)
{
    std::vector<Span> got = distribute({{5, {10, 200, 255}}}, false);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, 5);
    EXPECT_EQ(got[0].covers, (std::vector<int>{10, 200, 255}));
}

TEST(LcdBlend, WritesOneChannelPerSubPixelAndNeverAlpha)
{
    std::vector<agg::int8u> px(12 * 4, 0);
    agg::rendering_buffer rb(px.data(), 12, 1, 12 * 4);
    LcdRen ren(rb);
    ren.clip_box(0, 0, 33, 0);
    const agg::int8u full[] = {251, 255};
    // Over black the result is colour * cover / 256, rounded down: 255 * 251 / 256 is 250 and 255
    // * 255 / 256 is 254. That is why full cover does not reach 255.
    ren.blend_solid_hspan(0, 0, 2, agg::rgba8(255, 255, 255, 255), full);
    EXPECT_EQ(px[2], 250); // red byte, cover 251
    EXPECT_EQ(px[1], 254); // green byte, cover 255
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[3], 0);

    // Sub-pixel 4 is pixel 1's green: green and blue of pixel 1, then pixel 2's red.
    const agg::int8u covers[] = {255, 255, 255};
    ren.blend_solid_hspan(4, 0, 3, agg::rgba8(10, 20, 30, 255), covers);
    EXPECT_EQ(px[4 + 2], 0);
    EXPECT_EQ(px[4 + 1], 19);
    EXPECT_EQ(px[4 + 0], 29);
    EXPECT_EQ(px[8 + 2], 9);
    EXPECT_EQ(px[8 + 1], 0);

    // Alpha 0 changes nothing.
    std::vector<agg::int8u> before = px;
    ren.blend_solid_hspan(0, 0, 3, agg::rgba8(255, 255, 255, 0), covers);
    EXPECT_EQ(px, before);
}

TEST(LcdBlend, ClipsInSubPixelsAndLeavesTheRightColumnOut)
{
    std::vector<agg::int8u> px(12 * 4 * 3, 0);
    agg::rendering_buffer rb(px.data(), 12, 3, 12 * 4);
    LcdRen ren(rb);
    ren.clip_box(3, 1, 30, 1); // pixels 1 … 10, row 1
    std::vector<agg::int8u> covers(36, 255);
    ren.blend_solid_hspan(0, 1, 36, agg::rgba8(255, 255, 255, 255), covers.data());
    ren.blend_solid_hspan(0, 0, 36, agg::rgba8(255, 255, 255, 255), covers.data());
    for (int x = 0; x < 12; ++x)
    {
        const agg::int8u* p = px.data() + 12 * 4 + x * 4;
        // Sub-pixel 30 is the red of pixel 10 and lies on the right edge of the box, yet nothing
        // is expected there: painting covers sub-pixels 3 to 29, which are pixels 1 to 9.
        const bool inside = x >= 1 && x <= 9;
        EXPECT_EQ(p[2] != 0, inside) << x;
        EXPECT_EQ(p[0] != 0, inside) << x;
    }
    for (int i = 0; i < 12 * 4; ++i)
        EXPECT_EQ(px[i], 0) << "row 0 is outside the clip";
}

namespace
{

agg::font_engine_ft2_lcd& loadedEngine(agg::font_engine_ft2_lcd& e, agg::glyph_ft2_lcd_type type)
{
    // The bytes live as long as the process, so they outlast the engines of the tests. A failed
    // load is reported with EXPECT because ASSERT needs a function that returns void.
    const std::vector<char>& face = regularFace();
    EXPECT_TRUE(e.load_font("arial.ttf", 0, type, face.data(), long(face.size())));
    return e;
}

} // namespace

TEST(LcdEngine, SignatureSpellsOutEverySetting)
{
    agg::font_engine_ft2_lcd e(32);
    loadedEngine(e, agg::glyph_ft2_lcd);
    e.hinting(1);
    e.flip_y(true);
    // Sizes appear in the signature in 64ths: 12 * 64 is 768 and 180 * 64 is 11520.
    EXPECT_TRUE(e.height(12.0));
    EXPECT_TRUE(e.width(180.0));
    EXPECT_STREQ(e.font_signature(), "arial.ttf,0,0,2,0:768x11520,1,1,"
                                     "000100000000000000000000000100000000000000000000,"
                                     "0.000000,0.000000,1.000000");
    const int stamp = e.change_stamp();
    e.condense(0.5);
    EXPECT_GT(e.change_stamp(), stamp);
}

TEST(LcdEngine, LongNamesAndHugeNumbersNeverOverflowTheSignature)
{
    agg::font_engine_ft2_lcd e(32);
    const std::vector<char>& face = regularFace();
    const std::string name(300, 'n');
    ASSERT_TRUE(e.load_font(name.c_str(), 0, agg::glyph_ft2_lcd, face.data(), long(face.size())));
    // Both sizes follow the length of the name: 588 is 300 + 288 bytes, and the capacity 331 is
    // 300 + 31.
    EXPECT_EQ(e.signature_bytes(), 588u);
    EXPECT_EQ(e.signature_capacity(), 331u);
    EXPECT_EQ(std::string(e.font_signature()).substr(0, 300), name);

    // %f of 1e300 prints over 300 digits: the buffer grows to hold them.
    e.faux_weight(1e300);
    // Printed with six decimals, 1e300 takes 308 characters and its negative 309. With the name
    // that is 917, hence the bound of 900; the size must stay below signature_bytes() to leave
    // room for the NUL.
    e.condense(-1e300);
    const std::string sig = e.font_signature();
    EXPECT_GT(sig.size(), 900u);
    EXPECT_LT(sig.size(), e.signature_bytes());
    EXPECT_EQ(sig.substr(0, 300), name);
    EXPECT_NE(sig.find(",-1000000000"), std::string::npos);
    // The engine still renders with such settings.
    e.faux_weight(0.0);
    e.condense(1.0);
    EXPECT_TRUE(e.height(12.0));
    EXPECT_TRUE(e.prepare_glyph('A'));
}

TEST(LcdEngine, FaceCacheFindsFacesByNameAndDropsTheOldest)
{
    agg::font_engine_ft2_lcd e(32);
    const std::vector<char>& face = regularFace();
    const std::vector<char>& bold = boldFace();
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(e.load_font(("face" + std::to_string(i)).c_str(), 0, agg::glyph_ft2_gray8, face.data(),
                                long(face.size())));
    EXPECT_EQ(e.num_faces(), 32u);
    // A cached name reuses its face even when other memory is passed.
    ASSERT_TRUE(e.load_font("face5", 0, agg::glyph_ft2_gray8, bold.data(), long(bold.size())));
    EXPECT_EQ(e.num_faces(), 32u);
    e.height(20.0);
    ASSERT_TRUE(e.prepare_glyph('i'));
    // Taken from face5, which must still be the regular face although bold bytes were passed; the
    // checks below tell the faces apart by the advance of i.
    const double regularAdvance = e.advance_x();

    // A new name with no free place pushes out face0, so the count stays at 32.
    ASSERT_TRUE(e.load_font("face32", 0, agg::glyph_ft2_gray8, bold.data(), long(bold.size())));
    EXPECT_EQ(e.num_faces(), 32u);
    e.height(20.0);
    ASSERT_TRUE(e.prepare_glyph('i'));
    EXPECT_NE(e.advance_x(), regularAdvance) << "bold face loaded";

    // face0 was dropped: loading it again opens the new memory (bold), face1 is still cached.
    ASSERT_TRUE(e.load_font("face0", 0, agg::glyph_ft2_gray8, bold.data(), long(bold.size())));
    e.height(20.0);
    ASSERT_TRUE(e.prepare_glyph('i'));
    EXPECT_NE(e.advance_x(), regularAdvance);
    // Loading face0 again pushed out face1, so face2 is the oldest left. It answers with the
    // regular advance even though bold bytes are passed.
    ASSERT_TRUE(e.load_font("face2", 0, agg::glyph_ft2_gray8, bold.data(), long(bold.size())));
    e.height(20.0);
    ASSERT_TRUE(e.prepare_glyph('i'));
    EXPECT_EQ(e.advance_x(), regularAdvance);
}

TEST(LcdEngine, BadFaceDataFailsCleanly)
{
    agg::font_engine_ft2_lcd e(4);
    const char junk[] = "not a font at all, just bytes";
    EXPECT_FALSE(e.load_font("junk", 0, agg::glyph_ft2_lcd, junk, long(sizeof(junk))));
    EXPECT_NE(e.last_error(), 0);
    EXPECT_FALSE(e.has_face());
    EXPECT_FALSE(e.height(12.0));
    EXPECT_EQ(e.ascender(), 0.0);
    EXPECT_FALSE(e.prepare_glyph('A'));
    EXPECT_FALSE(e.load_font("/no/such/file.ttf", 0, agg::glyph_ft2_lcd));
}

TEST(LcdEngine, FauxWeightEmboldensLcdButNotGreyAtOneTwentieth)
{
    // Adds up the covers of a glyph as a measure of how bold it is. Each call has its own engine,
    // so no weight carries over.
    auto inked = [](agg::glyph_ft2_lcd_type type, double weight)
    {
        agg::font_engine_ft2_lcd e(4);
        loadedEngine(e, type);
        e.flip_y(true);
        e.height(20.0);
        e.width(type == agg::glyph_ft2_lcd ? 300.0 : 0.0);
        e.faux_weight(weight);
        EXPECT_TRUE(e.prepare_glyph('l'));
        std::vector<agg::int8u> data(e.data_size());
        e.write_glyph_to(data.data());
        agg::serialized_scanlines_adaptor_aa8 a(data.data(), unsigned(data.size()), 0, 0);
        agg::serialized_scanlines_adaptor_aa8::embedded_scanline sl;
        long sum = 0;
        if (a.rewind_scanlines())
            while (a.sweep_scanline(sl))
            {
                auto span = sl.begin();
                for (unsigned n = sl.num_spans();;)
                {
                    for (int i = 0; i < span->len; ++i)
                        sum += span->covers[i];
                    if (--n == 0) break;
                    ++span;
                }
            }
        return sum;
    };
    EXPECT_GT(inked(agg::glyph_ft2_lcd, 0.05), inked(agg::glyph_ft2_lcd, 0.0));
    // In grey a weight of 0.05 must change nothing, while 1.0 must add ink. LCD already reacts to
    // 0.05.
    EXPECT_EQ(inked(agg::glyph_ft2_gray8, 0.05), inked(agg::glyph_ft2_gray8, 0.0));
    EXPECT_GT(inked(agg::glyph_ft2_gray8, 1.0), inked(agg::glyph_ft2_gray8, 0.0));
}

TEST(LcdEngine, GlyphKindsAndFailures)
{
    agg::font_engine_ft2_lcd e(4);
    loadedEngine(e, agg::glyph_ft2_native_mono);
    e.flip_y(true);
    e.height(16.0);
    ASSERT_TRUE(e.prepare_glyph('H'));
    EXPECT_EQ(e.data_type(), agg::glyph_lcd_data_mono);
    // H stands on the baseline: flipped, its rows are above y = 0.
    EXPECT_LE(e.bounds().y2, 1);
    // y grows downwards after the flip, so the top of the letter is negative: at height 16 it must
    // lie more than 8 rows above the baseline.
    EXPECT_LT(e.bounds().y1, -8);

    loadedEngine(e, agg::glyph_ft2_outline);
    e.height(16.0);
    ASSERT_TRUE(e.prepare_glyph('H'));
    EXPECT_EQ(e.data_type(), agg::glyph_lcd_data_outline);
    EXPECT_EQ(e.data_size() % 8, 0u);

    loadedEngine(e, agg::glyph_ft2_lcd_type(4));
    EXPECT_FALSE(e.prepare_glyph('H'));

    // Liberation Sans has no glyph for U+4E00 or U+1F600: nothing is prepared.
    loadedEngine(e, agg::glyph_ft2_gray8);
    e.height(16.0);
    EXPECT_FALSE(e.prepare_glyph(0x4E00));
    EXPECT_FALSE(e.prepare_glyph(0x1F600));

    double x = 0.0, y = 0.0;
    // Kerning is added to x and y, so with no pair found both must keep their starting value.
    const bool kerned = e.add_kerning(0, 5, &x, &y);
    EXPECT_FALSE(kerned);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

namespace
{

// A stand-in engine whose glyph for each code point is that code point's value, to watch the cache.
class GlyphCacheFixture : public ::testing::Test
{
protected:
    // The cache is constructed from the engine, so the engine has to be declared first: it is
    // built before the cache and destroyed after it.
    agg::font_engine_ft2_lcd engine{4};
    agg::font_cache_manager_lcd cache{engine, 32};
    void SetUp() override
    {
        loadedEngine(engine, agg::glyph_ft2_gray8);
        engine.height(12.0);
    }
};

} // namespace

TEST_F(GlyphCacheFixture, CodePointsAboveTheBasicPlaneNeverShareAGlyph)
{
    // U+1F600 is missing from the face and folds onto U+F600 in a 16-bit table; U+10041 onto 'A'.
    const agg::glyph_cache_lcd* a = cache.glyph('A');
    ASSERT_NE(a, nullptr);
    // 0x10041 cut to 16 bits is 0x41, so a 16-bit key would return the A cached just above.
    EXPECT_EQ(cache.glyph(0x10041), nullptr);
    EXPECT_EQ(cache.glyph(0x1F600), nullptr);
    EXPECT_EQ(cache.glyph('A'), a);
    const unsigned prepared = cache.prepared_count();
    EXPECT_EQ(cache.glyph('A'), a);
    EXPECT_EQ(cache.prepared_count(), prepared) << "served from the cache";
}

TEST_F(GlyphCacheFixture, ThirtyThirdSignatureDropsTheFirst)
{
    ASSERT_NE(cache.glyph('A'), nullptr);
    const unsigned first = cache.prepared_count();
    for (int i = 1; i <= 32; ++i)
    {
        // The values 1.01 to 1.32 give 32 new signatures. With the starting one that is 33, so the
        // first set is dropped when the last is added.
        engine.condense(1.0 + i / 100.0);
        ASSERT_NE(cache.glyph('A'), nullptr);
    }
    EXPECT_EQ(cache.num_fonts(), 32u);
    const unsigned before = cache.prepared_count();
    EXPECT_EQ(before, first + 32);
    engine.condense(1.0);
    ASSERT_NE(cache.glyph('A'), nullptr);
    EXPECT_EQ(cache.prepared_count(), before + 1) << "the first signature's glyphs are rendered again";
    // Signatures are printed with six decimals, so 1.32 finds the set made by 1.0 + 32 / 100.0
    // even if the doubles differ in the last bit. The lookup before this one pushed out 1.01, not
    // this set.
    engine.condense(1.32);
    ASSERT_NE(cache.glyph('A'), nullptr);
    EXPECT_EQ(cache.prepared_count(), before + 1) << "a recent signature is still cached";
}

TEST(GlyphCache, SupplementaryAndBasicCodesAreSeparateEntries)
{
    agg::font_cache_lcd fc("sig");
    const agg::rect_i box(0, 0, 1, 1);
    agg::glyph_cache_lcd* low = fc.cache_glyph(0x0041, 1, 4, agg::glyph_lcd_data_gray8, box, 1.0, 0.0);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(fc.find_glyph(0x10041), nullptr);
    EXPECT_EQ(fc.find_glyph(0x20041), nullptr);
    agg::glyph_cache_lcd* high = fc.cache_glyph(0x10041, 2, 4, agg::glyph_lcd_data_gray8, box, 2.0, 0.0);
    ASSERT_NE(high, nullptr);
    EXPECT_NE(high, low);
    EXPECT_EQ(fc.find_glyph(0x10041), high);
    EXPECT_EQ(fc.find_glyph(0x0041), low);
    EXPECT_EQ(fc.cache_glyph(0x10041, 3, 4, agg::glyph_lcd_data_gray8, box, 3.0, 0.0), nullptr)
        << "an existing glyph is never overwritten";
    EXPECT_TRUE(fc.font_is("sig"));
    EXPECT_FALSE(fc.font_is("sig2"));
}

// The ascender at the current size against FreeType's face metrics read by python3-freetype.
TEST(LcdEngine, AscenderScalesTheFaceMetricsToTheHeight)
{
    // The ascender is scaled by the face's line height, not by its em size: ascender * 12 /
    // height, both in font units. repr prints enough digits for stod to restore the same double.
    const std::string out = canvastest::runPython(R"(
import sys, freetype
f = freetype.Face(sys.argv[1])
print(repr(f.ascender * 12.0 / f.height))
)",
                                                  {canvastest::regularFacePath()});
    ASSERT_FALSE(out.empty()) << "python failed";
    agg::font_engine_ft2_lcd e(4);
    EXPECT_EQ(e.ascender(), 0.0);
    loadedEngine(e, agg::glyph_ft2_gray8);
    e.height(12.0);
    EXPECT_NEAR(e.ascender(), std::stod(out), 1e-9);
}
