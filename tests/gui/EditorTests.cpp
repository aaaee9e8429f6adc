// The editor base, the idle list and the timer service, on the headless window's virtual clock.

#include "GuiTestSupport.h"

#include "gui/editor/Animation.h"
#include "gui/editor/IdleList.h"
#include "gui/editor/TimerService.h"
#include "graphics/bitmap/IOSBitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace GuiTest;

namespace
{
// Opens editors on two headless windows and moves a virtual clock by hand, so idle ticks, timer
// intervals and animation progress come out as exact counts. Editors are driven by the shared idle
// list, timer objects by the timer service, and both take their ticks from the clock's loop. SetUp
// installs the headless platform before a test opens anything. The clock is declared before the
// windows, so it is destroyed after them.
struct EditorFixture : ::testing::Test
{
    void SetUp() override { PlatformUI::HeadlessWindow::install(); }
    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow windowA{200, 100};
    PlatformUI::HeadlessWindow windowB{200, 100};
};
} // namespace

TEST_F(EditorFixture, OpenPaintsOnceAndTheIdleListTicksEvery25ms)
{
    RecordingEditor editor(200, 100);
    ASSERT_TRUE(editor.open(&windowA));
    EXPECT_TRUE(editor.isOpen());
    EXPECT_EQ(windowA.sink().frameCount(), 1u);
    // Opening already runs one idle. The tick at 25 ms makes 2, and the next 100 ms add four more,
    // giving 6.
    EXPECT_EQ(editor.idles, 1);
    clock.advance(24);
    EXPECT_EQ(editor.idles, 1);
    clock.advance(1);
    EXPECT_EQ(editor.idles, 2);
    clock.advance(100);
    EXPECT_EQ(editor.idles, 6);
    editor.close();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.getFrame(), nullptr);
}

TEST_F(EditorFixture, TwoEditorsShareOneTimerThatGoesWhenBothClose)
{
    RecordingEditor a(200, 100), b(200, 100);
    a.open(&windowA);
    b.open(&windowB);
    EXPECT_EQ(clock.loop().timerCount(), 1u);
    clock.advance(50);
    // One idle from opening plus two ticks in 50 ms; sharing the timer must not double or halve
    // the rate.
    EXPECT_EQ(a.idles, 3);
    EXPECT_EQ(b.idles, 3);
    a.close();
    b.close();
    // Closing the last editor leaves the timer in place; the next tick finds the list empty and
    // removes it.
    EXPECT_TRUE(Arvo::idleList.isTimerInstalled());
    clock.advance(25);
    EXPECT_FALSE(Arvo::idleList.isTimerInstalled());
    EXPECT_EQ(clock.loop().timerCount(), 0u);
}

TEST_F(EditorFixture, AnEditorClosingAnotherInsideATickIsSafe)
{
    // Closes its victim from inside its own idle call, while the list is still working through the
    // same tick.
    struct Closer : RecordingEditor
    {
        using RecordingEditor::RecordingEditor;
        void onIdle() override
        {
            RecordingEditor::onIdle();
            if (victim && victim->isOpen()) victim->close();
        }
        Pavo::CPavoraEditor* victim = nullptr;
    };
    Closer first(200, 100);
    RecordingEditor second(200, 100);
    first.open(&windowA);
    second.open(&windowB);
    first.victim = &second;
    clock.advance(25);
    EXPECT_FALSE(second.isOpen());
    // The second editor was opened later and is closed before its turn, so this tick must pass it
    // by.
    EXPECT_EQ(second.idles, 1); // only the open call's paint
    first.close();
}

TEST_F(EditorFixture, ABusyEditorIsSkippedNotWaitedFor)
{
    RecordingEditor editor(200, 100);
    editor.open(&windowA);
    // The editor's lock is busy (it is closing on this thread) while a tick comes from another.
    editor.lock().enter();
    // The lock is released only after the join. If the tick waited for the lock, join would not
    // return and the test would hang.
    std::thread ticker([&] { clock.advance(25); });
    ticker.join();
    editor.lock().leave();
    EXPECT_EQ(editor.idles, 1);
    editor.close();
}

TEST_F(EditorFixture, ALostWindowClosesTheEditorOnItsNextIdle)
{
    RecordingEditor editor(200, 100);
    editor.open(&windowA);
    // The window goes away under an open editor, which notices on its next idle and closes itself.
    windowA.destroy();
    clock.advance(25);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.getFrame(), nullptr);
    clock.advance(50); // the idle list lets the editor go and removes its timer
    EXPECT_FALSE(Arvo::idleList.isTimerInstalled());
}

