// The frame: button remapping, the dirty list and what reaches the window, modal and focus views.

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace GuiTest;

// A left click with Control reaches the view as a plain right click, and with Command as a plain
// middle click, the modifier being dropped. Shift stays on a left click and Control stays on a
// right click, so the remapping depends on both the button and the modifier.
TEST(Frame, ControlAndCommandClicksAreRemapped)
{
    struct Case
    {
        long in;
        long out;
    };
    const Case cases[] = {{Pavo::kMouseLeft | Pavo::kModControl, Pavo::kMouseRight},
                          {Pavo::kMouseLeft | Pavo::kModCommand, Pavo::kMouseMiddle},
                          {Pavo::kMouseLeft | Pavo::kModShift, Pavo::kMouseLeft | Pavo::kModShift},
                          {Pavo::kMouseRight | Pavo::kModControl, Pavo::kMouseRight | Pavo::kModControl}};
    for (const Case& c : cases)
    {
        HeadlessFixture fx;
        std::vector<std::string> log;
        fx.frame->addView(new ProbeView(CRect(0, 0, 50, 50), &log));
        fx.frame->onMouseDown(CPoint(1, 2), c.in);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], "probe down 1,2 " + std::to_string(c.out));
    }
}

// The list holds 64 rectangles. A rectangle equal to or inside a pending one is dropped, and one
// that finds the list full sets the frame's dirty flag, which makes the next idle present the
// whole area.
TEST(Frame, DirtyListSkipsDuplicatesAndContainedAndOverflowsToWholeRepaint)
{
    HeadlessFixture fx;
    // Flushes the paint a new frame owes, so that the counts below start from an empty list.
    fx.frame->idle();
    fx.frame->addDirtyRect(CRect(10, 10, 20, 20), nullptr);
    fx.frame->addDirtyRect(CRect(10, 10, 20, 20), nullptr);
    fx.frame->addDirtyRect(CRect(12, 12, 18, 18), nullptr);
    EXPECT_EQ(fx.frame->pendingDirtyCount(), 1);
    // The check works in one direction: this rectangle covers the pending 10,10 to 20,20, yet the
    // older entry stays and the count goes to 2.
    fx.frame->addDirtyRect(CRect(0, 0, 30, 30), nullptr);
    EXPECT_EQ(fx.frame->pendingDirtyCount(), 2);
    // Sixty-two one-unit rectangles that touch but do not overlap take the list from 2 to 64.
    // Neighbours are not merged, and a list that is just full does not set the flag yet.
    for (int i = 0; i < 62; ++i)
        fx.frame->addDirtyRect(CRect(40 + i, 50, 41 + i, 51), nullptr);
    EXPECT_EQ(fx.frame->pendingDirtyCount(), 64);
    EXPECT_FALSE(fx.frame->isDirty());
    fx.frame->addDirtyRect(CRect(150, 50, 151, 51), nullptr);
    EXPECT_TRUE(fx.frame->isDirty());
    fx.window.clearRecords();
    fx.frame->idle();
    EXPECT_EQ(fx.frame->pendingDirtyCount(), 0);
    ASSERT_EQ(fx.window.shownAreas().size(), 1u);
    EXPECT_EQ(fx.window.shownAreas()[0], CRect(0, 0, 200, 100));
}

TEST(Frame, OnlyRepaintedAreasAreShownAndAnIdleWithNothingShowsNothing)
{
    HeadlessFixture fx;
    auto* v = new ProbeView(CRect(30, 30, 90, 90));
    v->fill = Pavo::CColor(0, 255, 0, 255);
    fx.frame->addView(v);
    fx.frame->idle();
    // The count is taken after the first paint, so an idle that presented an empty update would
    // show up as a difference.
    const size_t presented = fx.window.sink().frameCount();
    fx.window.clearRecords();
    fx.frame->idle();
    EXPECT_EQ(fx.window.sink().frameCount(), presented);
    EXPECT_TRUE(fx.window.shownAreas().empty());

    v->setDirty(true);
    fx.frame->idle();
    ASSERT_EQ(fx.window.shownAreas().size(), 1u);
    EXPECT_EQ(fx.window.shownAreas()[0], CRect(30, 30, 90, 90));
    EXPECT_EQ(fx.window.sink().lastFrame()->pixel(40, 40)[1], 255);
}

TEST(Frame, ClickOutsideTheFocusViewTakesTheFocusAway)
{
    HeadlessFixture fx;
    std::vector<std::string> log;
    auto* v = new ProbeView(CRect(0, 0, 20, 20), &log);
    fx.frame->addView(v);
    fx.frame->setFocusView(v);
    fx.frame->onMouseDown(CPoint(150, 80), Pavo::kMouseLeft); // hits no view at all
    EXPECT_EQ(fx.frame->getFocusView(), nullptr);
    // The journal holds the loss of focus and no down event, so the click itself did not go to the
    // old focus view.
    EXPECT_EQ(log, (std::vector<std::string>{"probe loosefocus 0,0 0"}));
}

