// Views and containers through the headless window: geometry, dirty marking, tree links, routing.

#include "GuiTestSupport.h"

#include "gui/view/CViewContainer.h"

#include <gtest/gtest.h>

using namespace GuiTest;
using Pavo::CView;
using Pavo::CViewContainer;

TEST(View, HitTestIncludesEdgesAndCheckUpdateCountsTouching)
{
    // Lives on the stack and is not handed to a frame or container, so no reference counting is
    // involved.
    CView v(CRect(10, 10, 20, 20));
    EXPECT_TRUE(v.hitTest(CPoint(20, 20)));
    EXPECT_TRUE(v.hitTest(CPoint(10, 10)));
    EXPECT_FALSE(v.hitTest(CPoint(20.01, 15)));
    // The two areas share just the corner point (20, 20), and that is enough to count as touching.
    EXPECT_TRUE(v.checkUpdate(CRect(20, 20, 30, 30)));
    EXPECT_FALSE(v.checkUpdate(CRect(20.5, 0, 30, 30)));
}

TEST(View, DetachedViewKeepsDirtyToItselfAndReportsDefaultSampleRate)
{
    CView v(CRect(0, 0, 5, 5));
    v.setDirty(true);
    EXPECT_TRUE(v.isDirty());
    // The rate a view reports when it has no frame to ask.
    EXPECT_FLOAT_EQ(v.getSampleRate(), 44100.0f);
    // A view that was not attached answers false.
    EXPECT_FALSE(v.removed(nullptr));
}

TEST(View, VisibilityFollowsParentAreaAndFlag)
{
    HeadlessFixture fx;
    auto* box = new CViewContainer(CRect(10, 10, 60, 60), fx.frame);
    auto* inside = new CView(CRect(0, 0, 10, 10));
    // Child areas are relative to the container, which is 50 wide and high. A child that starts at
    // 70 lies wholly outside and is not visible, although its own flag is untouched.
    auto* outside = new CView(CRect(70, 70, 80, 80));
    box->addView(inside);
    box->addView(outside);
    fx.frame->addView(box);
    EXPECT_TRUE(inside->isVisible());
    EXPECT_FALSE(outside->isVisible());
    // Only the parent's flag changes, and the child counts as hidden with it.
    box->setVisible(false);
    EXPECT_FALSE(inside->isVisible());
}

TEST(View, SetVisibleAndResizeReportTheirAreasInFrameCoordinates)
{
    HeadlessFixture fx;
    // The offset of 20 and 10 tells frame coordinates from the container's own: a child at (5, 5)
    // has to be reported at (25, 15).
    auto* box = new CViewContainer(CRect(20, 10, 120, 90), fx.frame);
    auto* v = new CView(CRect(5, 5, 15, 15));
    box->addView(v);
    fx.frame->addView(box);
    fx.frame->idle(); // empties the list

    v->setVisible(true); // already visible: still reported
    ASSERT_EQ(fx.frame->pendingDirtyCount(), 1);
    EXPECT_EQ(fx.frame->pendingDirtyRects()[0], CRect(25, 15, 35, 25));
    fx.frame->idle();

    // A move reports two areas, first the one left behind and then the new one: 40 + 20 = 60 and
    // 40 + 10 = 50.
    v->setViewSize(CRect(40, 40, 50, 50), true);
    ASSERT_EQ(fx.frame->pendingDirtyCount(), 2);
    EXPECT_EQ(fx.frame->pendingDirtyRects()[0], CRect(25, 15, 35, 25));
    EXPECT_EQ(fx.frame->pendingDirtyRects()[1], CRect(60, 50, 70, 60));
    fx.frame->idle();

    // With false nothing is reported. The mouse area is still the first one, 5 to 15, after both
    // moves, which is why (10, 10) hits and (45, 45) does not.
    v->setViewSize(CRect(0, 0, 8, 8), false);
    EXPECT_EQ(fx.frame->pendingDirtyCount(), 0);
    EXPECT_TRUE(v->hitTest(CPoint(10, 10))); // the mouseable area stays until it is set
    EXPECT_FALSE(v->hitTest(CPoint(45, 45)));
}

