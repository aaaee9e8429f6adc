// The control base: dirty state, range, default on click with its gestures, readout and bindings.

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace GuiTest;

namespace
{

// Drives the control base through a bare subclass whose drawing only clears the dirty flag, and
// records what leaves the control on each path. Listener calls land in a journal, host gestures in
// the recording editor, and readout text in a frame that stores it. The tests that need a frame
// install the headless platform first, then build the frame or open the editor, then add the
// control. Properties are made from a range, a current value and a default, in that order.
struct Knob : Pavo::CControl
{
    using CControl::CControl;
    void draw(Pavo::CDrawContext*) override { setDirty(false); }
    CView* newCopy() const override { return new Knob(*this); }
};

// Keeps the three callbacks in one list, so a test can compare their order as well as their
// presence.
struct JournalListener : Pavo::CControlListener
{
    void valueChanged(Pavo::CControl* c) override { log.push_back("changed " + std::to_string(c->getValue())); }
    void controlBeginEdit(Pavo::CControl*) override { log.push_back("begin"); }
    void controlEndEdit(Pavo::CControl*) override { log.push_back("end"); }
    std::vector<std::string> log;
};

// A frame that shows the readout line, as the editor shell's frame does.
struct ReadoutFrame : Pavo::CFrame
{
    using CFrame::CFrame;
    void setDataReadOutText(const char* text) override { readout = text; }
    // A starting text no control sends, which lets a test tell "not called" from "called with an
    // empty text".
    std::string readout = "(unset)";
};

} // namespace

TEST(Control, DirtyUntilDrawnAndAfterEveryValueChange)
{
    Knob k(CRect(0, 0, 10, 10));
    EXPECT_TRUE(k.isDirty());
    k.setDirty(false);
    EXPECT_FALSE(k.isDirty());
    k.setValue(0.3f);
    EXPECT_TRUE(k.isDirty());
    // The value -1 is a special point to test: after setDirty(true) the old value is expected to
    // read 0, which still differs from -1.
    k.setValue(-1.f);
    k.setDirty(true);
    EXPECT_FLOAT_EQ(k.getOldValue(), 0.f);
    EXPECT_TRUE(k.isDirty());
}

TEST(Control, BounceValueKeepsTheRange)
{
    Knob k(CRect(0, 0, 10, 10));
    // setValue accepts values outside the range; bounceValue is what brings 1.5 down to 1 and -0.2
    // up to 0.
    k.setValue(1.5f);
    k.bounceValue();
    EXPECT_FLOAT_EQ(k.getValue(), 1.f);
    k.setValue(-0.2f);
    k.bounceValue();
    EXPECT_FLOAT_EQ(k.getValue(), 0.f);
}

TEST(Control, DefaultOnMiddleClickEditsThePropertyThroughTheEditor)
{
    RecordingEditor editor(200, 100);
    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window(200, 100);
    PlatformUI::HeadlessWindow::install();
    ASSERT_TRUE(editor.open(&window));
    auto property = makeProperty(0, 10, 2, 7);
    JournalListener listener;
    auto* k = new Knob(CRect(0, 0, 30, 30), &listener);
    k->setAttachedProperty(property.get());
    editor.getFrame()->addView(k);

    // An extra modifier turns the click into something else: the call answers false and the
    // journal stays empty.
    EXPECT_FALSE(k->checkDefaultValue(Pavo::kMouseMiddle | Pavo::kModShift));
    EXPECT_TRUE(listener.log.empty());
    EXPECT_TRUE(k->checkDefaultValue(Pavo::kMouseMiddle));
    // The property runs from 0 to 10 with default 7, so the control holds 7 / 10 = 0.7 while the
    // property holds the plain 7.
    EXPECT_FLOAT_EQ(k->getValue(), 0.7f);
    EXPECT_FLOAT_EQ(property->getCurrentValue(), 7.f);
    // Exactly one change sits between begin and end, for the listener and for the host alike;
    // std::to_string gives the six decimals.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"begin", "changed 0.700000", "end"}));
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"begin", "perform 0.700000", "end"}));
    EXPECT_TRUE(k->checkDefaultValue(Pavo::kMouseLeft | Pavo::kModCommand));
    editor.close();
}