// While a modal view is set, clicks beside it are not handled, even over another view, and a
// second modal view is refused. Clearing it detaches the view but leaves its reference with the
// caller, who must forget it.
TEST(Frame, ModalViewShieldsOthersAndIsNotReleasedWhenRemoved)
{
    HeadlessFixture fx;
    std::vector<std::string> log;
    auto* under = new ProbeView(CRect(0, 0, 200, 100), &log, "under");
    auto* modal = new ProbeView(CRect(50, 20, 100, 60), &log, "modal");
    fx.frame->addView(under);
    EXPECT_TRUE(fx.frame->setModalView(modal));
    auto* second = new ProbeView(CRect(0, 0, 1, 1));
    EXPECT_FALSE(fx.frame->setModalView(second));
    second->forget();
    EXPECT_EQ(fx.frame->onMouseDown(CPoint(5, 5), Pavo::kMouseLeft), Pavo::kMouseNotHandled);
    EXPECT_EQ(fx.frame->onMouseDown(CPoint(60, 30), Pavo::kMouseLeft), Pavo::kMouseHandled);
    EXPECT_EQ(log, (std::vector<std::string>{"modal down 60,30 2"}));
    EXPECT_TRUE(fx.frame->setModalView(nullptr));
    EXPECT_EQ(modal->getNbReference(), 1);
    EXPECT_FALSE(modal->isAttached());
    modal->forget();
}

namespace
{
struct Focusable : ProbeView
{
    // ProbeView answers keys with -1 by default, so a focused view of this type leaves Tab to the
    // frame.
    explicit Focusable(const CRect& r) : ProbeView(r) { setWantsFocus(true); }
};
} // namespace

// Tab follows the order in which the views were added and goes down into containers: a, then b and
// c inside the box. Past the last view it answers -1 and clears the focus instead of wrapping
// round to a.
TEST(Frame, TabMovesFocusBothWaysAndOffTheEnd)
{
    HeadlessFixture fx;
    auto* a = new Focusable(CRect(0, 0, 10, 10));
    auto* box = new Pavo::CViewContainer(CRect(20, 0, 80, 50), fx.frame);
    auto* b = new Focusable(CRect(0, 0, 10, 10));
    auto* c = new Focusable(CRect(20, 0, 30, 10));
    box->addView(b);
    box->addView(c);
    fx.frame->addView(a);
    fx.frame->addView(box);
    Pavo::PavoKeyCode tab;
    tab.virt = Pavo::VKEY_TAB;
    Pavo::PavoKeyCode backTab = tab;
    backTab.modifier = Pavo::kKeyModShift;

    EXPECT_EQ(fx.frame->onKeyDown(tab), 1);
    EXPECT_EQ(fx.frame->getFocusView(), a);
    EXPECT_EQ(fx.frame->onKeyDown(tab), 1);
    EXPECT_EQ(fx.frame->getFocusView(), b);
    EXPECT_EQ(fx.frame->onKeyDown(tab), 1);
    EXPECT_EQ(fx.frame->getFocusView(), c);
    EXPECT_EQ(fx.frame->onKeyDown(backTab), 1);
    EXPECT_EQ(fx.frame->getFocusView(), b);
    fx.frame->setFocusView(c);
    EXPECT_EQ(fx.frame->onKeyDown(tab), -1);
    EXPECT_EQ(fx.frame->getFocusView(), nullptr);
}

TEST(Frame, TabStaysInsideAModalContainer)
{
    HeadlessFixture fx;
    fx.frame->addView(new Focusable(CRect(0, 0, 10, 10)));
    auto* dialog = new Pavo::CViewContainer(CRect(50, 0, 150, 80), fx.frame);
    auto* x = new Focusable(CRect(0, 0, 10, 10));
    auto* y = new Focusable(CRect(20, 0, 30, 10));
    dialog->addView(x);
    dialog->addView(y);
    fx.frame->setModalView(dialog);
    Pavo::PavoKeyCode tab;
    tab.virt = Pavo::VKEY_TAB;
    fx.frame->onKeyDown(tab);
    EXPECT_EQ(fx.frame->getFocusView(), x);
    fx.frame->onKeyDown(tab);
    EXPECT_EQ(fx.frame->getFocusView(), y);
    fx.frame->setModalView(nullptr);
    dialog->forget();
}

TEST(Frame, DirtyReportsFromAnotherThreadNeverWaitAndLoseNothing)
{
    // The meters mark themselves dirty from the audio thread while the frame draws; every report
    // either lands in the list or turns the next draw into a whole repaint.
    HeadlessFixture fx;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        int i = 0;
        while (!stop.load())
            fx.frame->addDirtyRect(CRect(i % 150, 10, i % 150 + 10, 20), nullptr), ++i;
    });
    for (int k = 0; k < 200; ++k)
        fx.frame->idle();
    stop = true;
    // The thread must be finished before the last idle, or a report arriving after that draw could
    // still be pending when the counts are read.
    audio.join();
    fx.frame->idle();
    EXPECT_EQ(fx.frame->pendingDirtyCount(), 0);
    EXPECT_FALSE(fx.frame->isDirty());
}

TEST(Frame, CursorsReachTheWindowAndTheDefaultComesBackWhenTheFrameGoes)
{
    // Built by hand instead of with HeadlessFixture, because the window has to outlive the frame
    // for its cursor record to be read after the frame is closed.
    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window(200, 100);
    PlatformUI::HeadlessWindow::install();
    auto* frame = new Pavo::CFrame(CRect(0, 0, 200, 100), &window, nullptr);
    frame->setCursor(Pavo::kCursorVSize);
    frame->setCursor(Pavo::kCursorHand);
    HeadlessFixture::closeFrame(frame);
    EXPECT_EQ(window.cursors(),
              (std::vector<Pavo::CCursorType>{Pavo::kCursorVSize, Pavo::kCursorHand, Pavo::kCursorDefault}));
}
