// Attaching, clipping, clearing, colours, master alpha, blend modes and length conversion.

#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using canvastest::Surface;

TEST(CanvasState, FreshCanvasDrawsNothingAndAttachSetsDefaults)
{
    std::vector<uint8_t> px(16 * 16 * 4, 0);
    QuarnAGG c;
    // With no buffer attached, both calls have to return without writing anywhere.
    c.rectangle(0, 0, 16, 16);
    c.clearAll(1, 2, 3, 255);
    c.attach(px.data(), 16, 16, 64);
    EXPECT_EQ(c.fillColor().r, 255);
    EXPECT_EQ(c.fillColor().a, 255);
    EXPECT_EQ(c.lineColor().r, 0);
    EXPECT_EQ(c.lineColor().a, 255);
    EXPECT_EQ(c.lineWidth(), 1.0);
    EXPECT_EQ(c.blendMode(), QuarnAGG::BlendAlpha);
    EXPECT_EQ(c.imageFilter(), QuarnAGG::Bilinear);
    EXPECT_EQ(c.imageResample(), 0);
    EXPECT_EQ(c.imageBlendMode(), QuarnAGG::BlendDst);
    EXPECT_EQ(c.textAlignX(), QuarnAGG::AlignLeft);
    EXPECT_EQ(c.textAlignY(), QuarnAGG::AlignTop);
    // The loop runs after attach(), so it also shows that attaching paints no colour into the
    // buffer.
    for (uint8_t b : px)
        EXPECT_EQ(b, 0) << "nothing was drawn before attach";
}

// The master alpha has to be set before attach(), which applies it to the default colours (255 *
// 0.5 gives 127) and then returns it to 1.0.
TEST(CanvasState, AttachTakesTheMasterAlphaInForceThenResetsIt)
{
    Surface s(4, 4);
    s.canvas.masterAlpha(0.5);
    s.canvas.attach(s.pixels.data(), 4, 4, s.stride);
    EXPECT_EQ(s.canvas.fillColor().a, 127);
    EXPECT_EQ(s.canvas.lineColor().a, 127);
    EXPECT_EQ(s.canvas.masterAlpha(), 1.0);
}

// With a negative stride, row 0 is the last one stored. Three rows of 16 bytes put it at byte 32,
// and row y then starts at 32 - 16 * y, so px[2] belongs to row 2 and stays clear.
TEST(CanvasState, NegativeStrideRunsRowsBottomUp)
{
    std::vector<uint8_t> px(4 * 3 * 4, 0);
    QuarnAGG::Image img(px.data(), 4, 3, -16);
    EXPECT_EQ(img.firstRow, px.data() + 32);
    QuarnAGG c;
    c.attach(img);
    c.noLine();
    c.fillColor(255, 0, 0, 255);
    c.rectangle(0, 0, 1, 1);
    EXPECT_EQ(px[32 + 2], 255) << "pixel (0, 0) is in the last stored row";
    EXPECT_EQ(px[32 + 3], 255);
    EXPECT_EQ(px[2], 0);
}

// One clip box has two readings. Pixel operations include column 20, while geometry is cut at the
// exact coordinate 20.0 and so covers columns 10 to 19.
TEST(CanvasState, ClipBoxIsInclusiveForPixelsAndExactForGeometry)
{
    Surface s(40, 40);
    s.canvas.clipBox(10, 10, 20, 20);
    agg::rect_i box = s.canvas.pixelClipBox();
    EXPECT_EQ(box.x1, 10);
    EXPECT_EQ(box.y1, 10);
    EXPECT_EQ(box.x2, 20);
    EXPECT_EQ(box.y2, 20);
    // The LCD box counts three subpixels to a pixel, so 10 and 20 become 30 and 60.
    EXPECT_EQ(s.canvas.lcdClipBox().x1, 30);
    EXPECT_EQ(s.canvas.lcdClipBox().x2, 60);

    s.canvas.noLine();
    s.canvas.fillColor(255, 255, 255, 255);
    s.canvas.rectangle(0, 0, 40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            EXPECT_EQ(s.pixel(x, y)[3], inside ? 255 : 0) << x << "," << y;
        }

    // Swapped corners give the same box; a box outside the buffer draws nothing.
    s.canvas.clipBox(20, 20, 10, 10);
    EXPECT_EQ(s.canvas.pixelClipBox().x1, 10);
    EXPECT_EQ(s.canvas.pixelClipBox().x2, 20);
    s.fill(0, 0, 0, 0);
    s.canvas.clipBox(100, 100, 200, 200);
    s.canvas.rectangle(0, 0, 300, 300);
    EXPECT_TRUE(s.allEqual(0, 0, 0, 0));
    // A left edge greater than the right one is how an empty box shows itself.
    EXPECT_GT(s.canvas.pixelClipBox().x1, s.canvas.pixelClipBox().x2);

    // Geometry reaching the right column is cut there but may still touch column int(x2).
    s.canvas.clipBox(0, 0, 10.5, 40);
    s.canvas.rectangle(0, 0, 40, 40);
    // The cut at 10.5 leaves half of column 10 covered, which gives alpha 128; column 11 gets
    // nothing.
    EXPECT_EQ(s.pixel(10, 5)[3], 128);
    EXPECT_EQ(s.pixel(11, 5)[3], 0);
}

