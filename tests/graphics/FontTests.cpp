// Font descriptors: the faces of the fonts store, style selection, the shared size.

#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/resources/Resources.h"
#include "tools/respack/ResourcePacker.h"

#include "tests/graphics/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Pavo;

namespace
{

// The check is EXPECT and not ASSERT because ASSERT only works in functions that return void.
// After a packing error the test counts as failed, but the caller still gets whatever is in blob.
std::vector<uint8_t> packed(std::vector<ResPack::Entry> entries)
{
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(ResPack::packBlob(std::move(entries), ResPack::Packing::Automatic, blob, error)) << error;
    return blob;
}

} // namespace

TEST(CFontDesc, GlobalFontsAreTheTwoFacesOfTheFontsStore)
{
    const std::vector<uint8_t> regular =
        GraphicsTest::readFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    ASSERT_FALSE(regular.empty());
    EXPECT_EQ(kNormalFont, &gNormalFont);
    EXPECT_EQ(gNormalFont.getCacheType(), 2);
    EXPECT_EQ(gNormalFont_NoLCD.getCacheType(), 1);
    EXPECT_EQ(GetNumberOfResources(), -1); // the load-time initialiser closed the store again

    for (CFontDesc* font : {&gNormalFont, &gNormalFont_NoLCD})
    {
        // The style lives in the global descriptor, so it is saved here and put back at the end of
        // the round.
        const long savedStyle = font->getStyle();
        const char* data = nullptr;
        long length = 0;
        // Styles 0 and 2 both give the regular face; of the styles tried here only 1 gives the
        // bold one.
        for (long style : {0L, 2L})
        {
            font->setStyle(style);
            font->getFont(data, length);
            // The lengths must agree first, because memcmp reads regular.size() bytes from the
            // font's data.
            ASSERT_EQ(static_cast<size_t>(length), regular.size());
            EXPECT_EQ(std::memcmp(data, regular.data(), regular.size()), 0);
            EXPECT_STREQ(font->getName(), "arial.ttf");
        }
        font->setStyle(1);
        font->getFont(data, length);
        EXPECT_STREQ(font->getName(), "arialbd.ttf");
        // Comparing addresses instead of bytes shows that getFont() hands out the face's own block
        // and that bold and regular are two separate blocks.
        EXPECT_EQ(data, font->boldFace().data);
        EXPECT_NE(data, font->regularFace().data);
        EXPECT_FALSE(font->boldFace().shares);
        font->setStyle(savedStyle);
    }
}

// Without a bold entry the bold style uses the regular block, which is freed once (the sanitizer build
// reports a double free or a leak).
TEST(CFontDesc, MissingBoldFaceSharesTheRegularOne)
{
    const std::vector<uint8_t> blob = packed({{"arial.ttf", std::vector<uint8_t>(300, 3)}});
    auto* font = new CFontDesc(1, 12.0);
    font->loadFaces(blob.data(), blob.size());
    EXPECT_EQ(GetNumberOfResources(), -1);
    font->setStyle(1);
    const char* data = nullptr;
    long length = 0;
    font->getFont(data, length);
    EXPECT_EQ(length, 300);
    EXPECT_EQ(data, font->regularFace().data);
    EXPECT_STREQ(font->getName(), "arial.ttf");
    EXPECT_TRUE(font->boldFace().shares);
    font->forget();

    // Neither face: no data, and a context then loads no face.
    const std::vector<uint8_t> none = packed({{"other.ttf", {1}}});
    CFontDesc empty(2, 12.0);
    empty.loadFaces(none.data(), none.size());
    empty.getFont(data, length);
    // data and length were last set from the 300-byte face above, so these two checks also show
    // that getFont() resets both outputs when there is no face.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    CDrawContext ctx(nullptr, nullptr, nullptr);
    ctx.setFont(&empty, 20.0);
    EXPECT_EQ(ctx.getFontSize(), 20.0);
}

TEST(CFontDesc, SizeIsSharedStateOfTheDescriptor)
{
    const double saved = kNormalFont->getSize();
    kNormalFont->setStyle(1);
    {
        // The scope ends view before next is made, so the 18.0 that next reports can only have
        // been kept by the descriptor.
        CDrawContext view(nullptr, nullptr, nullptr);
        EXPECT_EQ(kNormalFont->getStyle(), 0); // a new context resets the style
        view.setFont(kNormalFont, 18.0);
    }
    CDrawContext next(nullptr, nullptr, nullptr);
    EXPECT_EQ(next.getFontSize(), 18.0);
    // A size of 0 keeps the current size, here 18.0.
    next.setFont(kNormalFont, 0.0);
    EXPECT_EQ(next.getFontSize(), 18.0);
    next.setFont(kNormalFont, 14.0, 1);
    EXPECT_EQ(kNormalFont->getSize(), 14.0);
    EXPECT_EQ(kNormalFont->getStyle(), 1);
    // A null font leaves the font set before in place.
    next.setFont(nullptr, 30.0);
    EXPECT_EQ(next.getFont(), kNormalFont);
    // kNormalFont points at a global, so the size and style are put back for the tests that run
    // after this one.
    kNormalFont->setSize(saved);
    kNormalFont->setStyle(0);
}
