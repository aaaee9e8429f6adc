// The widgets through the headless window: knobs, the action button, the LED meters, the generic
// editor's builders and shared pictures, and the system page's limiter feed.

#include "tests/gui/GuiTestSupport.h"

#include "graphics/png/CBitmap.h"
#include "graphics/resources/ResourceBlobs.h"
#include "graphics/resources/Resources.h"
#include "effects/passthrough/PassThroughFX.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/editor/CFXGenericEditor.h"
#include "widgets/editor/CFXPlainEditor.h"
#include "widgets/knobs/Pavo_AnimKnob.h"
#include "widgets/meters/CLEDVUMeter.h"
#include "widgets/meters/Pavo_SimpleLED_VU2.h"
#include "widgets/sliders/CDualSlider.h"
#include "widgets/sliders/Pavo_HorizontalSlider.h"
#include "widgets/syspage/CSysPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace GuiTest;
using Pavo::Pavo_ActionButton;
using Pavo::Pavo_AnimKnob;

namespace
{
// An editor that records gestures, open on a headless window, with one control in its frame.
struct ControlFixture : ::testing::Test
{
    void SetUp() override
    {
        PlatformUI::HeadlessWindow::install();
        ASSERT_TRUE(editor.open(&window));
    }
    void TearDown() override { editor.close(); }
    // Properties outlive the controls bound to them: the editor closes first.
    Arvo::ParameterProperty* prop(float lo, float hi, float initial, float def, int32_t unit = Arvo::kUnitPlain)
    {
        props.push_back(makeProperty(lo, hi, initial, def, unit));
        // The vector may move its unique_ptrs as it grows, but the properties stay where they are
        // on the heap, so pointers returned earlier remain valid.
        return props.back().get();
    }
    // Returns the pointer with its own type, so a control can be created, added and kept in one
    // expression.
    template <class T> T* add(T* view)
    {
        editor.getFrame()->addView(view);
        return view;
    }
    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window{200, 200};
    // Declared before editor, so it is destroyed after it, in line with the rule that properties
    // outlive their controls.
    std::vector<std::unique_ptr<Arvo::ParameterProperty>> props;
    RecordingEditor editor{200, 200};
};

// Without a picture or frames the knob is reduced to its value logic. The default rectangle puts
// its centre at (25, 25), where drag() presses.
Pavo_AnimKnob* plainKnob(Arvo::ParameterProperty* p, const CRect& r = CRect(0, 0, 50, 50))
{
    return new Pavo_AnimKnob(r, nullptr, 0, 0, 0, nullptr, CPoint(), p);
}

// A positive dy moves the mouse up, since y grows downwards. The whole distance is covered in a
// single move event.
void drag(Pavo_AnimKnob* knob, double dy, long buttons)
{
    knob->onMouseDown(CPoint(25, 25), buttons);
    knob->onMouseMoved(CPoint(25, 25 - dy), buttons);
    knob->onMouseUp(CPoint(25, 25 - dy), buttons);
}
} // namespace

TEST_F(ControlFixture, KnobDragsLinearlyAndFinerWithShiftOrTheRightButton)
{
    // All cases start at 0.2 and drag 100 pixels up. A plain left drag gains 0.5, so 200 pixels
    // cover the full range; with Shift or the right button the gain is 0.05, ten times finer.
    const struct
    {
        long buttons;
        float expected;
    } cases[] = {{Pavo::kMouseLeft, 0.7f}, {Pavo::kMouseLeft | Pavo::kModShift, 0.25f}, {Pavo::kMouseRight, 0.25f}};
    for (const auto& c : cases)
    {
        Arvo::ParameterProperty* p = prop(0, 1, 0.2f, 0.5f);
        Pavo_AnimKnob* knob = add(plainKnob(p));
        drag(knob, 100, c.buttons);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-5) << c.buttons;
        EXPECT_NEAR(p->getCurrentValue_normalized(), c.expected, 1e-5) << c.buttons;
        editor.getFrame()->removeView(knob);
    }
    // The recorded gestures pile up over the three cases, so the first entry belongs to the first
    // drag and the last entry to the third.
    EXPECT_EQ(editor.gestures.front(), "begin");
    EXPECT_EQ(editor.gestures.back(), "end");
}

