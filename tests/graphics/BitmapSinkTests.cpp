// The offscreen bitmap and the headless sink that stands in for the window.

#include "graphics/bitmap/CMACBitmap.h"
#include "graphics/png/CBitmap.h"
#include "platform/ui/HeadlessSink.h"
#include "platform/ui/PngWriter.h"

#include "tests/graphics/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Pavo;

namespace
{

bool allZero(const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

// Fills pixel (x, y) with blue = x, green = y, red = 7, alpha = 255.
void paintPattern(CMACBitmap& b)
{
    for (uint32_t y = 0; y < b.getHeight(); ++y)
        for (uint32_t x = 0; x < b.getWidth(); ++x)
        {
            // Rows are found through the bytes per row, not width * 4, so the pattern holds for
            // any row stride.
            uint8_t* p = b.getPixelPtr() + y * b.getBytesPerRow() + x * 4;
            // The casts wrap at 256. The bitmaps painted here are at most 100 by 50, so blue and
            // green identify each pixel's column and row.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 7;
            p[3] = 255;
        }
}

} // namespace

TEST(CMACBitmap, SizesAreAtLeastOnePixelAndCleared)
{
    CMACBitmap b;
    EXPECT_EQ(b.getPixelPtr(), nullptr);
    EXPECT_EQ(b.getByteSize(), 0u);
    EXPECT_EQ(b.getBitsPerPixel(), 32u);

    // Zero is raised to one in both directions: 1 * 1 * 4 = 4 bytes.
    EXPECT_TRUE(b.setSize(0, 0));
    EXPECT_EQ(b.getWidth(), 1u);
    EXPECT_EQ(b.getHeight(), 1u);
    EXPECT_EQ(b.getByteSize(), 4u);
    ASSERT_NE(b.getPixelPtr(), nullptr);
    EXPECT_TRUE(allZero(b.getPixelPtr(), 4));

    // Dirties the old pixel so that the zeros checked after the resize have to come from setSize.
    std::memset(b.getPixelPtr(), 0xff, 4);
    EXPECT_TRUE(b.setSize(700, 500));
    // 700 * 4 = 2800 bytes a row, times 500 rows = 1400000.
    EXPECT_EQ(b.getBytesPerRow(), 2800u);
    EXPECT_EQ(b.getByteSize(), 1400000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.getPixelPtr()) % 16, 0u);
    EXPECT_TRUE(allZero(b.getPixelPtr(), b.getByteSize()));
}

TEST(CMACBitmap, TooLargeForThirtyTwoBitsHasNoPixelsButReportsTrue)
{
    CMACBitmap b;
    // 70000 * 4 * 70000 is 19.6 billion bytes, past the 4.29 billion that 32 bits can count. The
    // result is true all the same, so a caller has to check getPixelPtr to learn whether there are
    // pixels.
    EXPECT_TRUE(b.setSize(70000, 70000));
    EXPECT_EQ(b.getPixelPtr(), nullptr);
    PlatformUI::HeadlessSink sink(4, 4);
    b.drawToContext(&sink, nullptr, nullptr);
    EXPECT_EQ(sink.frameCount(), 0u);
}

TEST(CMACBitmap, DrawToContextPlacesTheBitmapInTheWindow)
{
    CMACBitmap b;
    PlatformUI::HeadlessSink sink(200, 100);
    b.drawToContext(&sink, nullptr, nullptr); // before setSize: nothing, no failure
    b.drawToContext(nullptr, nullptr, nullptr);
    EXPECT_EQ(sink.frameCount(), 0u);

    b.setSize(100, 50);
    paintPattern(b);
    // The rect is 100 by 50 like the bitmap, so nothing is scaled: window pixel (47, 31) shows
    // bitmap pixel (37, 11). Right and bottom are exclusive, which puts the last pixel at (109,
    // 69).
    const CRect dest(10, 20, 110, 70);
    b.drawToContext(&sink, &dest, nullptr);
    ASSERT_EQ(sink.frameCount(), 1u);
    const PlatformUI::RecordedFrame* f = sink.lastFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->pixel(10, 20)[0], 0);
    EXPECT_EQ(f->pixel(10, 20)[1], 0);
    EXPECT_EQ(f->pixel(10 + 37, 20 + 11)[0], 37);
    EXPECT_EQ(f->pixel(10 + 37, 20 + 11)[1], 11);
    EXPECT_EQ(f->pixel(109, 69)[0], 99);
    EXPECT_EQ(f->pixel(109, 69)[1], 49);
    // Red is the channel to test for spill: it is 7 in every painted pixel, whereas blue and green
    // are 0 in the first column and row anyway.
    EXPECT_EQ(f->pixel(110, 69)[2], 0); // outside stays black
    EXPECT_EQ(f->pixel(9, 20)[2], 0);
    EXPECT_EQ(f->pixel(50, 40)[3], 255); // the window is opaque

    // Without a rect the whole bitmap lands at (0, 0); unflipped it arrives upside down.
    b.drawToContext(&sink, nullptr, nullptr);
    // Green holds the bitmap row, so 0 here means row 0 is on top. Unflipped, row 49 of the 50
    // arrives there instead.
    EXPECT_EQ(sink.lastFrame()->pixel(3, 0)[1], 0);
    b.setFlipped(false);
    b.drawToContext(&sink, nullptr, nullptr);
    EXPECT_EQ(sink.lastFrame()->pixel(3, 0)[1], 49);
    EXPECT_EQ(sink.frameCount(), 3u);
}

