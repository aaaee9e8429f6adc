// The text display base and the parameter display, drawn into the headless window.

#include "GuiTestSupport.h"

#include "graphics/fonts/CFontDesc.h"
#include "gui/text/CParamDisplay.h"
#include "widgets/display/Pavo_ParamDisplay.h"

#include <gtest/gtest.h>

using namespace GuiTest;
using Pavo::CParamDisplay;
using Pavo::Pavo_ParamDisplay;

namespace
{
// Pixels of the last frame inside r that are not the given background.
int inkInside(const PlatformUI::RecordedFrame& f, const CRect& r, uint8_t bgR, uint8_t bgG, uint8_t bgB)
{
    int n = 0;
    // The right and bottom edges are left out, and fractions are cut off: 50 to 90 covers 40
    // columns, 50 up to 89.
    for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y)
        for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x)
        {
            // The bytes lie in the order blue, green, red, so red is at index 2. A difference in
            // one channel is enough, which also counts the soft edges of letters.
            const uint8_t* p = f.pixel(x, y);
            if (p[2] != bgR || p[1] != bgG || p[0] != bgB) ++n;
        }
    return n;
}

// Marks the whole frame dirty and lets idle do the drawing, so the next look at the last recorded
// frame sees the current state of its views.
void paint(HeadlessFixture& fx)
{
    fx.frame->setDirty(true);
    fx.frame->idle();
}

// Saves the last recorded frame, so it belongs after paint(). The picture is for looking at; no
// check depends on it.
void writeShot(HeadlessFixture& fx, const char* name)
{
    fx.window.sink().writeLastFramePNG((std::string(ZH_BINARY_DIR) + "/" + name).c_str());
}
} // namespace

TEST(ParamDisplay, DefaultLookShowsTheValueCentredInWhite)
{
    HeadlessFixture fx;
    // A grey panel sets the display's own black box apart from places where nothing was drawn.
    fx.frame->setBackgroundColor(Pavo::CColor(40, 40, 40, 255));
    auto* d = new CParamDisplay(CRect(20, 20, 120, 40));
    d->setValue(0.5f);
    fx.frame->addView(d);
    paint(fx);
    writeShot(fx, "gui_paramdisplay.png");
    const auto& f = *fx.window.sink().lastFrame();
    EXPECT_EQ(f.pixel(50, 22)[2], 0); // black box
    EXPECT_GT(inkInside(f, CRect(50, 22, 90, 38), 0, 0, 0), 10); // "0.50" in the middle
    // The strip starts 2 pixels inside the box, so the frame line is not counted as ink.
    EXPECT_EQ(inkInside(f, CRect(22, 22, 40, 38), 0, 0, 0), 0);  // nothing at the left edge
}

TEST(ParamDisplay, StyleBitsTable)
{
    struct Case
    {
        long style;
        bool boxFilled;
        bool frameLine;
        bool text;
    };
    const Case cases[] = {{0, true, true, true},
                          {Pavo::kNoFrame, true, false, true},
                          {Pavo::kNoTextStyle, true, true, false},
                          {Pavo::kNoDrawStyle, false, false, false}};
    for (const Case& c : cases)
    {
        // Each style gets a window and frame of its own, so no pixels are left over from the case
        // before.
        HeadlessFixture fx;
        fx.frame->setBackgroundColor(Pavo::CColor(40, 40, 40, 255));
        auto* d = new CParamDisplay(CRect(20, 20, 120, 40), nullptr, c.style);
        if (c.style & Pavo::kNoDrawStyle)
        {
            // Has to be asked before the setters below, which may mark the display dirty
            // themselves.
            EXPECT_FALSE(d->isDirty());
        }
        // Blue fill, green line and grey panel differ in the channel each check reads: 200 against
        // 40 in blue for the box, and in green for the line.
        d->setBackColor(Pavo::CColor(0, 0, 200, 255));
        d->setFrameColor(Pavo::CColor(0, 200, 0, 255));
        d->setValue(0.25f);
        fx.frame->addView(d);
        paint(fx);
        const auto& f = *fx.window.sink().lastFrame();
        EXPECT_EQ(f.pixel(30, 30)[0] == 200, c.boxFilled) << c.style;
        // The line may be blended with what lies beside it, so a green above 90 is enough; the
        // panel has 40 and the fill 0.
        EXPECT_EQ(f.pixel(20, 30)[1] == 200 || f.pixel(20, 30)[1] > 90, c.frameLine) << c.style;
        // What lies behind the text depends on the style: the blue fill, or the grey panel if the
        // box is not filled. Ink has to be counted against the right one, or the background itself
        // would pass for text.
        const uint8_t under = c.boxFilled ? 0 : 40, underBlue = c.boxFilled ? 200 : 40;
        EXPECT_EQ(inkInside(f, CRect(50, 22, 90, 38), under, under, underBlue) > 10, c.text) << c.style;
    }
}

