/*
 * Runs the lock, event, thread, sleep, atomic and role code on real threads, and judges it by what
 * a second thread sees, by return values and by elapsed time. The cases are independent of each
 * other; the kill case and its worker share a loop counter. Where one thread must reach a point
 * before the other goes on, a promise, that counter or a short sleep sets the order. Locals that a
 * thread uses by reference or pointer stay alive because the case waits for that thread's work
 * before it returns.
 */
#include "core/threads/Atomic.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/Thread.h"
#include "core/threads/ThreadEvent.h"
#include "core/threads/ThreadRole.h"
#include "core/threads/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace Core::Threads;
using namespace std::chrono_literals;

namespace
{
// The try needs another thread because the section is reentrant: its owner would succeed every
// time. launch::async forces that thread, since a deferred task would run in the caller inside
// get(). The same thread that takes the section also leaves it.
bool tryFromOtherThread(CriticalSection& section)
{
    return std::async(std::launch::async, [&] {
               bool taken = section.tryEnter();
               if (taken) section.leave();
               return taken;
           })
        .get();
}
} // namespace

TEST(CriticalSection, IsReentrantAndUsableWithoutInit)
{
    CriticalSection section; // no initSection: usable from construction
    section.enter();
    // The owner now holds two levels, so one leave is not enough to let the other thread in.
    EXPECT_TRUE(section.tryEnter());
    EXPECT_FALSE(tryFromOtherThread(section));
    section.leave();
    EXPECT_FALSE(tryFromOtherThread(section));
    section.leave();
    EXPECT_TRUE(tryFromOtherThread(section));
    // Repeated init and free calls must be harmless, and the section must still work after being
    // freed.
    section.initSection();
    section.initSection();
    section.freeSection();
    section.freeSection();
    section.enter();
    section.leave();
}

TEST(ThreadEvent, TriggerAndSetSemantics)
{
    ThreadEvent event;
    event.trigger();
    event.wait();
    event.wait(); // no auto-reset: the flag stays
    event.autoReset = 1;
    event.wait(); // clears it
    // The wait before this one consumed the flag, so with nothing setting it again this one times
    // out.
    EXPECT_FALSE(event.waitFor(20));
    event.set();
    event.wait();

    // set while another thread waits does not wake it; trigger does.
    event.reset();
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event.wait();
        woke = true;
    });
    // The pause lets the waiter block first. Were the flag set before its wait began, that wait
    // would return at once and the check for a sleeping waiter would fail.
    std::this_thread::sleep_for(50ms);
    event.set();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(woke.load());
    event.trigger();
    waiter.join();
    EXPECT_TRUE(woke.load());
}

TEST(Thread, JoinFromInsideReturnsAtOnce)
{
    // The body may start before new has returned, so the thread gets its own pointer through the
    // promise and blocks until it is there.
    std::promise<thread_t*> self;
    auto selfFuture = self.get_future().share();
    std::atomic<bool> joinedInside{false};
    auto* thread = new thread_t([&] {
        thread_t* me = selfFuture.get();
        EXPECT_FALSE(me->joinable());
        // A thread that really waited for its own end would never finish.
        me->join();
        joinedInside = true;
    });
    self.set_value(thread);
    thread->join();
    EXPECT_TRUE(joinedInside.load());
    // Unlike std::thread, the object still counts as joinable after a join.
    EXPECT_TRUE(thread->joinable());
    delete thread;
}

TEST(Thread, SelfDeletingThreadCleansUp)
{
    std::promise<void> done;
    auto finished = done.get_future();
    new thread_t([&] { done.set_value(); }, thread_t::kDeleteSelf);
    // The promise is fulfilled inside the body, while the thread object still exists, hence the
    // extra pause before the test ends.
    EXPECT_EQ(finished.wait_for(5s), std::future_status::ready);
    std::this_thread::sleep_for(20ms); // under ASan, a leak of the thread_t would be reported
}