TEST_F(ControlFixture, KnobSnapZoneHoldsTheSnapPoint)
{
    Arvo::ParameterProperty* p = prop(0, 1, 0.5f, 0.5f);
    Pavo_AnimKnob* knob = add(plainKnob(p));
    knob->setUseSnap(true);
    knob->setSnapSize(0.08f);
    knob->onMouseDown(CPoint(25, 25), Pavo::kMouseLeft);
    // 10 pixels up would give 0.55, but 0.05 lies within the snap size of 0.08, so the value stays
    // at 0.5.
    knob->onMouseMoved(CPoint(25, 15), Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    // Now 26 pixels up, worth 0.13. The first 0.08 is used up by the snap zone and the remaining
    // 0.05 moves the value to 0.55, so leaving the zone causes no jump to 0.63.
    knob->onMouseMoved(CPoint(25, -1), Pavo::kMouseLeft);
    EXPECT_NEAR(knob->getValue(), 0.55f, 1e-5);
    knob->onMouseUp(CPoint(25, -1), Pavo::kMouseLeft);
}

TEST_F(ControlFixture, KnobWithStepsWritesThePlainStep)
{
    Arvo::ParameterProperty* p = prop(1, 8, 1, 1, Arvo::kUnitInteger);
    Pavo_AnimKnob* knob = add(plainKnob(p));
    knob->setUseSteps(true);
    knob->setNumSteps(8);
    // 98 pixels are worth 0.49. Eight steps lie 1/7 apart, and the nearest one is 3/7 (0.4286),
    // which in the range 1 to 8 is the plain value 1 + 3 = 4.
    drag(knob, 0.49 * 200, Pavo::kMouseLeft);
    EXPECT_NEAR(knob->getValue(), 3.0f / 7.0f, 1e-5);
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 4.0f);
}

TEST_F(ControlFixture, KnobHitsOnlyInsideItsCircleAndADisabledKnobIgnoresTheWheel)
{
    Arvo::ParameterProperty* p = prop(0, 1, 0.5f, 0.5f);
    Pavo_AnimKnob* knob = add(plainKnob(p));
    knob->setHitRadius(20);
    // (46, 46) is inside the 50 by 50 rectangle but about 29.7 from the centre, beyond the radius
    // of 20. (30, 30) is about 7.1 away.
    EXPECT_FALSE(knob->hitTest(CPoint(46, 46)));
    EXPECT_TRUE(knob->hitTest(CPoint(30, 30)));
    EXPECT_TRUE(knob->onWheel(CPoint(25, 25), 1.0f, 0));
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-5);
    knob->setEnabled(false);
    // Returning false, not just leaving the value alone, tells the caller that the wheel event was
    // not used.
    EXPECT_FALSE(knob->onWheel(CPoint(25, 25), 1.0f, 0));
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-5);
}

