// Scaled images through the image filters, the image blend colour, and pixel-aligned blits.

#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

using canvastest::Surface;

namespace
{

// An opaque image of random colours (premultiplied BGRA).
std::vector<uint8_t> randomImage(int w, int h, unsigned seed)
{
    // A fixed seed gives the same image on every run, so a failing comparison can be repeated.
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4)
    {
        px[i] = uint8_t(rng());
        px[i + 1] = uint8_t(rng());
        px[i + 2] = uint8_t(rng());
        // Premultiplied colour bytes may not exceed alpha. Since rng() can yield any byte value,
        // 255 is the one alpha that keeps every pixel valid.
        px[i + 3] = 255;
    }
    return px;
}

// The blend colour starts transparent, which scales images to nothing: callers set an opaque one
// (as the bitmaps do) before drawing scaled.
const QuarnAGG::Color kOpaque(255, 0, 0, 255);

} // namespace

// The first draw must run before a blend colour is set, because the colour then stays on the
// canvas. The same call is repeated with an opaque colour, which shows that the colour alone kept
// the first draw invisible.
TEST(CanvasImages, DefaultBlendColourHidesScaledImages)
{
    std::vector<uint8_t> src = randomImage(4, 4, 5);
    QuarnAGG::Image img(src.data(), 4, 4, 16);
    Surface s(8, 8);
    s.canvas.transformImage(img, 0, 0, 4, 4, 0, 0, 8, 8);
    EXPECT_TRUE(s.allEqual(0, 0, 0, 0));
    s.canvas.imageBlendColor(kOpaque);
    s.canvas.transformImage(img, 0, 0, 4, 4, 0, 0, 8, 8);
    EXPECT_FALSE(s.allEqual(0, 0, 0, 0));
}

// Filter 0 against PIL's nearest-neighbour resize of the same image.
TEST(CanvasImages, NearestFilterMatchesPil)
{
    const int sw = 10, sh = 10;
    std::vector<uint8_t> src = randomImage(sw, sh, 7);
    QuarnAGG::Image img(src.data(), sw, sh, sw * 4);
    const std::string srcPath = canvastest::scratchDir() + "/nn_src.png";
    ASSERT_TRUE(canvastest::writePng(srcPath, src.data(), sw, sh, sw * 4));

    // Whole-number scales put no destination pixel centre on a border between source pixels, so
    // rounding cannot make the two resizers disagree. At 30 wide, centres 0.5, 1.5 and 2.5 divide
    // by 3 to about 0.17, 0.5 and 0.83, all inside source column 0.
    struct Size
    {
        int w, h;
    } sizes[] = {{20, 20}, {30, 30}, {20, 30}};
    for (Size d : sizes)
    {
        Surface s(d.w, d.h);
        s.canvas.imageFilter(QuarnAGG::NoFilter);
        s.canvas.imageBlendColor(kOpaque);
        s.canvas.transformImage(img, 0, 0, sw, sh, 0, 0, d.w, d.h);
        const std::string outPath = canvastest::scratchDir() + "/nn_ours.png";
        ASSERT_TRUE(canvastest::writePng(outPath, s.pixels.data(), s.width, s.height, s.stride));
        // Prints the largest channel difference over the whole image. The arrays are converted to
        // int because uint8 subtraction wraps: 3 - 5 would become 254.
        const char* script = R"(
import sys
from PIL import Image
import numpy as np
src = Image.open(sys.argv[1]).convert('RGBA')
ref = np.asarray(src.resize((int(sys.argv[3]), int(sys.argv[4])), Image.NEAREST), dtype=int)
ours = np.asarray(Image.open(sys.argv[2]).convert('RGBA'), dtype=int)
print(int(abs(ref - ours).max()))
)";
        const std::string out =
            canvastest::runPython(script, {srcPath, outPath, std::to_string(d.w), std::to_string(d.h)});
        // runPython() returns an empty string on failure and std::stoi throws on one, so the test
        // has to stop here first.
        ASSERT_FALSE(out.empty()) << "python failed";
        EXPECT_EQ(std::stoi(out), 0) << d.w << "x" << d.h;
    }
    // 10 × 10 onto 20 × 20 repeats every source pixel in a 2 × 2 block.
    Surface s(20, 20);
    s.canvas.imageFilter(QuarnAGG::NoFilter);
    s.canvas.imageBlendColor(kOpaque);
    s.canvas.transformImage(img, 0, 0, sw, sh, 0, 0, 20, 20);
    // Integer division picks the source pixel: destination (5, 3) must equal source (2, 1), which
    // starts at byte (1 * 10 + 2) * 4 = 48.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(0, std::memcmp(s.pixel(x, y), src.data() + ((y / 2) * sw + x / 2) * 4, 4));
}