// Clearing must ignore both the clip box and the blend mode. The master alpha still applies, but
// to alpha alone: 255 becomes 127 and the colour bytes are stored unscaled.
TEST(CanvasState, ClearAllOverwritesEveryPixelWithTheColourAsGiven)
{
    Surface s(5, 3);
    s.canvas.clipBox(1, 1, 2, 2);
    s.canvas.blendMode(QuarnAGG::BlendMultiply);
    s.canvas.clearAll(10, 20, 30, 255);
    // allEqual() takes blue first, so the red, green, blue arguments appear here in reverse.
    EXPECT_TRUE(s.allEqual(30, 20, 10, 255));
    s.canvas.masterAlpha(0.5);
    s.canvas.clearAll(10, 20, 30, 255);
    EXPECT_TRUE(s.allEqual(30, 20, 10, 127));

    // A canvas attached to a null buffer of no size has to accept drawing calls and do nothing.
    QuarnAGG empty;
    empty.attach(nullptr, 0, 0, 0);
    empty.clearAll(1, 2, 3, 4);
    empty.rectangle(0, 0, 10, 10);
}

// The master alpha is multiplied in when a colour is set, not when it is used. Raising it
// afterwards leaves the stored 127 as it was, and the next colour set keeps its full alpha of 200.
TEST(CanvasState, ColoursTakeTheMasterAlphaWhenSet)
{
    Surface s(2, 2);
    s.canvas.masterAlpha(0.5);
    s.canvas.fillColor(255, 0, 0, 255);
    EXPECT_EQ(s.canvas.fillColor().a, 127);
    s.canvas.masterAlpha(1.0);
    EXPECT_EQ(s.canvas.fillColor().a, 127);
    s.canvas.lineColor(QuarnAGG::Color(1, 2, 3, 200));
    EXPECT_EQ(s.canvas.lineColor().a, 200);
    // 263 is 0x107, so keeping the low 8 bits leaves 7 instead of clamping to 255.
    s.canvas.fillColor(256 + 7, 0, 0, 255);
    EXPECT_EQ(s.canvas.fillColor().r, 7) << "low 8 bits";
    s.canvas.noFill();
    s.canvas.noLine();
    EXPECT_EQ(s.canvas.fillColor().a, 0);
    EXPECT_EQ(s.canvas.lineColor().a, 0);
}

TEST(CanvasState, AlignPointAndLengths)
{
    QuarnAGG c;
    struct
    {
        double x, y, ex, ey;
    } cases[] = {{3.2, 7.9, 3.5, 7.5}, {-0.2, 0.0, -0.5, 0.5}, {5.0, 5.0, 5.5, 5.5}};
    // Each coordinate moves to the centre of its pixel, the floor plus 0.5. For -0.2 the floor is
    // -1, which gives -0.5.
    for (auto k : cases)
    {
        double x = k.x, y = k.y;
        c.alignPoint(x, y);
        EXPECT_DOUBLE_EQ(x, k.ex);
        EXPECT_DOUBLE_EQ(y, k.ey);
    }
    // The conversion carries a factor slightly above 1, and the sign survives it. The tolerance is
    // tighter than that excess, so an exact 10.0 would fail.
    EXPECT_NEAR(c.worldToScreen(10.0), 10.000000266, 1e-9);
    EXPECT_NEAR(c.worldToScreen(-10.0), -10.000000266, 1e-9);
    EXPECT_NEAR(c.screenToWorld(10.0), 10.000000266, 1e-9);
}