TEST_F(ControlFixture, KnobEasesTowardsOutsideChangesAndAMiddleClickResets)
{
    Arvo::ParameterProperty* p = prop(0, 1, 0.0f, 0.25f);
    Pavo_AnimKnob* knob = add(plainKnob(p));
    knob->setEaseDisplay(true);
    p->setValue_Normalized(1.0f);
    // The value follows the property at once, while the shown value moves when the knob is drawn.
    // Both have to be checked separately.
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(knob->getShownValue(), 0.0f);
    Pavo::CDrawContext* context = editor.getFrame()->createDrawContext();
    knob->draw(context);
    EXPECT_NEAR(knob->getShownValue(), 0.5f, 1e-5);
    // The knob stays dirty while it is easing; otherwise no further draw would be requested and
    // the picture would stop halfway.
    EXPECT_TRUE(knob->isDirty());
    // Halving the distance 13 times would still leave about 0.00012, more than EXPECT_FLOAT_EQ
    // allows. The shown value must therefore land exactly on its target once it is close.
    for (int i = 0; i < 12; ++i) knob->draw(context);
    EXPECT_FLOAT_EQ(knob->getShownValue(), 1.0f);
    // createDrawContext() hands its reference to the caller, who has to release it.
    context->forget();
    // The reset is complete on the press, and the return value says that no drag is to be tracked.
    // The property goes to its default of 0.25, not to its initial 0.
    EXPECT_EQ(knob->onMouseDown(CPoint(25, 25), Pavo::kMouseMiddle), Pavo::kMouseHandledNoTrack);
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 0.25f);
}

TEST_F(ControlFixture, ToggleButtonWritesOneThenZeroInsideItsOwnGestures)
{
    Arvo::ParameterProperty* p = prop(0, 1, 0, 0);
    auto* button = add(new Pavo_ActionButton(CRect(0, 0, 40, 20), p, nullptr, 0, false, 1.0f));
    button->onMouseDown(CPoint(5, 5), Pavo::kMouseLeft);
    button->onMouseUp(CPoint(5, 5), Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 1.0f);
    button->onMouseDown(CPoint(5, 5), Pavo::kMouseLeft);
    button->onMouseUp(CPoint(5, 5), Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 0.0f);
    // Inside each gesture the old value is performed first and the new one second, so a host that
    // records the click sees the step between them.
    const std::vector<std::string> expected = {"begin", "perform 0.000000", "perform 1.000000", "end",
                                               "begin", "perform 1.000000", "perform 0.000000", "end"};
    EXPECT_EQ(editor.gestures, expected);
    // A middle click and a click outside the button's rectangle change nothing.
    button->onMouseDown(CPoint(5, 5), Pavo::kMouseMiddle);
    // x = 45 lies 5 pixels past the button's right edge.
    button->onMouseDown(CPoint(45, 5), Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 0.0f);
}

TEST_F(ControlFixture, MomentaryButtonIsHalfLitWhileHeldAndReleasesAnywhere)
{
    Arvo::ParameterProperty* p = prop(0, 1, 0, 0);
    auto* button = add(new Pavo_ActionButton(CRect(0, 0, 40, 20), p, nullptr, 0, true, 1.0f));
    button->setKnobActionStyle(Pavo_ActionButton::kMomentary);
    button->onMouseDown(CPoint(5, 5), Pavo::kMouseLeft);
    EXPECT_TRUE(button->isOn());
    // 128 is about half of the full 255: the button is on, but shown as held and not as latched.
    EXPECT_FLOAT_EQ(button->getFadeAlpha(), 128.0f);
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 1.0f);
    // The release comes far outside the 40 by 20 button. If it were ignored there, the parameter
    // would stay at 1 with no button held.
    button->onMouseUp(CPoint(150, 150), Pavo::kMouseLeft);
    EXPECT_FALSE(button->isOn());
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 0.0f);
}