// Enlarges a white image four times, so any loss at the border comes from samples outside the
// image and not from its content. Column 0 has its centre at 0.5 / 4 = 0.125 source pixels, less
// than half a pixel from the edge, so the filter reaches past the image there.
TEST(CanvasImages, EdgesFadeToTransparentWithBilinearAndToBlackWithWideFilters)
{
    std::vector<uint8_t> src(8 * 8 * 4, 255); // opaque white
    QuarnAGG::Image img(src.data(), 8, 8, 32);

    Surface a(32, 32);
    a.canvas.imageFilter(QuarnAGG::Bilinear);
    a.canvas.imageBlendColor(kOpaque);
    a.canvas.transformImage(img, 0, 0, 8, 8, 0, 0, 32, 32);
    // The centre is far enough from every edge for the filter to see white alone.
    EXPECT_EQ(a.argb(16, 16), 0xFFFFFFFFu);
    EXPECT_LT(a.pixel(0, 16)[3], 255) << "outer half pixel fades out";
    // In premultiplied white, blue equals alpha at any opacity. Mixing in black would lower blue
    // and leave alpha higher.
    EXPECT_EQ(a.pixel(0, 16)[0], a.pixel(0, 16)[3]) << "towards transparent, still white";

    Surface b(32, 32);
    b.canvas.imageFilter(QuarnAGG::CatmullRom);
    b.canvas.imageBlendColor(kOpaque);
    b.canvas.transformImage(img, 0, 0, 8, 8, 0, 0, 32, 32);
    // Full alpha together with a blue below 255 means that the outside samples counted as opaque
    // black, not as transparent.
    EXPECT_EQ(b.pixel(0, 16)[3], 255) << "towards opaque black";
    EXPECT_LT(b.pixel(0, 16)[0], 255);
    EXPECT_EQ(b.argb(16, 16), 0xFFFFFFFFu);
}

TEST(CanvasImages, BlendColourScalesWithoutTinting)
{
    std::vector<uint8_t> src = randomImage(4, 4, 3);
    QuarnAGG::Image img(src.data(), 4, 4, 16);
    Surface s(4, 4);
    s.canvas.imageFilter(QuarnAGG::NoFilter);
    s.canvas.imageBlendColor(QuarnAGG::Color(255, 255, 255, 128));
    s.canvas.imageBlendMode(QuarnAGG::BlendDst);
    s.canvas.transformImage(img, 0, 0, 4, 4, 0, 0, 4, 4);
    // Byte 20 is the start of pixel (1, 1): one row of 16 bytes plus one pixel of 4. Alpha is
    // scaled with the colours, so 255 becomes 255 * 128 / 256 = 127.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.pixels[20 + i], src[20 + i] * 128 / 256) << i;

    // Mode source-over with an opaque colour tints the image towards it, within the image's alpha.
    Surface t(4, 4);
    t.canvas.imageFilter(QuarnAGG::NoFilter);
    t.canvas.imageBlendColor(QuarnAGG::Color(255, 0, 0, 255));
    t.canvas.imageBlendMode(QuarnAGG::BlendSrc);
    t.canvas.transformImage(img, 0, 0, 4, 4, 0, 0, 4, 4);
    EXPECT_EQ(t.argb(1, 1), 0xFFFF0000u);
}

