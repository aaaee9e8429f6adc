// PNG decoding: every colour type against PIL's reading of our own encoder's files, premultiplication,
// interlacing, and the faults that must leave an empty bitmap and false.

#include "graphics/png/CBitmap.h"
#include "graphics/resources/Resources.h"
#include "tools/respack/ResourcePacker.h"

#include "tests/graphics/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <zlib.h>

using namespace Pavo;
using GraphicsTest::fixturePath;
using GraphicsTest::readFile;

namespace
{

// Feeds the decoder from memory with all-or-nothing reads: a request is either served whole or
// refused without moving the position. Data that is cut off therefore reaches the decoder as a
// failed read, never as a partly filled buffer.
class MemoryStream : public IPavoPNGStream
{
public:
    explicit MemoryStream(std::vector<uint8_t> d) : data(std::move(d)) {}
    bool read(uint8_t* dest, size_t length) override
    {
        // position never exceeds data.size(), so the subtraction cannot wrap, while position +
        // length could overflow for a huge length. With empty data, the first request for even one
        // byte is refused.
        if (length > data.size() - position) return false;
        std::memcpy(dest, data.data() + position, length);
        position += length;
        return true;
    }

private:
    std::vector<uint8_t> data;
    size_t position = 0;
};

// The stored form of a straight RGBA pixel: premultiplied by a shift of 8, in memory order BGRA.
void expectedPixel(const uint8_t* rgba, uint8_t out[4])
{
    // With alpha 0 the formula below would also give four zeros; the branch just states the rule
    // that a clear pixel keeps no colour.
    const unsigned a = rgba[3];
    if (a == 0)
    {
        std::memset(out, 0, 4);
        return;
    }
    // The shift divides by 256, not 255, so full values lose one: 255 * 255 = 65025, and 65025 >>
    // 8 = 254. A colour of 200 at alpha 128 gives 25600 >> 8 = 100. Alpha itself is stored
    // unchanged.
    out[0] = static_cast<uint8_t>((rgba[2] * a) >> 8);
    out[1] = static_cast<uint8_t>((rgba[1] * a) >> 8);
    out[2] = static_cast<uint8_t>((rgba[0] * a) >> 8);
    out[3] = static_cast<uint8_t>(a);
}

// Defines an empty bitmap for the tests below: size 0, not loaded and no pixel memory, all at
// once.
void expectEmpty(const CBitmap& b)
{
    EXPECT_EQ(b.getWidth(), 0.0);
    EXPECT_EQ(b.getHeight(), 0.0);
    EXPECT_FALSE(b.isLoaded());
    EXPECT_EQ(b.getImage().pixels, nullptr);
    EXPECT_EQ(b.getImage().width, 0);
}

// PNG stores its integers with the most significant byte first, whatever the byte order of the
// machine.
void putBE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// A copy of a fixture with another size in its header (and the header's CRC made right again).
std::vector<uint8_t> withSize(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    // The 8-byte signature is followed by the header chunk's length at 8 and its type at 12, so
    // width is at 16 and height at 20. The CRC covers the type and 13 data bytes, 17 from offset
    // 12, and sits at 29. With a stale CRC the file would be refused for its checksum, and the
    // size check would not be reached.
    putBE32(&png[16], width);
    putBE32(&png[20], height);
    putBE32(&png[29], static_cast<uint32_t>(crc32(0, &png[12], 17)));
    return png;
}

} // namespace

TEST(PngDecode, EveryColourTypeMatchesPil)
{
    const char* names[] = {"rgba8",         "rgb8",     "rgb8_trns", "greya8", "grey4",      "palette8",
                           "palette8_trns", "palette2", "grey16",    "rgba16", "twin_plain", "twin_adam7"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const std::string png = fixturePath(std::string("png/") + name + ".png");
        const std::vector<uint8_t> rgba = readFile(fixturePath(std::string("png/") + name + ".rgba"));
        CBitmap b(png.c_str(), true);
        ASSERT_TRUE(b.isLoaded());
        const QuarnAGG::Image& img = b.getImage();
        // The loop below indexes rgba by the decoded size, so a wrong size has to stop the test
        // here.
        ASSERT_EQ(static_cast<size_t>(img.width * img.height * 4), rgba.size());
        EXPECT_EQ(b.getWidth(), img.width);
        // Rows follow each other without padding and the first row comes first in memory, which
        // lets the loop use one flat pixel index.
        EXPECT_EQ(img.stride, img.width * 4);
        EXPECT_EQ(img.firstRow, img.pixels);
        int mismatches = 0;
        for (int i = 0; i < img.width * img.height; ++i)
        {
            uint8_t want[4];
            expectedPixel(&rgba[i * 4], want);
            // Only the first three differing pixels of an image are printed; the counter moves
            // only on a mismatch.
            if (std::memcmp(want, img.pixels + i * 4, 4) != 0 && mismatches++ < 3)
                ADD_FAILURE() << "pixel " << i << " want " << int(want[0]) << "," << int(want[1]) << ","
                              << int(want[2]) << "," << int(want[3]) << " got " << int(img.pixels[i * 4])
                              << "," << int(img.pixels[i * 4 + 1]) << "," << int(img.pixels[i * 4 + 2]) << ","
                              << int(img.pixels[i * 4 + 3]);
        }
    }
}