TEST(LEDMeter, LevelAndReductionMapToTheirLEDs)
{
    PlatformUI::HeadlessClock clock;
    Pavo::CLEDVUMeter level(CRect(0, 0, 55, 147), 2, 5, 5, 2, nullptr);
    level.setRange(48);
    // The height of 147 less margins of 7 in all leaves 140 pixels, which is 28 segments of 5.
    EXPECT_EQ(level.getSegmentCount(), 28);
    const float zeroDb[2] = {1.0f, 2.0f};
    level.setVUValue(zeroDb, 2);
    EXPECT_TRUE(level.isDirty());
    EXPECT_TRUE(level.consume());
    // consume() reports fresh data once. A second call without a new setVUValue() returns false,
    // so an unchanged meter needs no redraw.
    EXPECT_FALSE(level.consume());
    EXPECT_NEAR(level.channel(0).value, 48.0f, 1e-4);
    // 1.0 is 0 dB and reads 48 with this range. The LEDs are numbered 0 to 27, and 0.857 of 27 is
    // about 23.1, which leaves the LEDs above it as headroom. Channel 1 at 2.0 reaches the last
    // LED.
    EXPECT_NEAR(level.ledPosition(level.channel(0).value), 0.857f * 27, 1e-3);
    EXPECT_NEAR(level.ledPosition(level.channel(1).value), 27.0f, 1e-3);
    // Several audio-thread updates between two draws show the loudest of them.
    const float quiet[2] = {0.1f, 0.1f}, loud[2] = {0.9f, 0.9f};
    level.setVUValue(loud, 2);
    level.setVUValue(quiet, 2);
    level.consume();
    // The level falls from 1.0 by three tenths of the way to 0.9, giving 0.97. Had the later,
    // quiet update replaced the loud one, the result would be 0.73.
    EXPECT_NEAR(level.channel(0).level, 1.0f + (0.9f - 1.0f) * 0.3f, 1e-4);

    Pavo::CLimiterGainReductionVU gr(CRect(0, 0, 10, 46), 1, 1, 11, 10, nullptr);
    gr.setKnee(1.0f);
    gr.setRange(24);
    gr.setHeadroom(0);
    const float half = 0.5f;
    gr.setVUValue(&half, 1);
    gr.consume();
    // A gain of 0.5 is 20 log10(0.5) = -6.02 dB. The value keeps its minus sign here, while the
    // LED position counts the reduction upwards from zero.
    EXPECT_NEAR(gr.channel(0).value, -6.0206f, 1e-3);
    EXPECT_NEAR(gr.ledPosition(gr.channel(0).value), 6.0206f, 1e-3);
}

TEST(SysPage, LimiterFeedDropsAtOnceAndRecoversByThreeTenths)
{
    auto release = makeProperty(0, 1, 0.5f, 0.5f);
    // The third argument, the release property, decides whether the page gets a limiter view; the
    // second page below passes null there and has none.
    Pavo::CSysPage page(CRect(0, 0, 700, 362), nullptr, release.get(), "PassThrough", nullptr, nullptr);
    ASSERT_NE(page.getLimiterView(), nullptr);
    page.setLimiterGR(0.5f);
    EXPECT_FLOAT_EQ(page.getLimiterView()->getGain(), 0.5f);
    page.setLimiterGR(1.0f);
    // Recovery closes three tenths of the remaining gap per call: 0.5 + 0.5 * 0.3 = 0.65, then
    // 0.65 + 0.35 * 0.3 = 0.755. The drop to 0.5 before it took a single call, so short reductions
    // stay visible.
    EXPECT_NEAR(page.getLimiterView()->getGain(), 0.65f, 1e-6);
    page.setLimiterGR(1.0f);
    EXPECT_NEAR(page.getLimiterView()->getGain(), 0.755f, 1e-6);
    // Without the limiter stage there is no limiter view, and the feed does nothing.
    Pavo::CSysPage plain(CRect(0, 0, 700, 362), nullptr, nullptr, "PassThrough", nullptr, nullptr);
    EXPECT_EQ(plain.getLimiterView(), nullptr);
    plain.setLimiterGR(0.5f);
    EXPECT_NE(page.supportText().find("Cont.Locat.: "), std::string::npos);
}