TEST(View, HorizontalWheelReversesUnlessShift)
{
    std::vector<std::string> log;
    ProbeView v(CRect(0, 0, 10, 10), &log);
    // The qualified call runs the base version, which passes the turn on to the probe's own wheel
    // method, and that fills the log. A horizontal 3 arrives as -3, but with Shift, logged as 16,
    // it keeps its sign; a vertical turn is passed on as it is.
    v.CView::onWheel(CPoint(1, 1), Pavo::kMouseWheelHorizontal, 3.f, 0);
    v.CView::onWheel(CPoint(1, 1), Pavo::kMouseWheelHorizontal, 3.f, Pavo::kModShift);
    v.CView::onWheel(CPoint(1, 1), Pavo::kMouseWheelVertical, 3.f, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"probe wheel 1,1 0 -3", "probe wheel 1,1 16 3", "probe wheel 1,1 0 3"}));
}

TEST(View, AttachedTwiceTakesOneFrameReference)
{
    HeadlessFixture fx;
    auto* v = new CView(CRect(0, 0, 5, 5));
    // Later counts are compared with this one, so the test does not depend on how many references
    // the frame starts with.
    const int before = fx.frame->getNbReference();
    fx.frame->addView(v);
    EXPECT_EQ(fx.frame->getNbReference(), before + 1);
    // Adding the view has attached it already. A second call must refuse without taking another
    // reference, since removal gives back just one and the frame would be kept alive.
    EXPECT_FALSE(v->attached(fx.frame));
    EXPECT_EQ(fx.frame->getNbReference(), before + 1);
    fx.frame->removeView(v, true);
    EXPECT_EQ(fx.frame->getNbReference(), before);
}

TEST(Container, LastChildIsOnTopUntilBroughtToFront)
{
    HeadlessFixture fx;
    std::vector<std::string> log;
    auto* a = new ProbeView(CRect(0, 0, 50, 50), &log, "a");
    auto* b = new ProbeView(CRect(20, 20, 70, 70), &log, "b");
    fx.frame->addView(a);
    fx.frame->addView(b);
    // The point lies in the overlap of the two views, from 20 to 50, so only their order decides
    // who gets the press.
    fx.frame->onMouseDown(CPoint(30, 30), Pavo::kMouseLeft);
    // Ends the first press before the order changes, so the second one is routed afresh instead of
    // going to a view still tracking the mouse.
    fx.frame->onMouseUp(CPoint(30, 30), Pavo::kMouseLeft);
    fx.frame->bringViewToFront(a);
    fx.frame->onMouseDown(CPoint(30, 30), Pavo::kMouseLeft);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "b down 30,30 2");
    EXPECT_EQ(log.back(), "a down 30,30 2");
}

TEST(Container, MouseDownAnswersDecideTracking)
{
    struct Case
    {
        // What the upper view returns from the press: 1 takes it and gets the release too, 3 takes
        // it without the release, and 0 and 2 pass it on to the view below.
        long topAnswer;
        const char* expectFirst;
        bool lowerAsked;
        bool topGetsUp;
    };
    const Case cases[] = {{1, "top down 5,5 2", false, true},
                          {3, "top down 5,5 2", false, false},
                          {0, "top down 5,5 2", true, false},
                          {2, "top down 5,5 2", true, false}};
    for (const Case& c : cases)
    {
        HeadlessFixture fx;
        std::vector<std::string> log;
        auto* lower = new ProbeView(CRect(0, 0, 50, 50), &log, "lower");
        auto* top = new ProbeView(CRect(0, 0, 50, 50), &log, "top");
        // The lower view takes a press that reaches it but does not follow the mouse, so it does
        // not affect the release.
        lower->downAnswer = 3;
        top->downAnswer = c.topAnswer;
        fx.frame->addView(lower);
        fx.frame->addView(top);
        fx.frame->onMouseDown(CPoint(5, 5), Pavo::kMouseLeft);
        fx.frame->onMouseUp(CPoint(5, 5), Pavo::kMouseLeft);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], c.expectFirst);
        // Looks for the exact entry anywhere in the log, as its place depends on the case.
        const bool lowerAsked = std::find(log.begin(), log.end(), "lower down 5,5 2") != log.end();
        const bool topUp = std::find(log.begin(), log.end(), "top up 5,5 2") != log.end();
        EXPECT_EQ(lowerAsked, c.lowerAsked) << c.topAnswer;
        EXPECT_EQ(topUp, c.topGetsUp) << c.topAnswer;
    }
}