TEST(PngDecode, DocumentedPixels)
{
    CBitmap b(fixturePath("png/rgba8.png").c_str(), true);
    const uint8_t* p = b.getImage().pixels;
    ASSERT_NE(p, nullptr);
    // White is 254 with an alpha of 255 because of the shift by 8. In half, 25 at alpha 128 comes
    // from a straight value of 50 or 51, since the shift halves and drops the remainder.
    const uint8_t white[4] = {254, 254, 254, 255}, half[4] = {25, 50, 100, 128}, clear[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(p, white, 4), 0);
    EXPECT_EQ(std::memcmp(p + 4, half, 4), 0);
    EXPECT_EQ(std::memcmp(p + 8, clear, 4), 0);

    // Palette entries red then blue: in memory blue, green, red, so red's 254 sits in byte 2.
    CBitmap pal(fixturePath("png/palette8.png").c_str(), true);
    const uint8_t* q = pal.getImage().pixels;
    ASSERT_NE(q, nullptr);
    const uint8_t red[4] = {0, 0, 254, 255}, blue[4] = {254, 0, 0, 255};
    EXPECT_EQ(std::memcmp(q, red, 4), 0);
    EXPECT_EQ(std::memcmp(q + 4, blue, 4), 0);

    // 16-bit grey: opaque, equal colour bytes.
    CBitmap grey(fixturePath("png/grey16.png").c_str(), true);
    const uint8_t* g = grey.getImage().pixels;
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < grey.getImage().width * grey.getImage().height; ++i, g += 4)
    {
        EXPECT_EQ(g[3], 255);
        EXPECT_EQ(g[0], g[1]);
        EXPECT_EQ(g[1], g[2]);
    }
}

TEST(PngDecode, InterlacedTwinDecodesToTheSamePixels)
{
    CBitmap plain(fixturePath("png/twin_plain.png").c_str(), true);
    CBitmap adam7(fixturePath("png/twin_adam7.png").c_str(), true);
    ASSERT_EQ(plain.getImage().width, 13);
    ASSERT_EQ(adam7.getImage().width, 13);
    ASSERT_EQ(adam7.getImage().height, 11);
    // 13 * 11 * 4 = 572 bytes, the whole picture. Neither side is a multiple of 8, so the Adam7
    // passes also have to cope with incomplete 8 x 8 blocks at the right and bottom edges.
    EXPECT_EQ(std::memcmp(plain.getImage().pixels, adam7.getImage().pixels, 13 * 11 * 4), 0);
}

// A short read, a libpng error or an impossible size: false and an empty bitmap, also when the bitmap
// held a picture before.
TEST(PngDecode, FaultsLeaveAnEmptyBitmapAndFalse)
{
    const std::vector<uint8_t> good = readFile(fixturePath("png/twin_plain.png"));
    // The edits below touch bytes 45 to 59 and one 20 bytes before the end, so the file must be
    // long enough for both.
    ASSERT_GT(good.size(), 100u);
    std::vector<uint8_t> badCrc = good;
    badCrc[good.size() - 20] ^= 0x40; // inside the IDAT data
    std::vector<uint8_t> badStream = good;
    // Signature and header chunk take 33 bytes, and the length and type of the next chunk 8 more.
    // Starting at 45 leaves those fields whole.
    for (size_t i = 45; i < 60; ++i)
        badStream[i] ^= 0x5a;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
    };
    // Cutting 12 bytes removes just the end chunk, so complete image data alone is not enough for
    // success. 65536 * 65536 * 4 is 2^34, which is 0 in 32 bits; 40000 * 40000 still fits 32 bits
    // as a pixel count, but needs 6.4 billion bytes.
    const Case cases[] = {
        {"empty input", {}},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"cut in the image data", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"cut before the end chunk", std::vector<uint8_t>(good.begin(), good.end() - 12)},
        {"damaged checksum", badCrc},
        {"damaged compressed data", badStream},
        {"not a PNG", std::vector<uint8_t>(200, 'x')},
        {"65536 x 65536 overflows width x height x 4", withSize(good, 65536, 65536)},
        {"40000 x 40000 is beyond the size bound", withSize(good, 40000, 40000)},
        {"zero width", withSize(good, 0, 11)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The bitmap starts with a good picture, so the case also shows that a failed load drops
        // the old pixels instead of keeping them.
        CBitmap b(fixturePath("png/rgba8.png").c_str(), true);
        ASSERT_TRUE(b.isLoaded());
        MemoryStream stream(c.data);
        EXPECT_FALSE(b.loadFromStream(&stream));
        expectEmpty(b);
        // An empty bitmap draws nothing and does not fail.
        CDrawContext ctx(nullptr, nullptr, nullptr);
        b.draw(&ctx, CRect(0, 0, 10, 10));
        b.drawScaled(&ctx, CRect(0, 0, 5, 5), CRect(0, 0, 10, 10));
    }
    CBitmap b;
    EXPECT_FALSE(b.loadFromStream(nullptr));
    MemoryStream ok(good);
    // The same bitmap loads after a refused null stream, so a failure does not stick to the
    // object.
    EXPECT_TRUE(b.loadFromStream(&ok));
    EXPECT_EQ(b.getWidth(), 13.0);
}