TEST(GenericEditor, BuildersSharedFilmstripsAndPresetName)
{
    PlatformUI::HeadlessClock clock;
    CPassThroughFX fx;
    auto* a = new Pavo::CFXGenericEditor(&fx);
    // Checked with ASSERT because the following lines dereference the picture.
    ASSERT_NE(Pavo::gNormalDial, nullptr) << "the test store carries the pictures";
    const int references = Pavo::gNormalDial->getNbReference();
    auto* b = new Pavo::CFXGenericEditor(&fx);
    // The second editor takes one more reference to the same picture instead of loading its own,
    // and gives it back when it is released.
    EXPECT_EQ(Pavo::gNormalDial->getNbReference(), references + 1);
    b->forget();
    EXPECT_EQ(Pavo::gNormalDial->getNbReference(), references);

    // A dial without a property is skipped entirely, so callers may pass null for a parameter that
    // is absent.
    a->createDial(0, 0, 0, 50, nullptr, false, false);
    EXPECT_EQ(a->getNbViews(), 0);
    auto steps = makeProperty(1, 8, 1, 1, Arvo::kUnitInteger);
    a->createDial(10, 10, 0, 60, steps.get(), false, false);
    // A dial adds two views, the knob first. That is why the big dial's knob is found at index 2
    // below.
    ASSERT_EQ(a->getNbViews(), 2);
    auto* knob = static_cast<Pavo_AnimKnob*>(a->getView(0));
    EXPECT_EQ(knob->getFrameCount(), 65);
    EXPECT_DOUBLE_EQ(knob->getViewSize().getWidth(), Pavo::gNormalDial->getWidth());
    // The 65 frames are stacked vertically, so the knob is as wide as the picture and one 65th of
    // its height.
    EXPECT_DOUBLE_EQ(knob->getViewSize().getHeight(), Pavo::gNormalDial->getHeight() / 65);
    a->createBIGDial(100, 10, 100, 130, steps.get(), true);
    EXPECT_EQ(static_cast<Pavo_AnimKnob*>(a->getView(2))->getFrameCount(), 128);

    a->setPresetName(std::string(200, 'x').c_str());
    // 200 characters are cut to 127 rather than refused or written past the end.
    EXPECT_EQ(std::string(a->getPresetName()), std::string(127, 'x'));
    EXPECT_EQ(a->getNumSyspageViews(), 0);
    EXPECT_EQ(a->getSyspageView(0), nullptr);
    a->forget();
}

TEST(PlainEditor, EveryNonTextParameterGetsAKnobInsideTheAreaWhileInAWindow)
{
    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow::install();
    PlatformUI::HeadlessWindow window(700, 450);
    RecordingEditor editor(700, 450);
    ASSERT_TRUE(editor.open(&window));
    CPassThroughFX fx;
    auto* plain = new Pavo::CFXPlainEditor(&fx);
    plain->setViewSize(CRect(0, 0, 700, 450));
    // The knobs are built when the view enters a frame, not in the constructor or by
    // setViewSize().
    EXPECT_EQ(plain->getNbViews(), 0);
    editor.getFrame()->addView(plain);
    int knobs = 0;
    for (long i = 0; i < plain->getNbViews(); ++i)
    {
        Pavo::CView* v = plain->getView(i);
        // The view holds other children besides knobs, so they are picked by type before being
        // counted and measured.
        if (!v->isTypeOf("Pavo_AnimKnob")) continue;
        ++knobs;
        const CRect& r = v->getViewSize();
        EXPECT_GE(r.left, Pavo::CFXPlainEditor::kAreaLeft);
        EXPECT_LE(r.right, Pavo::CFXPlainEditor::kAreaRight);
        EXPECT_GE(r.top, Pavo::CFXPlainEditor::kAreaTop);
        EXPECT_LE(r.bottom, Pavo::CFXPlainEditor::kAreaBottom);
    }
    EXPECT_EQ(knobs, fx.getParameterCount());
    // Out of the window, nothing of it listens to the parameters.
    editor.getFrame()->removeView(plain, false);
    EXPECT_EQ(plain->getNbViews(), 0);
    // A listener left behind would be called by the parameter after the view is gone.
    EXPECT_EQ(fx.getParameterProperty(0)->listenerCount(), 0);
    editor.close();
    plain->forget();
}