TEST(Control, DefaultWithoutPropertyUsesTheStoredDefaultAndSendsNoGesture)
{
    RecordingEditor editor(200, 100);
    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window(200, 100);
    PlatformUI::HeadlessWindow::install();
    editor.open(&window);
    auto* k = new Knob(CRect(0, 0, 30, 30));
    editor.getFrame()->addView(k);
    // With no property attached the default comes from the control itself, 0.5 here, and the host
    // hears nothing because there is no parameter to edit.
    EXPECT_TRUE(k->checkDefaultValue(Pavo::kMouseMiddle));
    EXPECT_FLOAT_EQ(k->getValue(), 0.5f);
    EXPECT_TRUE(editor.gestures.empty());
    editor.close();
}

TEST(Control, ReadoutFollowsTheMouseOnlyWhenEnabled)
{
    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window(200, 100);
    PlatformUI::HeadlessWindow::install();
    auto* frame = new ReadoutFrame(CRect(0, 0, 200, 100), &window, nullptr);
    auto property = makeProperty(0, 100, 25, 0, Arvo::kUnitPlainPercent);
    auto* k = new Knob(CRect(10, 10, 40, 40));
    k->setAttachedProperty(property.get());
    frame->addView(k);

    // Both this move and the next hit the knob's square from 10 to 40, so the enabled flag decides
    // whether the readout changes.
    k->setEnabled(false);
    frame->onMouseMoved(CPoint(20, 20), 0);
    EXPECT_EQ(frame->readout, "(unset)");
    k->setEnabled(true);
    frame->onMouseMoved(CPoint(21, 20), 0);
    EXPECT_NE(frame->readout.find("Test"), std::string::npos);
    EXPECT_NE(frame->readout.find("25"), std::string::npos);
    // This point is outside the knob; leaving it sends an empty text, which replaces the old
    // readout.
    frame->onMouseMoved(CPoint(150, 80), 0);
    EXPECT_EQ(frame->readout, "");
    HeadlessFixture::closeFrame(frame);
}

TEST(Control, VisiblePropertyShowsAndHidesAtOnceAndCopiesAreUnbound)
{
    auto visibleProp = makeProperty(0, 1, 0, 0, Arvo::kUnitOnOff);
    auto* k = new Knob(CRect(0, 0, 10, 10));
    k->setVisibleProperty(visibleProp.get());
    // The property starts at 0, so attaching it hides the control at once, without waiting for a
    // change.
    EXPECT_FALSE(k->getVisibleFlag());
    visibleProp->setValue(1.f);
    EXPECT_TRUE(k->getVisibleFlag());
    // The copy must not listen to the property: the count stays at 1 when the copy is made and
    // again when it is released, and drops to 0 only with the original.
    auto* copy = static_cast<Knob*>(k->newCopy());
    EXPECT_EQ(copy->getVisibleProperty(), nullptr);
    EXPECT_EQ(visibleProp->listenerCount(), 1);
    copy->forget();
    EXPECT_EQ(visibleProp->listenerCount(), 1);
    k->forget();
    EXPECT_EQ(visibleProp->listenerCount(), 0);
}

TEST(Control, TextPropertyReadoutIsBoundedByItsBuffer)
{
    // The owner's buffer has no terminating zero: the readout stops at its declared capacity.
    char buffer[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    auto property = makeProperty(0, 1, 0, 0, Arvo::kUnitText);
    property->setDataPointer(buffer, sizeof(buffer));
    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window(200, 100);
    PlatformUI::HeadlessWindow::install();
    auto* frame = new ReadoutFrame(CRect(0, 0, 200, 100), &window, nullptr);
    auto* k = new Knob(CRect(0, 0, 30, 30));
    k->setAttachedProperty(property.get());
    frame->addView(k);
    k->updateReadout();
    // All eight bytes appear and nothing after them; reading up to a zero byte would run past the
    // array.
    EXPECT_EQ(frame->readout, "ABCDEFGH");
    HeadlessFixture::closeFrame(frame);
}
