// Text labels, text boxes and the platform text field through the headless window: typed and
// pasted text cleaned and bounded, the field's place over its box, Return, Escape and a focus change,
// dragging, and the beat-time box's note-value menu.

#include "GuiTestSupport.h"

#include "gui/menu/COptionMenu.h"
#include "gui/text/CTextLabel.h"
#include "gui/text/Pavo_BeatTimeEdit.h"
#include "gui/text/Pavo_TextEdit.h"
#include "gui/text/TextFieldModel.h"
#include "gui/text/TypedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace GuiTest;
using Pavo::Pavo_TextEdit;
using Pavo::TextFieldModel;

namespace
{
// Counts the value changes the box reports, so a test can tell one applied edit from none at all:
// an edit that is dropped has to leave the count at 0.
struct Listener : Pavo::CControlListener
{
    void valueChanged(Pavo::CControl*) override { ++changes; }
    int changes = 0;
};

// A frame whose effect runs at a fixed tempo.
class TempoFrame : public Pavo::CFrame
{
public:
    TempoFrame(double w, double h, void* window) : CFrame(CRect(0, 0, w, h), window, nullptr) {}
    // At 120 beats a minute a beat lasts 500 ms and a whole note of four beats 2000 ms; the
    // note-value menu test below builds its expected list on that.
    double getEffectTempo() const override { return 120.0; }
};

// A window, a frame and one text box bound to a property. The destructor body runs before the
// members are destroyed, so closing the frame there takes the box down while the window, the
// property and the listener it uses are still alive.
struct BoxFixture
{
    BoxFixture()
    {
        PlatformUI::HeadlessWindow::install();
        frame = new TempoFrame(300, 100, &window);
        // Range 0 to 100, current value 25, default 50. Keeping the last two apart lets the
        // middle-click check tell a reset to the default from a value that was left alone.
        property = makeProperty(0, 100, 25, 50);
        Pavo_TextEdit::CInfo info;
        // The tests click and drag from (60, 40), which lies inside this area.
        info.rect = CRect(40, 30, 140, 50);
        info.valueProperty = property.get();
        info.draggable = true;
        info.editFontSize = 11;
        info.horiAlign = Pavo::kRightText;
        box = static_cast<Pavo_TextEdit*>(info.createObject());
        box->setListener(&listener);
        // The fixture keeps a plain pointer and does not forget the box itself; it relies on the
        // frame to let it go.
        frame->addView(box);
    }
    ~BoxFixture() { HeadlessFixture::closeFrame(frame); }
    // One event carries both flags, so no separate first click comes before it.
    void doubleClick() { window.mouseDown(60, 40, Pavo::kMouseLeft | Pavo::kMouseDoubleClick); }
    // Null while no field is open. Ask again after each open or close instead of keeping the
    // pointer.
    PlatformUI::HeadlessTextField* field() { return window.textField(); }

    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window{300, 100};
    std::unique_ptr<Arvo::ParameterProperty> property;
    Listener listener;
    Pavo::CFrame* frame = nullptr;
    Pavo_TextEdit* box = nullptr;
};
} // namespace

TEST(TypedText, CleanedBoundedAndNeverAFormat)
{
    struct Case
    {
        std::string in;
        // The budget counts bytes, not characters: "ab" and a three-byte € make 5 bytes, so a
        // budget of 4 keeps 2 and leaves the rest unused.
        size_t budget;
        std::string out;
    };
    const Case cases[] = {
        {"12.5 ms", 254, "12.5 ms"},
        {"a\tb\nc\rd", 254, "a b c d"},                 // one line
        {std::string("x\x01\x1b[2Jy\x7f", 8), 254, "x[2Jy"}, // control bytes dropped
        {"\xc3\xa9t\xc3\xa9", 254, "\xc3\xa9t\xc3\xa9"},    // été kept
        {"ok\xff\xfe\xc3(", 254, "ok("},                    // invalid sequences dropped
        {"\xed\xa0\x80s", 254, "s"},                         // a surrogate is no character
        {"\xc0\xaf/", 254, "/"},                             // an overlong '/' neither
        {"\xc2\x85z", 254, "z"},                             // C1 control
        {"ab\xe2\x82\xac", 4, "ab"},                         // € does not fit: cut before it
        {"%s%n%x", 254, "%s%n%x"},                           // plain characters
    };
    for (const Case& c : cases) EXPECT_EQ(Pavo::cleanTypedText(c.in.data(), c.in.size(), c.budget), c.out) << c.in;
    // The size handed over includes the terminator, so 4 bytes are usable. "abc" takes 3, and the
    // one left cannot hold the three bytes of the €, which is dropped whole.
    char small[5];
    Pavo::copyTextUtf8(small, sizeof(small), "abc\xe2\x82\xac");
    EXPECT_STREQ(small, "abc");
}