namespace
{
// The delay editor's geometry: a 297-pixel strip of 4-pixel segments with 3-pixel margins (72
// segments) and 288 pixels of handle travel; a handle 14 pixels wide.
struct DualSliderFixture : ControlFixture
{
    void SetUp() override
    {
        ControlFixture::SetUp();
        handleBitmap = new Pavo::CBitmap();
        handleBitmap->setSize(14, 20);
        lower = prop(0, 1, 0.2f, 0.2f);
        upper = prop(0, 1, 0.8f, 0.8f);
        // The strip runs from 5 to 302. (297 - 3 - 3) / 4 is 72.75, which leaves 72 whole
        // segments; the travel from 12 to 300 gives the 288 pixels.
        slider = add(new Pavo::CDualSlider(CRect(0, 0, 311, 39), CRect(5, 0, 302, 18), CRect(12, 4, 300, 39), 4, 3, 3,
                                           lower, upper, nullptr, handleBitmap));
        drawOnce();
    }
    void TearDown() override
    {
        // Closing the editor first lets go of the slider before the fixture drops its own
        // reference to the handle picture.
        ControlFixture::TearDown();
        handleBitmap->forget();
    }
    // One call is one animation step: the shown values glide on per draw, not with time.
    void drawOnce()
    {
        Pavo::CDrawContext* context = editor.getFrame()->createDrawContext();
        slider->draw(context);
        context->forget();
    }
    // The horizontal centre alone; the tests choose y themselves.
    double centre(const CRect& r) const { return (r.left + r.right) / 2; }
    Pavo::CBitmap* handleBitmap = nullptr;
    Arvo::ParameterProperty* lower = nullptr;
    Arvo::ParameterProperty* upper = nullptr;
    Pavo::CDualSlider* slider = nullptr;
};
} // namespace