// Each mode's operator against its formula on one premultiplied pixel pair.
TEST(CanvasState, BlendModesFollowTheCanvasOperatorTable)
{
    struct Case
    {
        QuarnAGG::BlendMode mode;
        uint8_t expected[4]; // b, g, r, a
    } cases[] = {
        {QuarnAGG::BlendClear, {0, 0, 0, 0}},
        {QuarnAGG::BlendSrc, {0, 0, 200, 255}},
        {QuarnAGG::BlendDst, {100, 100, 100, 255}},
        {QuarnAGG::BlendAdd, {100, 100, 255, 255}},
        {QuarnAGG::BlendSub, {100, 100, 0, 255}}, // minus: 100 - 200 clamps at 0
        {QuarnAGG::BlendMultiply, {0, 0, 78, 255}},
        {QuarnAGG::BlendScreen, {100, 100, 222, 255}},
        {QuarnAGG::BlendDarken, {0, 0, 100, 255}},
        {QuarnAGG::BlendLighten, {100, 100, 200, 255}},
        {QuarnAGG::BlendDifference, {100, 100, 100, 255}},
        {QuarnAGG::BlendInvert, {155, 155, 155, 255}},
        {QuarnAGG::BlendInvertRgb, {0, 0, 122, 255}},
    };
    // The source is opaque (200, 0, 0) over opaque grey 100, so premultiplied and plain values
    // coincide. For red, multiply gives 200 * 100 / 255 = 78, screen 200 + 100 - 78 = 222, and
    // inverted RGB 200 * 155 / 255, about 122.
    for (const Case& k : cases)
    {
        // A new surface for each mode keeps one result from becoming the backdrop of the next.
        Surface s(4, 4);
        s.fill(100, 100, 100, 255);
        s.canvas.blendMode(k.mode);
        s.canvas.noLine();
        s.canvas.fillColor(200, 0, 0, 255);
        s.canvas.rectangle(0, 0, 4, 4);
        const uint8_t* p = s.pixel(1, 1);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p[c], k.expected[c], 1) << "mode " << k.mode << " channel " << c;
    }
}

TEST(CanvasState, ContrastStretchesAboutHalfAlpha)
{
    Surface s(2, 2);
    s.fill(200, 100, 50, 255);
    s.canvas.blendMode(QuarnAGG::BlendContrast);
    s.canvas.noLine();
    s.canvas.fillColor(255, 255, 255, 255); // doubles the distance from 127
    s.canvas.rectangle(0, 0, 2, 2);
    const uint8_t* p = s.pixel(0, 0);
    // Doubling the distance from 127 sends 200 to 273, clamped to 255, 100 to about 73, and 50 to
    // -27, clamped to 0.
    EXPECT_NEAR(p[0], 255, 1);
    EXPECT_NEAR(p[1], 72, 2);
    EXPECT_NEAR(p[2], 0, 1);
}

TEST(CanvasState, BlendModesOutsideTheTableAreRefused)
{
    QuarnAGG c;
    c.blendMode(QuarnAGG::BlendAdd);
    c.blendMode(29);
    c.blendMode(-1);
    // A refused value leaves the earlier mode in force; it does not fall back to a default.
    EXPECT_EQ(c.blendMode(), QuarnAGG::BlendAdd);
    c.blendMode(QuarnAGG::BlendAlpha);
    EXPECT_EQ(c.blendMode(), QuarnAGG::BlendAlpha);
}

TEST(CanvasState, NonFiniteGeometryIsSafe)
{
    Surface s(20, 20);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // This clip box stays in force for the rest of the test, so the later calls also run against
    // its NaN and infinite edges.
    s.canvas.clipBox(nan, -inf, inf, 1e300);
    s.canvas.rectangle(nan, 0, 10, inf);
    s.canvas.lineWidth(nan);
    s.canvas.line(0, 0, 1e300, -1e300);
    s.canvas.lineWidth(1e300);
    s.canvas.line(0, 0, 5, 5);
    s.canvas.ellipse(nan, nan, 5, 5);
    s.canvas.fillLinearGradient(nan, 0, inf, 0, QuarnAGG::Color(0, 0, 0, 255),
                                QuarnAGG::Color(255, 0, 0, 255));
    // Finite geometry filled with the non-finite gradient, so the gradient's own arithmetic runs
    // as well.
    s.canvas.rectangle(0, 0, 20, 20);
    s.canvas.arc(10, 10, 5, 5, 0, nan);
    // No pixel is compared: the test passes when all the calls above return.
    SUCCEED();
}