TEST(ParamDisplay, ColourSettersMarkDirtyOnlyOnChangeAndCopiesResetTheFontSize)
{
    auto* d = new CParamDisplay(CRect(0, 0, 10, 10));
    d->setDirty(false);
    // White is already the font colour, so this call changes nothing and must not ask for a
    // redraw.
    d->setFontColor(Pavo::kWhiteCColor);
    EXPECT_FALSE(d->isDirty());
    d->setFontColor(Pavo::kRedCColor);
    EXPECT_TRUE(d->isDirty());
    d->setDirty(false);
    d->setFont(Pavo::kNormalFont, 14);
    EXPECT_TRUE(d->isDirty());
    auto* copy = static_cast<CParamDisplay*>(d->newCopy());
    // The copy is back at size 10, although the original was set to 14, while the changed colour
    // is carried over.
    EXPECT_EQ(copy->getFontSize(), 10);
    EXPECT_EQ(copy->getFontColor(), Pavo::kRedCColor);
    copy->forget();
    d->forget();
}

TEST(ParamDisplay, ConverterWithDataWinsAndPercentInTextIsPlain)
{
    HeadlessFixture fx;
    auto* d = new CParamDisplay(CRect(0, 0, 200, 30));
    // Static, so that the lambdas can write to it without a capture.
    static std::string used;
    d->setStringConvert([](float, char* text) {
        used = "plain";
        text[0] = 0;
    });
    // The extra pointer parameter selects the other overload. This converter is preferred even
    // though its data is null, and the one set before it stays unused.
    d->setStringConvert([](float, char* text, void*) {
        used = "with data";
        // A '%' in the finished text is an ordinary character; an unterminated 256 bytes is cut.
        for (int i = 0; i < 256; ++i)
            text[i] = '%';
    },
                        nullptr);
    fx.frame->addView(d);
    paint(fx);
    EXPECT_EQ(used, "with data");
}

TEST(ParameterDisplay, FollowsItsPropertyWithAndWithoutUnits)
{
    auto gain = makeProperty(0, 2, 1, 1, Arvo::kUnitGain);
    auto* d = new Pavo_ParamDisplay(CRect(0, 0, 80, 20));
    d->setAttachedProperty(gain.get());
    // Copied into a string, because the display's own text changes once the units are off and the
    // value moves.
    const std::string withUnit = d->getText();
    EXPECT_NE(withUnit.find("dB"), std::string::npos) << withUnit;
    EXPECT_TRUE(d->isDirty());
    d->setRenderUnits(false);
    // A gain of 0.5 is 20 * log10(0.5), about -6.02 dB, hence the "-6" looked for below. The text
    // is read without drawing in between.
    gain->setValue(0.5f);
    const std::string bare = d->getText();
    EXPECT_EQ(bare.find("dB"), std::string::npos) << bare;
    EXPECT_NE(bare.find("-6"), std::string::npos) << bare;
    d->forget();
    // The display must take itself off the property's listeners as it goes, or the property would
    // later call a dead view.
    EXPECT_EQ(gain->listenerCount(), 0);
}

TEST(ParameterDisplay, TextPropertyShowsItsString)
{
    // The property is given a pointer to this array and its size, so the array is declared first
    // and outlives it.
    char name[32] = "Warm Room";
    auto property = makeProperty(0, 1, 0, 0, Arvo::kUnitText);
    property->setDataPointer(name, sizeof(name));
    auto* d = new Pavo_ParamDisplay(CRect(0, 0, 80, 20));
    d->setAttachedProperty(property.get());
    EXPECT_STREQ(d->getText(), "Warm Room");
    d->forget();
}

TEST(ParameterDisplay, DrawsTextOnlyWhenTransparentAndUnitsOnASecondLine)
{
    auto gain = makeProperty(0, 2, 1, 1, Arvo::kUnitGain); // outlives the displays that listen to it
    HeadlessFixture fx(200, 100);
    fx.frame->setBackgroundColor(Pavo::CColor(40, 40, 40, 255));
    // On the base display this style stops all drawing; here the text is expected all the same.
    auto* flat = new Pavo_ParamDisplay(CRect(10, 10, 90, 30), nullptr, Pavo::kNoDrawStyle);
    flat->setAttachedProperty(gain.get());
    auto* clear = new Pavo_ParamDisplay(CRect(100, 10, 190, 30));
    clear->setTransparency(true);
    clear->setAttachedProperty(gain.get());
    // The area runs from y 50 to 90. The strips checked at the end, 55 to 69 and 71 to 85, leave
    // out the middle row and 5 pixels at the top and bottom, so the frame line does not count as
    // text.
    auto* twoLines = new Pavo_ParamDisplay(CRect(10, 50, 90, 90));
    twoLines->setRenderUnitsInSecondLine(true);
    twoLines->setAttachedProperty(gain.get());
    fx.frame->addView(flat);
    fx.frame->addView(clear);
    fx.frame->addView(twoLines);
    paint(fx);
    writeShot(fx, "gui_parameterdisplay.png");
    const auto& f = *fx.window.sink().lastFrame();
    EXPECT_GT(inkInside(f, CRect(10, 10, 90, 30), 0, 0, 0), 50); // style 0x1000 does not stop it
    EXPECT_EQ(f.pixel(102, 12)[2], 40);                          // transparent: the panel shows
    // With no box behind the text, ink is counted against the panel's grey instead of black.
    EXPECT_GT(inkInside(f, CRect(100, 10, 190, 30), 40, 40, 40), 10);
    // Value above the centre line (y 70), unit name below it.
    EXPECT_GT(inkInside(f, CRect(10, 55, 90, 69), 0, 0, 0), 10);
    EXPECT_GT(inkInside(f, CRect(10, 71, 90, 85), 0, 0, 0), 10);
}
