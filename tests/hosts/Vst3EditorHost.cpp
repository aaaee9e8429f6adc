/*
 * Serves a plug-in's editor with descriptor events and timers on the thread that calls run. The
 * plug-in can reach the loop by asking PlugFrame for its interface, and registers its handlers
 * there; run then calls them back until its time is up. The loop takes a reference to a handler
 * when it is registered and gives it back when it is unregistered.
 */
#include "tests/hosts/Vst3EditorHost.h"

#include <poll.h>

#include <algorithm>

namespace ZhTest
{

tresult HostRunLoop::queryInterface(const TUID iid, void** obj)
{
    if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(this);
        addRef();
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult HostRunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (!handler) return kInvalidArgument;
    handler->addRef();
    fds.push_back({handler, fd});
    return kResultOk;
}

tresult HostRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    for (auto it = fds.begin(); it != fds.end(); ++it)
        if (it->handler == handler)
        {
            fds.erase(it);
            // Released after its entry is gone, as this may destroy the handler. One call removes
            // one registration.
            handler->release();
            return kResultOk;
        }
    return kResultFalse;
}

tresult HostRunLoop::registerTimer(Linux::ITimerHandler* handler, uint64 milliseconds)
{
    if (!handler) return kInvalidArgument;
    handler->addRef();
    // A request for 0 ms becomes 1, so that the next due time lies after the current one.
    const auto interval = std::chrono::milliseconds(std::max<uint64>(milliseconds, 1));
    timers.push_back({handler, interval, Clock::now() + interval});
    return kResultOk;
}

tresult HostRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->handler == handler)
        {
            timers.erase(it);
            handler->release();
            return kResultOk;
        }
    return kResultFalse;
}

void HostRunLoop::run(int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end)
    {
        std::vector<pollfd> set;
        for (const Fd& f : fds) set.push_back({f.fd, POLLIN, 0});
        ::poll(set.data(), set.size(), 5);
        // Handlers may unregister themselves (or others) while called: work on copies.
        const std::vector<Fd> ready = fds;
        // set and ready match by index because no handler has run since set was built. any_of
        // skips a handler that an earlier one unregistered in this pass, as it may no longer
        // exist.
        for (size_t i = 0; i < set.size() && i < ready.size(); ++i)
            if (set[i].revents & POLLIN)
                if (std::any_of(fds.begin(), fds.end(), [&](const Fd& f) { return f.handler == ready[i].handler; }))
                    ready[i].handler->onFDIsSet(ready[i].fd);
        const auto now = Clock::now();
        const std::vector<Timer> due = timers;
        for (const Timer& t : due)
        {
            auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& x) { return x.handler == t.handler; });
            if (it == timers.end() || it->due > now) continue;
            // Stored before onTimer, which may change timers and so invalidate the iterator. A 20
            // ms timer due at 100 and seen at 103 is next due at 123.
            it->due = now + it->interval;
            t.handler->onTimer();
        }
    }
}

tresult PlugFrame::queryInterface(const TUID iid, void** obj)
{
    if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, IPlugFrame::iid))
    {
        *obj = static_cast<IPlugFrame*>(this);
        addRef();
        return kResultOk;
    }
    if (loop) return loop->queryInterface(iid, obj);
    *obj = nullptr;
    return kNoInterface;
}

} // namespace ZhTest