namespace
{
struct ModifierListener : Pavo::CControlListener
{
    void valueChanged(Pavo::CControl*) override {}
    long controlModifierClicked(Pavo::CControl*, long) override { return answer; }
    // A nonzero answer uses the click up; 0 lets it go on to the control.
    long answer = 1;
};
// Counts the presses that get through to it. Its draw does no more than clear the dirty flag.
struct ClickControl : Pavo::CControl
{
    using CControl::CControl;
    long onMouseDown(const CPoint&, long) override
    {
        ++downs;
        return 1;
    }
    void draw(Pavo::CDrawContext*) override { setDirty(false); }
    CView* newCopy() const override { return nullptr; }
    int downs = 0;
};
} // namespace

TEST(Container, ModifierClickGoesToTheListenerFirst)
{
    HeadlessFixture fx;
    ModifierListener listener;
    auto* control = new ClickControl(CRect(0, 0, 40, 40), &listener);
    fx.frame->addView(control);
    fx.frame->onMouseDown(CPoint(5, 5), Pavo::kMouseLeft | Pavo::kModShift);
    EXPECT_EQ(control->downs, 0);
    listener.answer = 0;
    // The same click as before; only the listener's answer differs, so the count shows that the
    // listener is asked first.
    fx.frame->onMouseDown(CPoint(5, 5), Pavo::kMouseLeft | Pavo::kModShift);
    EXPECT_EQ(control->downs, 1);
}

TEST(Container, UsedWheelTracksMovesUntilMouseUp)
{
    HeadlessFixture fx;
    std::vector<std::string> log;
    auto* v = new ProbeView(CRect(0, 0, 20, 20), &log, "v");
    fx.frame->addView(v);
    // The view uses the turn and from then on gets the mouse moves, wherever the pointer is.
    EXPECT_TRUE(fx.frame->onWheel(CPoint(5, 5), 1.f, 0));
    log.clear();
    fx.frame->onMouseMoved(CPoint(150, 80), 0); // far outside: still reaches the view first
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "v moved 150,80 0");
    // Ends the tracking, so the same move that reached the view before now leaves the log empty.
    fx.frame->onMouseUp(CPoint(150, 80), 0);
    log.clear();
    fx.frame->onMouseMoved(CPoint(150, 80), 0);
    EXPECT_TRUE(log.empty());
}

TEST(Container, RemovingAndDetaching)
{
    HeadlessFixture fx;
    auto* box = new CViewContainer(CRect(0, 0, 100, 100), fx.frame);
    auto* child = new CView(CRect(0, 0, 10, 10));
    auto* stranger = new CView(CRect(0, 0, 10, 10));
    box->addView(child);
    fx.frame->addView(box);
    // A view that is not a child is refused, and its count stays at 1 even though true asks for it
    // to be released.
    EXPECT_FALSE(box->removeView(stranger, true));
    EXPECT_EQ(stranger->getNbReference(), 1);
    EXPECT_TRUE(child->isAttached());
    // An extra reference, so the child can still be looked at after it is taken out. As
    // removeAll(false) leaves the children's references alone, two remain and two forget calls
    // follow.
    child->remember();
    EXPECT_TRUE(box->removeAll(false));
    EXPECT_FALSE(child->isAttached());
    EXPECT_EQ(child->getNbReference(), 2);
    child->forget();
    child->forget();
    stranger->forget();
}

