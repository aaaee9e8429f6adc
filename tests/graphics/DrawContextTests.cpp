// The draw context: surfaces, offset and clip, styles, text placement, draw modes, bitmaps drawn
// through it, and the blit to the headless sink.

#include "graphics/context/CDrawContext.h"
#include "graphics/context/IDrawFrame.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"
#include "platform/ui/HeadlessSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Pavo;

namespace
{

// A frame stand-in: its own bitmap and renderer, as the toolkit's frame holds them.
class TestFrame : public IDrawFrame
{
public:
    TestFrame(int w, int h) : size(0, 0, w, h)
    {
        bitmap.setSize(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        renderer.attach(bitmap.getPixelPtr(), bitmap.getWidth(), bitmap.getHeight(),
                        static_cast<int32_t>(bitmap.getBytesPerRow()));
    }
    CRect getDrawFrameSize() const override { return size; }
    QuarnAGG* getDrawFrameRenderer() override { return &renderer; }
    IOSBitmap* getDrawFrameBitmap() override { return &bitmap; }

    const uint8_t* pixel(int x, int y) { return bitmap.getPixelPtr() + y * bitmap.getBytesPerRow() + x * 4; }
    // Any byte counts: LCD text writes colour channels and may leave alpha as it was.
    bool inked(int x, int y)
    {
        const uint8_t* p = pixel(x, y);
        return (p[0] | p[1] | p[2] | p[3]) != 0;
    }
    // Columns and rows that received any ink.
    bool anyInk(int x1, int y1, int x2, int y2)
    {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                if (inked(x, y)) return true;
        return false;
    }
    int rightmostInk(int y1, int y2)
    {
        for (int x = static_cast<int>(size.right) - 1; x >= 0; --x)
            if (anyInk(x, y1, x + 1, y2)) return x;
        return -1;
    }
    int leftmostInk(int y1, int y2)
    {
        for (int x = 0; x < static_cast<int>(size.right); ++x)
            if (anyInk(x, y1, x + 1, y2)) return x;
        return -1;
    }
    int topInk()
    {
        for (int y = 0; y < static_cast<int>(size.bottom); ++y)
            if (anyInk(0, y, static_cast<int>(size.right), y + 1)) return y;
        return -1;
    }
    int bottomInk()
    {
        for (int y = static_cast<int>(size.bottom) - 1; y >= 0; --y)
            if (anyInk(0, y, static_cast<int>(size.right), y + 1)) return y;
        return -1;
    }
    void clear() { std::memset(bitmap.getPixelPtr(), 0, bitmap.getByteSize()); }

    CRect size;
    CMACBitmap bitmap;
    QuarnAGG renderer;
};

void expectRect(const CRect& r, double l, double t, double rr, double b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

} // namespace

TEST(CDrawContext, FramelessContextOwnsAThousandSquareSurface)
{
    CDrawContext ctx(nullptr, nullptr, nullptr);
    EXPECT_TRUE(ctx.ownsSurface());
    ASSERT_NE(ctx.getBitmap(), nullptr);
    ASSERT_NE(ctx.getRenderer(), nullptr);
    EXPECT_EQ(ctx.getBitmap()->getWidth(), 1000u);
    EXPECT_EQ(ctx.getBitmap()->getHeight(), 1000u);
    EXPECT_EQ(ctx.getRenderer()->width(), 1000u);
    expectRect(ctx.getClipRect(), 0, 0, 1000, 1000);
    EXPECT_EQ(ctx.getFrameColor(), kWhiteCColor);
    EXPECT_EQ(ctx.getFillColor(), kBlackCColor);
    EXPECT_EQ(ctx.getFontColor(), kWhiteCColor);
    EXPECT_EQ(ctx.getLineWidth(), 1.0);
    EXPECT_EQ(ctx.getDrawMode(), 0);
    EXPECT_EQ(ctx.getFont(), kNormalFont);
    EXPECT_EQ(ctx.getRenderer()->blendMode(), QuarnAGG::BlendAlpha);
    EXPECT_EQ(ctx.getRenderer()->fontHeight(), kNormalFont->getSize());

    // Swapping the renderer releases the owned surface.
    QuarnAGG other;
    ctx.setAGGRenderer(&other);
    EXPECT_FALSE(ctx.ownsSurface());
    EXPECT_EQ(ctx.getBitmap(), nullptr);
    EXPECT_EQ(ctx.getRenderer(), &other);
    ctx.setAGGRenderer(nullptr);
    ctx.drawRect(CRect(0, 0, 5, 5), kDrawFilled); // no renderer: nothing, no failure
    ctx.drawString("x", CRect(0, 0, 5, 5));
    EXPECT_EQ(ctx.getStringWidth("x"), 0.0);
}

TEST(CDrawContext, OffsetReachesEveryCoordinateAndTheClip)
{
    TestFrame frame(200, 100);
    auto* ctx = new CDrawContext(&frame, nullptr, nullptr);
    EXPECT_FALSE(ctx->ownsSurface());
    EXPECT_EQ(ctx->getRenderer(), &frame.renderer);
    expectRect(ctx->getClipRect(), 0, 0, 200, 100);
    ctx->setOffset(CPoint(10, 20));
    ctx->setFillColor(kRedCColor);
    ctx->resetClipRect();
    ctx->drawRect(CRect(0, 0, 5, 5), kDrawFilled);
    EXPECT_TRUE(frame.inked(10, 20));
    EXPECT_TRUE(frame.inked(14, 24));
    EXPECT_FALSE(frame.inked(15, 22));
    EXPECT_FALSE(frame.inked(12, 25));
    EXPECT_FALSE(frame.inked(9, 22));
    EXPECT_EQ(frame.pixel(12, 22)[2], 255);

    ctx->setClipRect(CRect(0, 0, 5, 5));
    expectRect(ctx->getClipRect(), 10, 20, 15, 25);
    expectRect(ctx->getLocalClipRect(), 0, 0, 5, 5);
    ctx->resetClipRect();
    expectRect(ctx->getClipRect(), 10, 20, 210, 120);

    // The pen carries the offset.
    ctx->moveTo(CPoint(1, 1));
    EXPECT_EQ(ctx->getPen(), CPoint(11, 21));
    ctx->lineTo(CPoint(50, 1));
    EXPECT_EQ(ctx->getPen(), CPoint(60, 21));
    ctx->forget(); // borrowed surface stays with the frame
    EXPECT_NE(frame.bitmap.getPixelPtr(), nullptr);
}

TEST(CDrawContext, StylesChooseTheRendererColours)
{
    TestFrame frame(60, 60);
    CDrawContext ctx(&frame, nullptr, nullptr);
    ctx.setFrameColor(kGreenCColor);
    ctx.setFillColor(kBlueCColor);
    QuarnAGG& r = frame.renderer;
    ctx.drawRect(CRect(10, 10, 50, 50), kDrawStroked);
    EXPECT_EQ(r.fillColor().a, 0);
    EXPECT_EQ(r.lineColor().g, 255);
    EXPECT_FALSE(frame.inked(30, 30)); // outline only
    EXPECT_TRUE(frame.inked(10, 30));
    frame.clear();
    ctx.drawRect(CRect(10, 10, 50, 50), kDrawFilled);
    EXPECT_EQ(r.lineColor().a, 0);
    EXPECT_EQ(r.fillColor().b, 255);
    EXPECT_TRUE(frame.inked(30, 30));
    ctx.drawEllipse(CRect(10, 10, 50, 50), kDrawFilledAndStroked);
    EXPECT_EQ(r.lineColor().g, 255);
    EXPECT_EQ(r.fillColor().b, 255);
    ctx.setFillColor(kRedCColor);
    r.noLine();
    ctx.drawRect(CRect(0, 0, 1, 1), 7); // an unknown style keeps the renderer's colours
    EXPECT_EQ(r.fillColor().r, 255);
    EXPECT_EQ(r.lineColor().a, 0);

    // drawPolygon draws with whatever the renderer holds.
    frame.clear();
    const CPoint triangle[] = {{5, 5}, {55, 5}, {30, 55}};
    ctx.drawPolygon(triangle, 0, kDrawFilled);
    EXPECT_FALSE(frame.anyInk(0, 0, 60, 60));
    ctx.drawPolygon(triangle, 3, kDrawFilled, true);
    EXPECT_TRUE(frame.inked(30, 20));
    EXPECT_EQ(frame.pixel(30, 20)[2], 255); // the red fill the renderer holds
    EXPECT_EQ(frame.pixel(30, 20)[0], 0);
    EXPECT_EQ(r.path().total_vertices(), 0u);
}

// The arc's angles reach the renderer in radians: the context's drawing equals the renderer's own.
TEST(CDrawContext, ArcAnglesAreConvertedToRadians)
{
    TestFrame a(80, 80), b(80, 80);
    CDrawContext ctx(&a, nullptr, nullptr);
    ctx.setFrameColor(kWhiteCColor);
    ctx.setLineWidth(3);
    ctx.drawArc(CRect(10, 10, 70, 50), 0, 90, kDrawStroked);
    b.renderer.lineWidth(3);
    b.renderer.noFill();
    b.renderer.lineColor(255, 255, 255, 255);
    b.renderer.arc(40, 30, 30, 20, 0, M_PI / 2);
    EXPECT_EQ(std::memcmp(a.bitmap.getPixelPtr(), b.bitmap.getPixelPtr(), a.bitmap.getByteSize()), 0);
    EXPECT_TRUE(a.anyInk(40, 30, 80, 80)); // clockwise on screen from +x: below and right
    EXPECT_FALSE(a.anyInk(0, 0, 80, 28));
}

TEST(CDrawContext, DrawModeAndMasterAlpha)
{
    TestFrame frame(10, 10);
    CDrawContext ctx(&frame, nullptr, nullptr);
    ctx.setDrawMode(kAdditiveMode);
    EXPECT_EQ(frame.renderer.blendMode(), QuarnAGG::BlendAdd);
    ctx.setDrawMode(kAntialias);
    EXPECT_EQ(frame.renderer.blendMode(), QuarnAGG::BlendAlpha);
    EXPECT_EQ(ctx.getDrawMode(), 3);
    ctx.setMasterAlpha_32f(0.5f);
    EXPECT_EQ(frame.renderer.masterAlpha(), 0.5);
    ctx.setFillColor(CColor(255, 0, 0, 255));
    EXPECT_EQ(frame.renderer.fillColor().a, 127);
    ctx.setMasterAlpha_32f(1.0f);
    ctx.clear(CColor(10, 20, 30, 40));
    EXPECT_EQ(frame.pixel(9, 9)[0], 30);
    EXPECT_EQ(frame.pixel(9, 9)[3], 40);
    ctx.clear();
    EXPECT_FALSE(frame.anyInk(0, 0, 10, 10));
}

TEST(CDrawContext, DrawStringPlacesAndClips)
{
    TestFrame frame(300, 60);
    CDrawContext ctx(&frame, nullptr, nullptr);
    ctx.setFont(kNormalFont, 16.0);
    ctx.setFillColor(kWhiteCColor);
    ctx.setFontColor(kYellowCColor);
    const double width = ctx.getStringWidth("Gain12dB");
    EXPECT_GT(width, 40.0);
    EXPECT_LT(width, 120.0);
    EXPECT_EQ(ctx.getStringWidth(nullptr), 0.0);

    // Right alignment anchors the right end at rect.right.
    ctx.drawString("Gain12dB", CRect(0, 0, 250, 40), true, kRightText);
    const int right = frame.rightmostInk(0, 60);
    EXPECT_NEAR(right, 250, 2.5);
    EXPECT_NEAR(frame.leftmostInk(0, 60), 250 - width, 2.5);
    EXPECT_EQ(frame.renderer.fillColor().b, 255); // colours restored after drawing in the font colour
    EXPECT_EQ(frame.renderer.lineColor().b, 255);
    EXPECT_LT(frame.bottomInk(), 39);

    // Centred and left.
    frame.clear();
    ctx.drawString("Gain12dB", CRect(100, 0, 200, 40), false, kCenterText);
    EXPECT_NEAR(frame.leftmostInk(0, 60), 150 - width / 2, 2.5);
    frame.clear();
    ctx.drawString("Gain12dB", CRect(20, 0, 200, 40), false, kLeftText);
    EXPECT_NEAR(frame.leftmostInk(0, 60), 20, 2.5);

    // A rect outside the clip draws nothing and leaves the clip as it was.
    frame.clear();
    ctx.setClipRect(CRect(0, 0, 100, 60));
    ctx.drawString("Gain", CRect(150, 0, 300, 40));
    EXPECT_FALSE(frame.anyInk(0, 0, 300, 60));
    expectRect(ctx.getClipRect(), 0, 0, 100, 60);
    // A rect partly outside is cut at the clip.
    ctx.drawString("Gain12dB-Gain12dB", CRect(0, 0, 300, 40), false, kLeftText);
    EXPECT_TRUE(frame.anyInk(0, 0, 100, 60));
    EXPECT_FALSE(frame.anyInk(101, 0, 300, 60));
    ctx.drawString(nullptr, CRect(0, 0, 100, 40));
}

TEST(CDrawContext, MultilineCentresWhatFitsAndStartsAtTheTopOtherwise)
{
    TestFrame frame(100, 200);
    CDrawContext ctx(&frame, nullptr, nullptr);
    ctx.setFont(kNormalFont, 20.0);
    ctx.setFillColor(kWhiteCColor);
    const int h = static_cast<int>(frame.renderer.fontHeight());
    ASSERT_EQ(h, 20);

    // 2.5 lines high: "a" and "b" from the top, no third line.
    ctx.drawStringMultiline("a\nb\nc", CRect(0, 10, 100, 10 + 2.5 * h));
    EXPECT_TRUE(frame.anyInk(0, 10, 100, 10 + h));
    EXPECT_TRUE(frame.anyInk(0, 10 + h, 100, 10 + 2 * h));
    EXPECT_FALSE(frame.anyInk(0, 10 + 2 * h, 100, 200));

    // 5 lines high: all three, centred vertically.
    frame.clear();
    ctx.drawStringMultiline("a\nb\nc", CRect(0, 0, 100, 5 * h));
    const int top = frame.topInk(), bottom = frame.bottomInk();
    ASSERT_GE(top, 0);
    EXPECT_NEAR((top + bottom) / 2.0, 5 * h / 2.0, 3.0);
    EXPECT_GT(bottom - top, 2 * h);

    // A font under one pixel high draws nothing (and does not divide by zero).
    frame.clear();
    ctx.setFont(kNormalFont, 0.5);
    ctx.drawStringMultiline("a\nb", CRect(0, 0, 100, 100));
    EXPECT_FALSE(frame.anyInk(0, 0, 100, 200));
    ctx.setFont(kNormalFont, 12.0);
}

// Bitmaps drawn through a context: the source part of the destination's size, clipped, never past it.
TEST(CDrawContext, BitmapsDrawTheirSourcePartIntoTheDestination)
{
    CBitmap strip;
    strip.setSize(20, 60);
    const QuarnAGG::Image& img = strip.getImage();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 20; ++x)
        {
            uint8_t* p = img.pixels + y * img.stride + x * 4;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
            p[3] = 255;
        }
    TestFrame frame(100, 100);
    CDrawContext ctx(&frame, nullptr, nullptr);
    ctx.setOffset(CPoint(5, 5));
    ctx.resetClipRect();
    strip.draw(&ctx, CRect(10, 10, 30, 20), CPoint(0, 40));
    EXPECT_EQ(frame.pixel(15, 15)[1], 40);
    EXPECT_EQ(frame.pixel(15, 15)[0], 0);
    EXPECT_EQ(frame.pixel(34, 24)[1], 49);
    EXPECT_EQ(frame.pixel(34, 24)[0], 19);
    EXPECT_FALSE(frame.inked(35, 20));
    EXPECT_FALSE(frame.inked(20, 25));
    expectRect(ctx.getClipRect(), 5, 5, 105, 105); // restored