TEST(HeadlessSink, KeepsOnlyTheNewestFrames)
{
    // The third argument limits how many frames are kept.
    PlatformUI::HeadlessSink sink(2, 2, 2);
    uint8_t px[4] = {1, 2, 3, 4};
    PlatformUI::FrameImage img{px, 1, 1, 4};
    for (int i = 0; i < 5; ++i)
    {
        // The same buffer is overwritten for each frame, so finding 3 and 4 below also shows that
        // the sink holds copies, not pointers to it.
        px[0] = static_cast<uint8_t>(i);
        sink.present(img, 0, 0, 1, 1);
    }
    // frameCount counts every frame presented, not those still stored. Of 0 to 4 the last two
    // remain, the oldest in front.
    EXPECT_EQ(sink.frameCount(), 5u);
    ASSERT_EQ(sink.recordedFrames().size(), 2u);
    EXPECT_EQ(sink.recordedFrames().front().pixel(0, 0)[0], 3);
    EXPECT_EQ(sink.lastFrame()->pixel(0, 0)[0], 4);

    // A rectangle twice the image's size scales it up, pixel for pixel.
    PlatformUI::HeadlessSink big(4, 4);
    uint8_t two[8] = {10, 0, 0, 0, 20, 0, 0, 0};
    // Each source pixel covers 2 by 2: columns 0 and 1 show 10, columns 2 and 3 show 20, with no
    // blended values between. Row 2 lies below the rectangle and stays 0.
    big.present(PlatformUI::FrameImage{two, 2, 1, 8}, 0, 0, 4, 2);
    EXPECT_EQ(big.lastFrame()->pixel(1, 1)[0], 10);
    EXPECT_EQ(big.lastFrame()->pixel(2, 0)[0], 20);
    EXPECT_EQ(big.lastFrame()->pixel(3, 2)[0], 0);
}

// A frame written as PNG reads back with libpng (through CBitmap) as the same picture.
TEST(HeadlessSink, WritesFramesAsPng)
{
    CMACBitmap b;
    b.setSize(16, 9);
    paintPattern(b);
    PlatformUI::HeadlessSink sink(16, 9);
    // Nothing has been presented yet and the folder does not exist; the call reports failure.
    EXPECT_FALSE(sink.writeLastFramePNG("/nonexistent/x.png"));
    b.drawToContext(&sink, nullptr, nullptr);
    const std::string dir = GraphicsTest::makeTempDir("sink");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/frame.png";
    ASSERT_TRUE(sink.writeLastFramePNG(path.c_str()));
    // A missing folder is reported as failure, not created. 64 is the row stride, 16 * 4.
    EXPECT_FALSE(
        PlatformUI::writePNG((dir + "/no/such/folder.png").c_str(), b.getPixelPtr(), 16, 9, 64, true));

    CBitmap decoded(path.c_str(), true);
    ASSERT_EQ(decoded.getWidth(), 16.0);
    ASSERT_EQ(decoded.getHeight(), 9.0);
    const QuarnAGG::Image& img = decoded.getImage();
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const uint8_t* p = img.firstRow + y * img.stride + x * 4;
            // Opaque channels lose one step in the decoder's premultiplication by a shift.
            EXPECT_EQ(p[0], (x * 255) >> 8);
            // For example row 8 reads back as 8 * 255 >> 8 = 7 and the red 7 as 6, while 0 stays
            // 0. Alpha is not scaled and stays 255.
            EXPECT_EQ(p[1], (y * 255) >> 8);
            EXPECT_EQ(p[2], (7 * 255) >> 8);
            EXPECT_EQ(p[3], 255);
        }
}