TEST(Container, FractionalPositionDrawsOnWholePixels)
{
    HeadlessFixture fx;
    // The left edge of 10.6 is cut to 10. Rounding to 11 would put the child at 11 to 16 and turn
    // the pixel at 15 red.
    auto* box = new CViewContainer(CRect(10.6, 0, 60, 50), fx.frame);
    box->setBackgroundColor(Pavo::CColor(0, 0, 255, 255));
    auto* child = new ProbeView(CRect(0, 0, 5, 5));
    child->fill = Pavo::CColor(255, 0, 0, 255);
    box->addView(child);
    fx.frame->setBackgroundColor(Pavo::CColor(0, 0, 0, 255));
    fx.frame->addView(box);
    fx.frame->setDirty(true);
    fx.frame->idle();
    const PlatformUI::RecordedFrame* f = fx.window.sink().lastFrame();
    ASSERT_NE(f, nullptr);
    // The child (5 wide) covers 10..15: whole pixels, not 10.6..15.6.
    EXPECT_EQ(f->pixel(14, 2)[2], 255);
    EXPECT_EQ(f->pixel(15, 2)[2], 0);
    EXPECT_EQ(f->pixel(15, 2)[0], 255); // then the container's blue
}

TEST(Container, DirtyChildOutsideDoesNotMakeContainerDirty)
{
    HeadlessFixture fx;
    auto* box = new CViewContainer(CRect(0, 0, 50, 50), fx.frame);
    auto* inside = new CView(CRect(0, 0, 10, 10));
    auto* outside = new CView(CRect(60, 60, 70, 70));
    box->addView(outside);
    fx.frame->addView(box);
    Pavo::CDrawContext* context = fx.frame->createDrawContext();
    // An empty update area is enough to clear the flag. Without this step the container would
    // still be dirty from being set up, and the check below would prove nothing.
    box->drawRect(context, CRect(0, 0, 0, 0)); // clears the container's own flag
    context->forget();
    outside->setDirty(true);
    // The dirty child starts at 60, past the container's 50, so there is nothing of it to redraw.
    EXPECT_FALSE(box->isDirty());
    box->addView(inside);
    EXPECT_TRUE(box->isDirty());
}

TEST(Container, LookupNeedsFrameAndVisibility)
{
    // Without a frame the lookup finds nothing, even with a child right under the point.
    CViewContainer loose(CRect(0, 0, 50, 50), nullptr);
    auto* child = new CView(CRect(0, 0, 10, 10));
    loose.addView(child);
    EXPECT_EQ(loose.getViewAt(CPoint(5, 5)), nullptr);

    HeadlessFixture fx;
    auto* box = new CViewContainer(CRect(0, 0, 50, 50), fx.frame);
    auto* c2 = new CView(CRect(0, 0, 10, 10));
    box->addView(c2);
    fx.frame->addView(box);
    EXPECT_EQ(box->getViewAt(CPoint(5, 5)), c2);
    // Asked through the frame, the lookup goes past the container to the child inside it.
    EXPECT_EQ(fx.frame->getViewAt(CPoint(5, 5), true), c2);
    // The qualified call uses the base view's version, passing by any override in the container.
    box->CView::setVisible(false);
    EXPECT_EQ(box->getViewAt(CPoint(5, 5)), nullptr);
}

TEST(Container, KeysReachHiddenAndDisabledChildrenButMouseDoesNot)
{
    HeadlessFixture fx;
    std::vector<std::string> log;
    auto* v = new ProbeView(CRect(0, 0, 20, 20), &log, "v");
    v->keyAnswer = 1;
    fx.frame->addView(v);
    v->setVisible(false);
    v->setEnabled(false);
    Pavo::PavoKeyCode key;
    key.character = 'a';
    EXPECT_EQ(fx.frame->onKeyDown(key), 1);
    EXPECT_EQ(fx.frame->onMouseDown(CPoint(5, 5), Pavo::kMouseLeft), Pavo::kMouseNotHandled);
    // The single entry, with 97 for 'a', shows that the key arrived and that the press at a point
    // inside the view did not.
    EXPECT_EQ(log, (std::vector<std::string>{"v key 97,0 0"}));
}