TEST(TextFieldModel, EditsByCharacterWithSelectionAndABudget)
{
    // Four characters in six bytes, as é and à take two each. Selection and caret are byte
    // offsets, while the moves and deletions go by whole characters.
    TextFieldModel m("d\xc3\xa9j\xc3\xa0");
    EXPECT_EQ(m.selectionStart(), 0u); // all selected as the field opens
    EXPECT_EQ(m.selectionEnd(), m.text().size());
    // Drops the selection the field opened with; otherwise the next backspace would meet the whole
    // text selected instead of a caret after the à.
    m.moveEnd(false);
    m.backspace(); // the two bytes of à
    EXPECT_EQ(m.text(), "d\xc3\xa9j");
    // The text is now 4 bytes long. The first move takes the caret from 4 to 3, before the j; the
    // second goes over é to 1 and keeps 3 as the other end, which selects two bytes.
    m.moveLeft(false);
    m.moveLeft(true); // select é
    EXPECT_EQ(m.selectionEnd() - m.selectionStart(), 2u);
    m.insert("e", 1);
    EXPECT_EQ(m.text(), "dej");
    m.moveHome(false);
    m.deleteForward();
    EXPECT_EQ(m.text(), "ej");
    m.moveHome(false);
    m.moveEnd(true);
    // With both bytes of "ej" selected and the caret at 2, a plain step left would stop at 1.
    // Reaching 0 shows that the selection collapses instead.
    m.moveLeft(false); // collapses to the start
    EXPECT_EQ(m.caret(), 0u);

    TextFieldModel full;
    const std::string many(300, 'x');
    // A text that is too long is cut to the limit and still counts as inserted.
    EXPECT_TRUE(full.insert(many.data(), many.size()));
    EXPECT_EQ(full.text().size(), TextFieldModel::kMaxBytes);
    full.backspace();
    // Either answer passes here as long as the limit holds. The firm check is the next one: one
    // byte is free, so not even the first € may go in, whole or in part.
    EXPECT_TRUE(full.insert("\xe2\x82\xac\xe2\x82\xac", 6) == false || full.text().size() <= TextFieldModel::kMaxBytes);
    EXPECT_EQ(full.text().size(), TextFieldModel::kMaxBytes - 1); // no room for a three-byte €

    TextFieldModel keys;
    Pavo::PavoKeyCode k;
    // The key carries a code point, not bytes; the model stores it as the three UTF-8 bytes
    // compared below.
    k.character = 0x263a; // ☺ typed as a key
    EXPECT_EQ(keys.applyKey(k), TextFieldModel::KeyAnswer::Edited);
    EXPECT_EQ(keys.text(), "\xe2\x98\xba");
    // The same key struct is used again with Control held: the letter is then a shortcut, not
    // typed text, and the model leaves it to its caller.
    k.modifier = Pavo::kKeyModControl;
    k.character = 'v';
    EXPECT_EQ(keys.applyKey(k), TextFieldModel::KeyAnswer::Ignored);
}