TEST(PngDecode, SourcesThatDoNotOpenLeaveAnEmptyBitmap)
{
    CBitmap missingFile("/nonexistent/none.png", true);
    expectEmpty(missingFile);
    CBitmap b;
    EXPECT_FALSE(b.loadFromPath("/nonexistent/none.png"));
    EXPECT_FALSE(b.loadFromResource(CResourceDescription{5, "x"}));

    // From the resource store: present, missing and empty entries.
    std::vector<ResPack::Entry> entries = {{"knob.png", readFile(fixturePath("png/rgb8.png"))},
                                           {"empty.png", {}}};
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(ResPack::packBlob(entries, ResPack::Packing::Automatic, blob, error));
    SetResourcePtr(blob.data(), blob.size());
    CBitmap* knob = getCBitmap("knob.png");
    EXPECT_EQ(knob->getWidth(), 7.0);
    // getCBitmap() returns a bitmap with one reference that belongs to the caller, who hands it
    // back with forget().
    EXPECT_EQ(knob->getNbReference(), 1);
    knob->forget();
    // Names are case-sensitive. A missing entry still gives a bitmap object, an empty one, which
    // must be released like any other.
    CBitmap* missing = getCBitmap("Knob.png");
    expectEmpty(*missing);
    missing->forget();
    CBitmap empty("empty.png");
    expectEmpty(empty);
    EXPECT_TRUE(b.loadFromNewResource("knob.png"));
    // This is a plain TEST without a TearDown, so the selected store, which is shared by the whole
    // program, is closed by hand.
    FreeResources();
}

extern const unsigned char kTestPngStore[];
// The array is declared without a bound, so sizeof cannot give its length and the size comes as a
// symbol of its own.
extern const unsigned long kTestPngStore_size;

// The fixture folder went through the build tool into a compiled blob; its images decode from it
// exactly as from the files.
TEST(PngDecode, ImagesFromACompiledStore)
{
    EXPECT_EQ(reinterpret_cast<uintptr_t>(kTestPngStore) % 16, 0u);
    SetResourcePtr(kTestPngStore, kTestPngStore_size);
    // The twelve images listed in EveryColourTypeMatchesPil, each with a .png and a .rgba file,
    // make 24. Adding a file to the fixture folder changes this number.
    EXPECT_EQ(GetNumberOfResources(), 24);
    for (const char* name : {"twin_adam7.png", "palette8_trns.png"})
    {
        CBitmap* fromStore = getCBitmap(name);
        CBitmap fromFile(fixturePath(std::string("png/") + name).c_str(), true);
        ASSERT_TRUE(fromStore->isLoaded()) << name;
        const QuarnAGG::Image& a = fromStore->getImage();
        const QuarnAGG::Image& b = fromFile.getImage();
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        EXPECT_EQ(std::memcmp(a.pixels, b.pixels, static_cast<size_t>(a.height) * a.stride), 0) << name;
        fromStore->forget();
    }
    FreeResources();
}

TEST(PngBitmap, SetSizeMakesAClearedSurface)
{
    CBitmap b;
    b.setSize(30, 20);
    EXPECT_TRUE(b.isLoaded());
    EXPECT_EQ(b.getWidth(), 30.0);
    ASSERT_NE(b.getImage().pixels, nullptr);
    EXPECT_EQ(b.getImage().stride, 120);
    CDrawContext* ctx = b.getDrawContext();
    // The context shares the bitmap's renderer and pixel memory, which is why the rectangle drawn
    // below can be read straight from getImage().
    ASSERT_EQ(ctx->getRenderer(), b.getRenderer());
    EXPECT_EQ(ctx->getBitmap(), b.getPixels());
    ctx->setFillColor(kRedCColor);
    ctx->drawRect(CRect(0, 0, 30, 20), kDrawFilled);
    // Pixel x = 10, y = 5: five rows of 30 * 4 = 120 bytes plus 40 gives byte 640.
    const uint8_t* p = b.getImage().pixels + 5 * 120 + 10 * 4;
    // Drawn opaque red is a full 255, whereas the decoder stores 254 for the same colour.
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[3], 255);
}