// The filter value and the weight table are separate state. A value with no filter behind it is
// stored and reported back, while the table stays as the last real filter left it; the diameters
// show which table is loaded.
TEST(CanvasImages, FilterValuesWithoutAFilterKeepTheWeightTable)
{
    QuarnAGG c;
    c.imageFilter(QuarnAGG::CatmullRom);
    const unsigned diameter = c.imageFilterLut().diameter();
    EXPECT_EQ(diameter, 4u);
    c.imageFilter(12);
    EXPECT_EQ(c.imageFilter(), 12);
    EXPECT_EQ(c.imageFilterLut().diameter(), diameter);
    c.imageFilter(QuarnAGG::Blackman);
    EXPECT_EQ(c.imageFilterLut().diameter(), 12u);
    c.imageFilter(QuarnAGG::Hermite);
    EXPECT_EQ(c.imageFilterLut().diameter(), 2u);

    // Sampling with a value above the table still draws (through the general filter).
    std::vector<uint8_t> src(4 * 4 * 4, 255);
    QuarnAGG::Image img(src.data(), 4, 4, 16);
    Surface s(16, 16);
    s.canvas.imageFilter(QuarnAGG::CatmullRom);
    // CatmullRom has to be set first, so that its table of diameter 4 is the one that value 12
    // samples with.
    s.canvas.imageFilter(12);
    s.canvas.imageBlendColor(kOpaque);
    s.canvas.transformImage(img, 0, 0, 4, 4, 0, 0, 16, 16);
    // Pixel 8 has its centre at 8.5 / 4 = 2.125 source pixels. Four weights then span source
    // columns 0 to 3, all inside the image, so the result is pure white.
    EXPECT_EQ(s.argb(8, 8), 0xFFFFFFFFu);
}

TEST(CanvasImages, BlendImagePlacesPixelsOneToOne)
{
    std::vector<uint8_t> src = randomImage(10, 10, 11);
    QuarnAGG::Image img(src.data(), 10, 10, 40);
    Surface s(30, 30);
    // The source rectangle includes its last row and column, and the fractional target drops to
    // whole pixels (5, 3). Source (9, 9) therefore lands on (14, 12), and columns 4 and 15 lie
    // just outside the blit.
    s.canvas.blendImage(img, 0, 0, 9, 9, 5.7, 3.2, 255);
    EXPECT_EQ(0, std::memcmp(s.pixel(5, 3), src.data(), 4));
    EXPECT_EQ(0, std::memcmp(s.pixel(14, 12), src.data() + (9 * 10 + 9) * 4, 4));
    EXPECT_EQ(s.argb(15, 3), 0u);
    EXPECT_EQ(s.argb(4, 3), 0u);

    // Alpha 0 changes nothing; master alpha 0.5 makes the cover 127.
    Surface z(12, 12);
    z.canvas.blendImage(img, 0, 0, 255);
    z.canvas.blendImage(img, 1, 1, 0);
    // Byte 44 is source pixel (1, 1), left by the first blit. Had the second one drawn, source
    // pixel (0, 0) would be here.
    EXPECT_EQ(0, std::memcmp(z.pixel(1, 1), src.data() + 44, 4));
    Surface m(12, 12);
    m.canvas.masterAlpha(0.5);
    m.canvas.blendImage(img, 0, 0, 255);
    EXPECT_NEAR(m.pixel(0, 0)[3], 127, 1);
    EXPECT_NEAR(m.pixel(0, 0)[0], src[0] * 127 / 255, 1);

    // Rectangles outside the image or the clip read and write nothing.
    Surface o(12, 12);
    // The five calls miss in different ways: source past the image, target right of and below the
    // buffer, target ending at column -91, corners in reverse order (an empty rectangle, not a
    // swapped one), and extents whose width does not fit a 32-bit int.
    o.canvas.blendImage(img, 20, 20, 30, 30, 0, 0, 255);
    o.canvas.blendImage(img, 0, 0, 9, 9, 100, 100, 255);
    o.canvas.blendImage(img, 0, 0, 9, 9, -100, 0, 255);
    o.canvas.blendImage(img, 5, 5, 2, 2, 0, 0, 255);
    o.canvas.blendImage(img, -2147483647, 0, 2147483647, 9, 2e9, 0, 255);
    EXPECT_TRUE(o.allEqual(0, 0, 0, 0));
    // The clip box bounds the copied rows too (inclusive edges).
    Surface k(12, 12);
    k.canvas.clipBox(2, 3, 5, 6);
    // Shifting the image left by one puts source column x + 1 in column x, so the clipping must
    // also skip the right number of source pixels: (2, 3) shows source (3, 3).
    k.canvas.blendImage(img, -1, 0, 255);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 6;
            if (inside)
            {
                EXPECT_EQ(0, std::memcmp(k.pixel(x, y), src.data() + (y * 10 + x + 1) * 4, 4))
                    << x << "," << y;
            }
            else
            {
                EXPECT_EQ(k.argb(x, y), 0u) << x << "," << y;
            }
        }
    // A source rectangle hanging over the image's edge blits only its pixels inside.
    o.canvas.blendImage(img, 8, 8, 12, 12, 0, 0, 255);
    // Only source columns and rows 8 and 9 exist, so source (9, 9) lands on (1, 1) and (2, 2) gets
    // nothing.
    EXPECT_EQ(0, std::memcmp(o.pixel(1, 1), src.data() + (9 * 10 + 9) * 4, 4));
    EXPECT_EQ(o.argb(2, 2), 0u);
}