TEST(TextLabel, GrowsForLongTextsAndKeepsNullOut)
{
    auto* label = new Pavo::CTextLabel(CRect(0, 0, 100, 20), "readout");
    const std::string longText(300, 'a');
    label->setText(longText.c_str());
    EXPECT_EQ(std::strlen(label->getText()), 300u);
    EXPECT_GE(label->getCapacity(), 300u);
    // Clears the flag first, so that the dirty check below can come only from the null call: null
    // keeps the old text but still marks the label for redrawing.
    label->setDirty(false);
    label->setText(nullptr);
    EXPECT_STREQ(label->getText(), longText.c_str());
    EXPECT_TRUE(label->isDirty());
    EXPECT_TRUE(label->isTypeOf("CTextLabel"));
    label->forget();
}

TEST(TextEdit, TextIsBoundedOnACharacterBoundary)
{
    auto* edit = new Pavo::CTextEdit(CRect(0, 0, 100, 20));
    std::string text(254, 'a');
    text += "\xe2\x82\xac"; // a € across the 255th byte
    edit->setText(text.c_str());
    EXPECT_EQ(std::strlen(edit->getText()), 254u);
    // Unlike the label above, the edit takes null as an empty text.
    edit->setText(nullptr);
    EXPECT_STREQ(edit->getText(), "");
    // A request beyond the limit is cut to 254 instead of being refused.
    edit->setMaxTextLen(400);
    EXPECT_EQ(edit->getMaxTextLen(), 254);
    // The converter's output becomes what getText returns. The text goes in as an argument, not as
    // the format, so its percent sign comes out unchanged.
    edit->setTextEditConvert([](char* in, char* out) { std::snprintf(out, 256, "[%s]", in); });
    edit->setText("5%");
    EXPECT_STREQ(edit->getText(), "[5%]");
    edit->forget();
}

TEST(TextBox, FieldOpensOverTheBoxAndReturnAppliesTheTypedValue)
{
    BoxFixture fx;
    EXPECT_STREQ(fx.box->getText(), "25.0");
    fx.doubleClick();
    ASSERT_NE(fx.field(), nullptr);
    // The window keeps a record of each field it opened; the last one belongs to this double
    // click.
    const PlatformUI::TextFieldRecord& r = fx.window.fieldsOpened().back();
    // The box spans 40 to 140 and 30 to 50, so 40 - 3 = 37 and 50 + 3 = 53. The field goes 2
    // further out, to 35 and 55.
    EXPECT_EQ(r.window.left, 37); // the box grown by 3
    EXPECT_EQ(r.window.bottom, 53);
    EXPECT_EQ(r.field.left, 35); // and the field 2 larger on each side
    EXPECT_EQ(r.field.bottom, 55);
    EXPECT_EQ(r.initialText, "25.0");
    // The fixture asks for an edit font size of 11, yet the field opens with 12.
    EXPECT_EQ(r.fontSize, 12);
    EXPECT_EQ(r.align, Pavo::kRightText);

    fx.field()->type("75"); // replaces the selected text
    Pavo::PavoKeyCode enter;
    enter.virt = Pavo::VKEY_RETURN;
    // Sent to the window instead of the field's own press(), so the whole key route is covered.
    // Return closes the field, applies the text once and gives up the focus.
    EXPECT_TRUE(fx.window.keyDown(enter)); // through the frame and the box
    EXPECT_EQ(fx.field(), nullptr);
    EXPECT_FLOAT_EQ(fx.property->getCurrentValue(), 75.f);
    EXPECT_EQ(fx.listener.changes, 1);
    EXPECT_EQ(fx.frame->getFocusView(), nullptr);
}

