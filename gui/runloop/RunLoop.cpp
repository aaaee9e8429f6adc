/*
 * Calls timer and descriptor handlers on the thread that calls pump, and remembers which loop is
 * current. Handlers may register or unregister during their own call, so removal only marks an
 * entry, and sweep erases marked ones once depth is back to zero. pump walks the lists by index
 * for the same reason, as a registration can reallocate them. Time comes only from the value given
 * to pump, and new timers count from the last one.
 */
#include "gui/runloop/RunLoop.h"

#include "gui/editor/IdleList.h"
#include "gui/editor/TimerService.h"

#include <poll.h>

#include <algorithm>
#include <new>

namespace Pavo
{

namespace
{
// Not owned; null stands for the editor-idle loop.
IRunLoop* gCurrent = nullptr;
// Descriptors polled per pump; a window has one.
constexpr size_t kMaxPolledFds = 16;
} // namespace

CPolledRunLoop::CPolledRunLoop(bool pollDescriptors) : poll(pollDescriptors) {}

bool CPolledRunLoop::registerTimer(IRunLoopTimerHandler* handler, uint32_t intervalMs)
{
    if (!handler) return false;
    // At least 1, so that a timer added or changed by a handler falls due after the current pump
    // and cannot fire again within it.
    const long interval = intervalMs == 0 ? 1 : static_cast<long>(intervalMs);
    // Entries marked removed are passed over, so a handler that unregisters and registers again
    // during a dispatch gets a fresh entry.
    for (Timer& t : timers)
        if (t.handler == handler && !t.removed)
        {
            t.interval = interval;
            t.due = lastNow + interval;
            return true;
        }
    timers.push_back(Timer{handler, interval, lastNow + interval, false});
    return true;
}

void CPolledRunLoop::unregisterTimer(IRunLoopTimerHandler* handler)
{
    for (Timer& t : timers)
        if (t.handler == handler) t.removed = true;
    sweep();
}

bool CPolledRunLoop::registerFd(IRunLoopFdHandler* handler, int fd)
{
    if (!handler || fd < 0) return false;
    for (Fd& f : fds)
        if (f.handler == handler && !f.removed)
        {
            f.fd = fd;
            return true;
        }
    fds.push_back(Fd{handler, fd, false});
    return true;
}

void CPolledRunLoop::unregisterFd(IRunLoopFdHandler* handler)
{
    for (Fd& f : fds)
        if (f.handler == handler) f.removed = true;
    sweep();
}

void CPolledRunLoop::sweep()
{
    // Entries leave the lists only when no dispatch walks them.
    if (depth > 0) return;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](const Timer& t) { return t.removed; }),
                 timers.end());
    fds.erase(std::remove_if(fds.begin(), fds.end(), [](const Fd& f) { return f.removed; }), fds.end());
    // An idle loop holds no memory, so one that outlives its library's unload leaks nothing.
    if (timers.empty()) std::vector<Timer>().swap(timers);
    if (fds.empty()) std::vector<Fd>().swap(fds);
}

void CPolledRunLoop::pump(long nowMs)
{
    lastNow = nowMs;
    ++depth;
    if (poll && !fds.empty())
    {
        pollfd polled[kMaxPolledFds];
        size_t n = 0;
        for (size_t i = 0; i < fds.size() && n < kMaxPolledFds; ++i)
            if (!fds[i].removed) polled[n++] = pollfd{fds[i].fd, POLLIN, 0};
        // The zero timeout makes poll return at once, so the host's thread never waits here.
        if (n > 0 && ::poll(polled, n, 0) > 0)
            for (size_t k = 0; k < n; ++k)
            {
                if (!(polled[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                // Handlers are looked up again by descriptor, because an earlier call may have
                // removed or replaced entries since the array was filled.
                for (size_t i = 0; i < fds.size(); ++i)
                    if (!fds[i].removed && fds[i].fd == polled[k].fd) fds[i].handler->onRunLoopFd(fds[i].fd);
            }
    }
    for (size_t i = 0; i < timers.size(); ++i)
    {
        if (timers[i].removed || timers[i].due > nowMs) continue;
        // Stepping from the old due time keeps the rhythm: with interval 50 and due 100, a pump at
        // 110 gives 150, while one at 260 skips ahead to 310. This happens before the call, so an
        // interval the handler sets is not overwritten.
        timers[i].due += timers[i].interval;
        if (timers[i].due <= nowMs) timers[i].due = nowMs + timers[i].interval;
        timers[i].handler->onRunLoopTimer();
    }
    // Lowered before sweep, which does nothing while depth is above zero; with nested pumps only
    // the outermost one erases.
    --depth;
    sweep();
}

bool CPolledRunLoop::nextDue(long& dueMs) const
{
    // The flag lets the first live timer win without reading dueMs, which the caller may leave
    // unset.
    bool any = false;
    for (const Timer& t : timers)
        if (!t.removed && (!any || t.due < dueMs))
        {
            dueMs = t.due;
            any = true;
        }
    return any;
}

size_t CPolledRunLoop::timerCount() const
{
    return static_cast<size_t>(std::count_if(timers.begin(), timers.end(), [](const Timer& t) { return !t.removed; }));
}

size_t CPolledRunLoop::fdCount() const
{
    return static_cast<size_t>(std::count_if(fds.begin(), fds.end(), [](const Fd& f) { return !f.removed; }));
}

CPolledRunLoop& getEditorIdleRunLoop()
{
    // Never destroyed: the idle list and the timer service may still unregister from it at unload.
    // It lives in the library's static storage, not on the heap, and holds nothing once idle.
    alignas(CPolledRunLoop) static unsigned char storage[sizeof(CPolledRunLoop)];
    static CPolledRunLoop* loop = new (storage) CPolledRunLoop(true);
    return *loop;
}

IRunLoop* getCurrentRunLoop()
{
    return gCurrent ? gCurrent : &getEditorIdleRunLoop();
}

void setCurrentRunLoop(IRunLoop* loop)
{
    gCurrent = loop;
}

void retireRunLoop(IRunLoop* loop)
{
    if (!loop) return;
    // Cleared before the two notices, so getCurrentRunLoop no longer answers with the retiring
    // loop while they run.
    if (gCurrent == loop) gCurrent = nullptr;
    Arvo::idleList.runLoopRetired(loop);
    timerServiceRunLoopRetired(loop);
}

void pumpEditorIdle()
{
    // Pumps the editor-idle loop even when a host loop is current.
    getEditorIdleRunLoop().pump(Pavo_getTicks());
}

} // namespace Pavo