TEST_F(EditorFixture, ReopeningBuildsAFreshFrame)
{
    RecordingEditor editor(200, 100);
    editor.build = [](Pavo::CFrame* f) { f->addView(new ProbeView(CRect(0, 0, 10, 10))); };
    for (int i = 0; i < 3; ++i)
    {
        editor.open(&windowA);
        // Each round builds one view, so a count of 1 shows that nothing from the previous frame
        // was carried over.
        EXPECT_EQ(editor.getFrame()->getNbViews(), 1);
        editor.close();
    }
}

TEST_F(EditorFixture, AHostDrawRequestIsShownAtOnce)
{
    RecordingEditor editor(200, 100);
    editor.open(&windowA);
    // Drops the record of the paint done by open, leaving only the host's request to be counted.
    windowA.clearRecords();
    const CRect backwards(50, 40, 10, 5); // the host gave the corners the wrong way round
    editor.draw(&backwards);
    ASSERT_EQ(windowA.shownAreas().size(), 1u);
    EXPECT_EQ(windowA.shownAreas()[0], CRect(10, 5, 50, 40));
    editor.close();
}

TEST_F(EditorFixture, KeysAndWheelWithoutFrameAreNotHandled)
{
    RecordingEditor editor(200, 100);
    Pavo::PavoKeyCode key;
    // The editor was never opened, so there is no frame to pass input to; its size is still known
    // from the constructor.
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onWheel(1.f));
    Pavo::CRect* rect = nullptr;
    EXPECT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(*rect, CRect(0, 0, 200, 100));
}

// Timer service ----------------------------------------------------------------------------------------

namespace
{
struct CountingTimer : Pavo::CTimerObject
{
    void onTimer(int elapsed) override
    {
        ++fired;
        lastElapsed = elapsed;
        // Runs after the counters are updated, so a callback that destroys other timers sees this
        // firing already counted.
        if (onFire) onFire();
    }
    int fired = 0;
    int lastElapsed = -1;
    std::function<void()> onFire;
};
} // namespace

TEST_F(EditorFixture, TimersCountTicksOfTheSmallestIntervalAndRetimeForASmallerOne)
{
    CountingTimer fast, slow, faster;
    EXPECT_TRUE(Pavo::RegisterTimerObject(&fast, 15, false));
    Pavo::RegisterTimerObject(&slow, 45, false);
    // The service ticks at the smallest interval: 90 ms are six ticks of 15, and slow fires on
    // every third one, with 45 ms elapsed.
    EXPECT_EQ(Pavo::getTimerBaseInterval(), 15);
    clock.advance(90);
    EXPECT_EQ(fast.fired, 6);
    EXPECT_EQ(slow.fired, 2);
    EXPECT_EQ(slow.lastElapsed, 45);

    Pavo::RegisterTimerObject(&faster, 5, false);
    // Adding a 5 ms timer shortens the tick, and the others must be recounted in it: 15 is now 3
    // ticks and 45 is 9. The next 45 ms therefore give 9, 3 and 1 firings.
    EXPECT_EQ(Pavo::getTimerBaseInterval(), 5);
    fast.fired = slow.fired = 0;
    clock.advance(45);
    EXPECT_EQ(faster.fired, 9);
    EXPECT_EQ(fast.fired, 3);
    EXPECT_EQ(slow.fired, 1);
    Pavo::RemoveTimerObject(&faster);
    Pavo::RemoveTimerObject(&slow);
    Pavo::RemoveTimerObject(&fast);
}

TEST_F(EditorFixture, CallNowFiresAtOnceAndElapsedCountsFromRegistration)
{
    CountingTimer t;
    // Moves the clock off zero before registering, so an elapsed time measured from the clock's
    // start would show up as 37 instead of 30.
    clock.advance(7);
    Pavo::RegisterTimerObject(&t, 30, true);
    EXPECT_EQ(t.fired, 1);
    EXPECT_EQ(t.lastElapsed, 0);
    clock.advance(30);
    EXPECT_EQ(t.fired, 2);
    EXPECT_EQ(t.lastElapsed, 30);
    Pavo::RemoveTimerObject(&t);
}