TEST(TextBox, EscapeAFocusChangeAndAnUnchangedTextApplyNothing)
{
    BoxFixture fx;
    // Gives the frame a view away from the box, so the click at (250, 50) lands on something else
    // that is not part of it.
    auto* other = new Pavo::CView(CRect(200, 0, 300, 100));
    fx.frame->addView(other);
    // Escape.
    fx.doubleClick();
    // 90 and 91 both differ from the starting 25, so a dropped edit that was applied after all
    // would show in the value at the end.
    fx.field()->type("90");
    fx.field()->press(Pavo::VKEY_ESCAPE);
    EXPECT_EQ(fx.field(), nullptr);
    // A click elsewhere takes the focus.
    fx.doubleClick();
    fx.field()->type("91");
    fx.window.mouseDown(250, 50, Pavo::kMouseLeft);
    EXPECT_EQ(fx.field(), nullptr);
    // Return with the text as it was shown.
    fx.doubleClick();
    fx.field()->press(Pavo::VKEY_RETURN);
    EXPECT_EQ(fx.field(), nullptr);
    EXPECT_FLOAT_EQ(fx.property->getCurrentValue(), 25.f);
    // The listener is shared by all three rounds, so this one check covers Escape, the focus
    // change and the unchanged Return.
    EXPECT_EQ(fx.listener.changes, 0);
}

TEST(TextBox, PastedTextIsCleanedAndBounded)
{
    BoxFixture fx;
    fx.property.get()->setUnitType(Arvo::kUnitPlain);
    auto* free = new Pavo_TextEdit(CRect(0, 60, 100, 80), 0, "old", nullptr, 0, nullptr);
    free->setListener(&fx.listener);
    fx.frame->addView(free);
    fx.window.mouseDown(10, 70, Pavo::kMouseLeft | Pavo::kMouseDoubleClick);
    ASSERT_NE(fx.field(), nullptr);
    std::string paste("line one\nline\x07 two\xff");
    // Far more than the field can hold, which forces the cut. In the result the line break has
    // become a space, the bell and the invalid byte are gone, and the first z follows as character
    // 18.
    paste += std::string(400, 'z');
    fx.field()->paste(paste.data(), paste.size());
    fx.field()->press(Pavo::VKEY_RETURN);
    const std::string got = free->getText();
    EXPECT_EQ(got.substr(0, 18), "line one line twoz");
    EXPECT_EQ(got.size(), TextFieldModel::kMaxBytes);
    EXPECT_EQ(fx.listener.changes, 1);
}

TEST(TextBox, ABoxRemovedWithItsFieldOpenClosesItQuietly)
{
    BoxFixture fx;
    fx.doubleClick();
    fx.field()->type("60");
    // Taking the box out must close its field without applying the typed 60. The fixture's box
    // pointer is not used after this.
    fx.frame->removeView(fx.box);
    EXPECT_EQ(fx.field(), nullptr);
    EXPECT_EQ(fx.listener.changes, 0);
    EXPECT_FLOAT_EQ(fx.property->getCurrentValue(), 25.f);
    // A box still registered with the property would be called here after its removal.
    fx.property->setValue(30.f); // nobody listens any more
}