    // With a constant alpha: the same rectangle, nothing past it (no extra row or column).
    frame.clear();
    strip.drawAlphaBlend(&ctx, CRect(10, 10, 30, 20), CPoint(0, 40), 128);
    EXPECT_TRUE(frame.inked(15, 15));
    EXPECT_NEAR(frame.pixel(15, 15)[2], 100, 1);
    EXPECT_TRUE(frame.inked(34, 24));
    EXPECT_FALSE(frame.inked(35, 24));
    EXPECT_FALSE(frame.inked(34, 25));

    // A clip one pixel wide draws nothing.
    frame.clear();
    ctx.setClipRect(CRect(12, 0, 13, 100));
    strip.draw(&ctx, CRect(10, 10, 30, 20));
    strip.drawAlphaBlend(&ctx, CRect(10, 10, 30, 20), CPoint(), 255);
    EXPECT_FALSE(frame.anyInk(0, 0, 100, 100));

    // Scaled: the renderer keeps the bilinear filter, the blend colour and mode 2.
    ctx.resetClipRect();
    strip.drawScaled(&ctx, CRect(0, 0, 20, 60), CRect(0, 0, 40, 90));
    EXPECT_EQ(frame.renderer.imageFilter(), QuarnAGG::Bilinear);
    EXPECT_EQ(frame.renderer.imageBlendMode(), QuarnAGG::BlendDst);
    EXPECT_EQ(frame.renderer.imageBlendColor().r, 255);
    EXPECT_EQ(frame.renderer.imageBlendColor().a, 255);
    EXPECT_TRUE(frame.inked(5 + 20, 5 + 45));
    expectRect(ctx.getClipRect(), 5, 5, 105, 105);
}

TEST(CDrawContext, BlitHandsTheBitmapToTheSink)
{
    TestFrame frame(40, 30);
    PlatformUI::HeadlessSink stored(40, 30), given(40, 30);
    CDrawContext ctx(&frame, &stored, nullptr);
    ctx.setFillColor(kGreenCColor);
    ctx.drawRect(CRect(0, 0, 40, 30), kDrawFilled);
    ctx.blit();
    ASSERT_EQ(stored.frameCount(), 1u);
    EXPECT_EQ(stored.lastFrame()->pixel(20, 15)[1], 255);
    ctx.blit(&given);
    EXPECT_EQ(given.frameCount(), 1u);
    EXPECT_EQ(stored.frameCount(), 1u);
}