TEST_F(EditorFixture, DestroyedTimerObjectsAreNeverCalledAndTheLastStopsTheTimer)
{
    CountingTimer keeper;
    auto* doomed = new CountingTimer();
    Pavo::RegisterTimerObject(&keeper, 10, false);
    // Both are due on the same tick and keeper was registered first, so doomed is deleted just
    // before its own turn. Nothing removes it by hand: its destruction has to take it out of the
    // service.
    Pavo::RegisterTimerObject(doomed, 10, false);
    // One entry destroys another during the tick that is about to fire it.
    keeper.onFire = [&] {
        delete doomed;
        doomed = nullptr;
    };
    clock.advance(10);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(keeper.fired, 1);
    keeper.onFire = nullptr;
    clock.advance(10);
    EXPECT_EQ(keeper.fired, 2);
    EXPECT_EQ(Pavo::getTimerEntryCount(), 1u);
    Pavo::RemoveTimerObject(&keeper);
    EXPECT_FALSE(Pavo::isTimerServiceRunning());
    EXPECT_EQ(clock.loop().timerCount(), 0u);
}

// Small helpers -----------------------------------------------------------------------------------------

TEST_F(EditorFixture, AnimationProgressAndEnd)
{
    Pavo::Pavo_Animation once;
    once.start();
    // 50 ms give 0.5, so a full run takes 100 ms here; the next 100 ms overshoot and progress
    // stops at 1.
    clock.advance(50);
    EXPECT_FLOAT_EQ(once.tick(), 0.5f);
    clock.advance(100);
    EXPECT_FLOAT_EQ(once.tick(), 1.f);
    EXPECT_TRUE(once.done());

    Pavo::Pavo_Animation looping;
    looping.loop = true;
    looping.start();
    // The looping one wraps instead: 150 ms is one full run plus half of the next, and it does not
    // count as done.
    clock.advance(150);
    EXPECT_FLOAT_EQ(looping.tick(), 0.5f);
    EXPECT_FALSE(looping.done());

    // The helper also writes the present time back to last, so each call measures from the one
    // before.
    long last = clock.now() - 30;
    EXPECT_FLOAT_EQ(Pavo::getFPSCoeff(last, 1.f), 0.5f);
    EXPECT_EQ(last, clock.now());
}

TEST(CurveCoord, StraightAndBentLines)
{
    const CPoint a(0, 0), b(100, 30);
    const CPoint mid = Pavo::getCurveCoord(a, b, 0.f, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 50.f);
    EXPECT_FLOAT_EQ(mid.y, 15.f);
    // The bend moves the middle of the line off 15 by the same amount either way: 30 * 2/3 = 20
    // for -1 and 30 * 1/3 = 10 for 1.
    const CPoint bent = Pavo::getCurveCoord(a, b, -1.f, 0.5f);
    EXPECT_NEAR(bent.y, 30.0 * 2.0 / 3.0, 1e-4);
    const CPoint up = Pavo::getCurveCoord(a, b, 1.f, 0.5f);
    EXPECT_NEAR(up.y, 30.0 * (1.0 - 2.0 * 0.5 / 1.5), 1e-4);
}

TEST(CurveLine, DrawsOnlyWhenItSpansAPixel)
{
    PlatformUI::HeadlessWindow::install();
    HeadlessFixture fx;
    Pavo::CDrawContext* context = fx.frame->createDrawContext();
    context->setFrameColor(Pavo::CColor(255, 255, 255, 255));
    context->setLineWidth(2);
    // Only half a pixel wide, so nothing is drawn although the line is 40 pixels tall; the byte
    // checked belongs to the pixel at x 10, y 30, on its way down.
    Pavo::curveLine(context, CPoint(10, 10), CPoint(10.5, 50), 0.f);
    const uint8_t* px = fx.frame->getDrawFrameBitmap()->getPixelPtr();
    const uint32_t stride = fx.frame->getDrawFrameBitmap()->getBytesPerRow();
    EXPECT_EQ(px[30 * stride + 10 * 4 + 2], 0);
    // Same start but 100 pixels wide. The check at x 50, y 10 asks for more than 100 rather than
    // full white, which leaves room for smoothed edges.
    Pavo::curveLine(context, CPoint(10, 10), CPoint(110, 10), 0.f);
    EXPECT_GT(px[10 * stride + 50 * 4 + 2], 100);
    context->forget();
}