// The overload without a source rectangle and the one given the full inclusive rectangle 0 to 5
// must produce identical bytes over the same backdrop.
TEST(CanvasImages, WholeImageBlitEqualsOneSourceOver)
{
    std::vector<uint8_t> src(6 * 6 * 4);
    for (size_t i = 0; i < src.size(); i += 4)
    {
        src[i] = 40; // premultiplied at alpha 128
        src[i + 1] = 80;
        src[i + 2] = 120;
        src[i + 3] = 128;
    }
    QuarnAGG::Image img(src.data(), 6, 6, 24);
    Surface whole(8, 8), part(8, 8);
    whole.fill(200, 100, 50, 255);
    part.fill(200, 100, 50, 255);
    whole.canvas.blendImage(img, 1, 1, 255);
    part.canvas.blendImage(img, 0, 0, 5, 5, 1, 1, 255);
    EXPECT_EQ(whole.pixels, part.pixels);
    // Premultiplied source-over: d' = s + d × (255 − 128) / 255.
    const uint8_t* p = whole.pixel(2, 2);
    // Blue works out as 40 + 200 * 127 / 255 = 139. The tolerance of 1 leaves room for a different
    // rounding in the blend.
    EXPECT_NEAR(p[0], 40 + 200 * 127 / 255, 1);
    EXPECT_NEAR(p[1], 80 + 100 * 127 / 255, 1);
    EXPECT_NEAR(p[2], 120 + 50 * 127 / 255, 1);
    EXPECT_EQ(p[3], 255);
}

TEST(CanvasImages, AdditiveModeAddsImages)
{
    std::vector<uint8_t> src(2 * 2 * 4, 100);
    QuarnAGG::Image img(src.data(), 2, 2, 8);
    Surface s(2, 2);
    s.fill(100, 100, 100, 100);
    s.canvas.blendMode(QuarnAGG::BlendAdd);
    s.canvas.blendImage(img, 0, 0, 255);
    // Each channel, alpha included, is 100 + 100 = 200, which is 0xC8 and stays below the clamp at
    // 255.
    EXPECT_EQ(s.argb(0, 0), 0xC8C8C8C8u);
}

TEST(CanvasImages, BadImagesDrawNothing)
{
    Surface s(8, 8);
    QuarnAGG::Image none;
    s.canvas.blendImage(none, 0, 0, 255);
    s.canvas.transformImage(none, 0, 0, 4, 4, 0, 0, 8, 8);
    std::vector<uint8_t> src(16, 255);
    // Four pixels need 16 bytes a row, so a stride of 4 cannot describe this image and it must be
    // refused.
    QuarnAGG::Image narrow(src.data(), 4, 1, 4); // stride shorter than a row
    s.canvas.blendImage(narrow, 0, 0, 255);
    QuarnAGG::Image ok(src.data(), 2, 2, 8);
    s.canvas.transformImage(ok, 0, 0, 0, 2, 0, 0, 8, 8); // source of no width
    s.canvas.transformImage(ok, 0, 0, 2, 2, 0, 0, 0, 0);
    EXPECT_TRUE(s.allEqual(0, 0, 0, 0));
}