TEST_F(DualSliderFixture, AClickOnAHandleIsAGestureWithoutAChange)
{
    EXPECT_EQ(slider->getSegmentCount(), 72);
    const CRect h = slider->getLowerHandle();
    // 0.2 * 288 = 57.6 is the handle's centre along the travel. Half its width comes off and the
    // travel's start at 12 is added, so the left edge is at 62.6.
    EXPECT_NEAR(h.left, 0.2 * 288 - 7 + 12, 1e-4);
    EXPECT_EQ(slider->onMouseDown(CPoint(centre(h), 10), Pavo::kMouseLeft), Pavo::kMouseHandled);
    slider->onMouseUp(CPoint(centre(h), 10), Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(lower->getCurrentValue(), 0.2f);
    ASSERT_GE(editor.gestures.size(), 2u);
    EXPECT_EQ(editor.gestures.front(), "begin");
    EXPECT_EQ(editor.gestures.back(), "end");
    // A click beside both handles is left to the views below.
    EXPECT_EQ(slider->onMouseDown(CPoint(150, 10), Pavo::kMouseLeft), Pavo::kMouseNotHandled);
}

TEST_F(DualSliderFixture, HandlesStopFifteenPixelsApart)
{
    const CRect up = slider->getUpperHandle();
    slider->onMouseDown(CPoint(centre(up), 10), Pavo::kMouseLeft);
    // x = 0 is far to the left of the lower handle, so the drag asks for the handles to cross.
    slider->onMouseMoved(CPoint(0, 10), Pavo::kMouseLeft);
    slider->onMouseUp(CPoint(0, 10), Pavo::kMouseLeft);
    drawOnce();
    // The handles are 14 pixels wide, so a distance of 15 keeps one pixel between them. The upper
    // value ends near 0.2 + 15 / 288 = 0.252, still above the lower one.
    EXPECT_NEAR(slider->getUpperHandle().left, slider->getLowerHandle().left + 15, 0.01);
    EXPECT_GT(upper->getCurrentValue(), lower->getCurrentValue());
}

TEST_F(DualSliderFixture, SegmentsAndTheGlideOfOutsideChanges)
{
    int index = 0, fill = 0;
    slider->segmentOf(0.5f, index, fill);
    EXPECT_EQ(index, 36);
    EXPECT_EQ(fill, 0);
    // 0.507 * 72 = 36.504: segment 36 again, with the remainder of 0.504 giving a fill of 128,
    // about half of 255.
    slider->segmentOf(0.507f, index, fill);
    EXPECT_EQ(index, 36);
    EXPECT_EQ(fill, 128);
    lower->setValue_Normalized(0.0f);
    EXPECT_TRUE(slider->isDirty());
    drawOnce();
    // The first draw covers half the way from 0.2 to 0. After the later draws the shown value has
    // to be exactly 0, not merely close to it.
    EXPECT_NEAR(slider->getShownLower(), 0.1f, 1e-5);
    for (int i = 0; i < 12; ++i) drawOnce();
    EXPECT_FLOAT_EQ(slider->getShownLower(), 0.0f);
}

namespace
{
// A slider 200 wide with a 10-pixel handle: handle start 10, travel 100.
struct SliderFixture : ControlFixture
{
    // Call this once per test: handleBitmap remembers a single picture, and that is the one
    // TearDown releases.
    Pavo::Pavo_HorizontalSlider::CInfo info(Arvo::ParameterProperty* p)
    {
        handleBitmap = new Pavo::CBitmap();
        handleBitmap->setSize(10, 20);
        Pavo::Pavo_HorizontalSlider::CInfo i;
        i.rect = CRect(0, 0, 200, 20);
        i.handle = handleBitmap;
        i.handleStart = 10;
        i.handleEnd = 110;
        i.property = p;
        return i;
    }
    void TearDown() override
    {
        ControlFixture::TearDown();
        // Still null when a test never called info().
        if (handleBitmap) handleBitmap->forget();
    }
    Pavo::CBitmap* handleBitmap = nullptr;
};
} // namespace

TEST_F(SliderFixture, HandleGeometryClicksAndTheWheel)
{
    Arvo::ParameterProperty* p = prop(0, 1, 0.5f, 0.5f);
    auto* slider = add(info(p).createObject());
    // The left edge is 10 + 0.5 * 100 = 60, so the handle covers 60 to 70 and the click at 62
    // falls on it.
    EXPECT_DOUBLE_EQ(slider->getHandleRect().left, 60);
    // A click on the handle keeps the value; one 20 px right of it centres the handle under the mouse.
    slider->onMouseDown(CPoint(62, 5), Pavo::kMouseLeft);
    slider->onMouseUp(CPoint(62, 5), Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 0.5f);
    slider->onMouseDown(CPoint(85, 5), Pavo::kMouseLeft);
    slider->onMouseUp(CPoint(85, 5), Pavo::kMouseLeft);
    // A click at 85 puts the 10-pixel handle's left edge at 80, which is 70 of the 100 pixels of
    // travel, or 0.7.
    EXPECT_NEAR(p->getCurrentValue(), (85 - 5 - 10) / 100.0, 1e-5);
    // Only a plain left click counts.
    EXPECT_EQ(slider->onMouseDown(CPoint(30, 5), Pavo::kMouseLeft | Pavo::kModShift), Pavo::kMouseNotHandled);
    // The wheel runs the other way to the knobs'.
    const float before = slider->getValue();
    EXPECT_TRUE(slider->onWheel(CPoint(30, 5), 1.0f, 0));
    EXPECT_NEAR(slider->getValue(), before - 0.1f, 1e-5);
    EXPECT_TRUE(slider->onWheel(CPoint(30, 5), 1.0f, Pavo::kModShift));
    // From 0.7 a plain notch takes off 0.1 and one with Shift 0.01, leaving 0.59.
    EXPECT_NEAR(slider->getValue(), before - 0.11f, 1e-5);
}

TEST_F(SliderFixture, ThresholdSliderSpeaksDecibels)
{
    Arvo::ParameterProperty* p = prop(0, 1, 1.0f, 1.0f);
    auto* threshold = add(new Pavo::CMySlider(info(p)));
    // Pressing at the handle's centre grabs it without moving it, so the following moves alone set
    // the value.
    threshold->onMouseDown(CPoint(threshold->getHandleRect().left + 5, 5), Pavo::kMouseLeft);
    threshold->onMouseMoved(CPoint(-50, 5), Pavo::kMouseLeft);
    // Dragged past its left end the slider stops at its minimum. 10 to the power of -2.4 is an
    // amplitude of about 0.004, or -48 dB, so the bottom of the travel is not silence.
    EXPECT_NEAR(p->getCurrentValue(), std::pow(10.0f, -2.4f), 1e-6);
    threshold->onMouseMoved(CPoint(500, 5), Pavo::kMouseLeft);
    EXPECT_NEAR(p->getCurrentValue(), 1.0f, 1e-6);
    threshold->onMouseUp(CPoint(500, 5), Pavo::kMouseLeft);
    p->setValue(0.5f);
    // An amplitude of 0.5 is -6.02 dB, and 1 - 6.02 / 48 is about 0.875. The travel is even in
    // decibels although the property holds a plain amplitude.
    EXPECT_NEAR(threshold->getValue(), 0.875f, 1e-3);
}

TEST(DynamicsLEDs, ClipLampAndReductionBar)
{
    PlatformUI::HeadlessClock clock;
    Pavo::Pavo_ClipLED lamp(CRect(0, 0, 12, 12), nullptr);
    lamp.setValueLR(1.5f, 0.0f);
    EXPECT_EQ(lamp.getAlpha(), 255);
    // Below clipping the lamp keeps nine tenths of its brightness per update, cut to a whole
    // number: 255 * 0.9 = 229.5 gives 229, then 206, then 185.
    const int fades[] = {229, 206, 185};
    for (int expected : fades)
    {
        lamp.setValueLR(0.5f, 0.5f);
        EXPECT_EQ(lamp.getAlpha(), expected);
    }
    // The right channel alone is enough to light the lamp fully again.
    lamp.setValueLR(0.0f, 2.0f);
    EXPECT_EQ(lamp.getAlpha(), 255);

    Pavo::Pavo_SimpleLED_VU2 gr(CRect(0, 0, 135, 14), 1, Pavo::Pavo_SimpleLED_VU2::kHorizontalReduction, 4, 7, 5,
                                nullptr);
    const float half = 0.5f, none = 1.0f, deeper = 0.25f;
    gr.setVUValue(&half, 1);
    // Unlike CLimiterGainReductionVU above, this bar holds the reduction as a positive number of
    // decibels, and it updates without a consume() call.
    EXPECT_NEAR(gr.channel(0).value, 6.0206f, 1e-3);
    gr.setVUValue(&deeper, 1);
    EXPECT_NEAR(gr.channel(0).value, 12.0412f, 1e-3);
    gr.setVUValue(&none, 1);
    // More reduction shows at once, less returns slowly: from 0.25 the level covers three tenths
    // of the remaining 0.75 and reaches 0.475.
    EXPECT_NEAR(gr.channel(0).level, 0.25f + 0.75f * 0.3f, 1e-5);
    Pavo::Pavo_SimpleLED_VU2 level(CRect(0, 0, 183, 22), 2, Pavo::Pavo_SimpleLED_VU2::kHorizontalLevel, 4, 6, 6,
                                   nullptr);
    const float loud[2] = {1.0f, 3.0f};
    level.setVUValue(loud, 2);
    EXPECT_FLOAT_EQ(level.channel(0).value, 90.0f);
    // 3.0 is above full scale but reads the same 90 as 1.0, so an overload cannot run past the end
    // of the bar.
    EXPECT_FLOAT_EQ(level.channel(1).value, 90.0f);
}