namespace
{
std::atomic<int> gLoops{0};
void* sleepyWorker(void*)
{
    threadAllowCancel();
    while (!threadShouldStop())
    {
        ++gLoops;
        // This sleep is longer than the 5 s the kill case allows, so that case passes only if the
        // kill cuts the sleep short.
        threadSleep(10000);
    }
    return reinterpret_cast<void*>(42);
}
void* quickWorker(void* argument)
{
    *static_cast<int*>(argument) = 7;
    return nullptr;
}
} // namespace

TEST(Thread, KillStopsCooperativelyAndWakesSleep)
{
    ThreadHandle handle = createThread(sleepyWorker, nullptr, -1); // a refused priority is ignored
    ASSERT_NE(handle, nullptr);
    while (gLoops.load() == 0) std::this_thread::sleep_for(1ms);
    auto start = std::chrono::steady_clock::now();
    killThread(handle);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    releaseThreadHandle(handle);

    int value = 0;
    ThreadHandle quick = createThread(quickWorker, &value, -2);
    ASSERT_NE(quick, nullptr);
    // The wait must come before the read of value, which the worker writes through a pointer into
    // this stack frame.
    EXPECT_EQ(waitForThreadDone(quick), 0);
    EXPECT_EQ(value, 7);
    releaseThreadHandle(quick);
    EXPECT_EQ(createThread(nullptr, nullptr, 0), nullptr);
}

TEST(Thread, SleepAndTicks)
{
    auto start = std::chrono::steady_clock::now();
    threadSleep(0);
    threadSleep(-5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5ms);
    uint32_t before = Core::Time::getTicks();
    threadSleep(200);
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0xB8 is
    // still 200.
    uint32_t elapsed = Core::Time::getTicks() - before;
    EXPECT_GE(elapsed, 200u);
    EXPECT_LT(elapsed, 400u);
    EXPECT_FALSE(threadShouldStop());
}

TEST(Atomic, ReturnsThePreviousValue)
{
    int counter = 1;
    EXPECT_EQ(Arvo::AtomicIncrement(counter), 1);
    EXPECT_EQ(counter, 2);
    counter = 1;
    EXPECT_EQ(Arvo::AtomicDecrement(counter), 1);
    EXPECT_EQ(counter, 0);
}

// Each case runs on a thread of its own, which starts without a mark.
TEST(ThreadRole, FirstCheckClaimsAndMarksAdd)
{
    std::thread([] {
        EXPECT_TRUE(claimThreadRole(kAudioThreadRole)); // a process call on a new thread
        EXPECT_TRUE(claimThreadRole(kAudioThreadRole));
        EXPECT_FALSE(claimThreadRole(kMainThreadRole)); // then asking for the state there
        markThreadRole(kMainThreadRole);                // a thread that also creates instances
        EXPECT_TRUE(claimThreadRole(kMainThreadRole));
        EXPECT_TRUE(claimThreadRole(kAudioThreadRole));
    }).join();
    std::thread([] {
        markThreadRole(kMainThreadRole); // the factory
        EXPECT_FALSE(claimThreadRole(kAudioThreadRole));
        markThreadRole(kAudioThreadRole); // activation on the same thread
        EXPECT_TRUE(claimThreadRole(kAudioThreadRole));
    }).join();
}

#ifndef NDEBUG
TEST(ThreadRoleDeathTest, ContradictedContractAborts)
{
    // The threadsafe style runs the test binary afresh for the child process instead of relying on
    // a bare fork, which suits statements that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The audio check claims the unmarked thread for audio, so the main-thread check after it
    // contradicts that claim and aborts.
    EXPECT_DEATH(std::thread([] {
                     ZH_ASSERT_AUDIO_THREAD();
                     ZH_ASSERT_MAIN_THREAD();
                 }).join(),
                 "off the host's main thread");
    EXPECT_DEATH(std::thread([] {
                     ZH_MARK_MAIN_THREAD();
                     ZH_ASSERT_AUDIO_THREAD();
                 }).join(),
                 "off the host's audio thread");
}
#endif