TEST(TextBox, DraggingCoversTheRangeInTwoHundredPixelsOrTwoThousandWithShift)
{
    BoxFixture fx;
    fx.property->setValue(0.f);
    fx.window.mouseDown(60, 40, Pavo::kMouseLeft);
    // From 40 up to -160 is 200 pixels, the full range of 100, so each pixel is worth 0.5.
    fx.window.mouseMoved(60, -160, Pavo::kMouseLeft);
    fx.window.mouseUp(60, -160, Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(fx.property->getCurrentValue(), 100.f);

    fx.property->setValue(0.f);
    fx.window.mouseDown(60, 40, Pavo::kMouseLeft | Pavo::kModShift);
    fx.window.mouseMoved(60, -160, Pavo::kMouseLeft | Pavo::kModShift);
    // With Shift the range takes 2000 pixels, or 0.05 for each, and 200 of them make 10.
    EXPECT_NEAR(fx.property->getCurrentValue(), 10.f, 0.01);
    EXPECT_EQ(fx.window.cursors().back(), Pavo::kCursorVSize);
    // Shift let go halfway: the value goes on from where it is, no jump, then at the coarse rate.
    fx.window.mouseMoved(60, -161, Pavo::kMouseLeft);
    // The move that first comes without Shift still counts at the fine rate: 10 + 0.05. The next
    // pixel adds the coarse 0.5 and gives 10.55.
    EXPECT_NEAR(fx.property->getCurrentValue(), 10.05f, 0.01);
    fx.window.mouseMoved(60, -162, Pavo::kMouseLeft);
    EXPECT_NEAR(fx.property->getCurrentValue(), 10.55f, 0.01);
    fx.window.mouseUp(60, -162, Pavo::kMouseLeft);

    fx.window.mouseDown(60, 40, Pavo::kMouseMiddle);
    // The middle button puts the property back to its default, the 50 given in the fixture.
    EXPECT_FLOAT_EQ(fx.property->getCurrentValue(), 50.f);
}

TEST(TextBox, AnIntegerPropertyMovesInWholeSteps)
{
    BoxFixture fx;
    auto steps = makeProperty(-12, 12, 0, 0, Arvo::kUnitInteger);
    fx.box->setAttachedProperty(steps.get());
    fx.window.mouseDown(60, 40, Pavo::kMouseLeft);
    // A range of 24 over 200 pixels is 0.12 a pixel. Rounding each one-pixel step from the last
    // whole value would stay at 0 for good, so reaching 12 shows that the fractions add up between
    // moves. The 239 pixels also run past the upper end, which must hold.
    for (int y = 39; y > -200; --y)
    {
        fx.window.mouseMoved(60, y, Pavo::kMouseLeft);
        const float v = steps->getCurrentValue();
        EXPECT_FLOAT_EQ(v, std::round(v));
    }
    fx.window.mouseUp(60, -200, Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(steps->getCurrentValue(), 12.f);
    // The local property is destroyed before the fixture, so the box has to let go of it first.
    fx.box->setAttachedProperty(nullptr);
}

TEST(BeatTimeBox, RightClickOffersTheNoteValuesInsideTheRange)
{
    BoxFixture fx;
    auto ms = makeProperty(1, 2000, 100, 100, Arvo::kUnitMilliseconds);
    auto* beat = new Pavo::Pavo_BeatTimeEdit(CRect(150, 30, 250, 50), nullptr, 0, nullptr, ms.get());
    fx.frame->addView(beat);
    // One answer is queued, counted from 0, so it picks "1/128". The second right click finds none
    // left and acts as a dismissed menu.
    fx.window.menus().answer({1}); // the second plain note value
    fx.window.mouseDown(200, 40, Pavo::kMouseRight);
    ASSERT_EQ(fx.window.menus().requests().size(), 1u);
    const PlatformUI::MenuRequest& r = fx.window.menus().requests()[0];
    EXPECT_EQ(r.box.left, 150);
    // At 120 BPM a whole note is 2000 ms: 1/256 .. 1/1 plain, 1/256 .. 1/2 dotted, 1/256 .. 1/1 triplet.
    const std::vector<std::string> expected = {
        "1/256",  "1/128",  "1/64",  "1/32",  "1/16",  "1/8",  "1/4",  "1/2",  "1/1",  "",
        "1/256D", "1/128D", "1/64D", "1/32D", "1/16D", "1/8D", "1/4D", "1/2D", "",
        "1/256T", "1/128T", "1/64T", "1/32T", "1/16T", "1/8T", "1/4T", "1/2T", "1/1T"};
    // The empty titles separate the three groups. A dotted whole note would last 3000 ms, beyond
    // the range's 2000, and is left out; a triplet whole note is about 1333 ms and stays. The
    // shortest entry, 1/256T, is about 5.2 ms, above the minimum of 1.
    EXPECT_EQ(r.titles, expected);
    EXPECT_NEAR(ms->getCurrentValue(), 2000.f / 128, 0.01);
    // Dismissed: nothing changes. A left double click still opens the field.
    fx.window.mouseDown(200, 40, Pavo::kMouseRight);
    EXPECT_NEAR(ms->getCurrentValue(), 2000.f / 128, 0.01);
    fx.window.mouseDown(200, 40, Pavo::kMouseLeft | Pavo::kMouseDoubleClick);
    EXPECT_NE(fx.field(), nullptr);
    // Needed before the test ends: the property is destroyed ahead of the fixture's frame, which
    // would otherwise still hold a box listening to it.
    fx.frame->removeView(beat);
}
