/*
 * Passes the host's timer and descriptor callbacks on to toolkit handlers through small
 * reference-counted links. Each registration creates one link, and the lists hold one reference to
 * it while the host may hold others. A handler has at most one timer and one descriptor, because
 * registering again removes the earlier link. Unregistering clears the link's handler before
 * telling the host, then drops the list's reference. The host's loop is referenced from
 * construction to destruction, so links can be taken back until the end.
 */
#include "hosts/vst3/Vst3RunLoop.h"

#include <atomic>

using namespace Steinberg;

namespace
{
// The reference counting of the small objects the host holds while they are registered.
template <class Interface> class Link : public Interface
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (obj == nullptr) return kInvalidArgument;
        if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, Interface::iid))
        {
            *obj = static_cast<Interface*>(this);
            // By the COM rule the caller owns the reference it is given and must release it.
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override
    {
        const uint32 left = --refs;
        // The only place a link is destroyed; the protected destructor keeps others from deleting
        // it while the host holds a reference.
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Link() = default;

private:
    // Starts at 1 for the creator, which gives that reference up when unregistering or when the
    // host refuses the link.
    std::atomic<uint32> refs{1};
};
} // namespace

class Vst3RunLoop::TimerLink : public Link<Linux::ITimerHandler>
{
public:
    explicit TimerLink(Pavo::IRunLoopTimerHandler* h) : handler(h) {}
    void onTimer() override
    {
        if (handler) handler->onRunLoopTimer();
    }
    Pavo::IRunLoopTimerHandler* handler;
};

class Vst3RunLoop::FdLink : public Link<Linux::IEventHandler>
{
public:
    explicit FdLink(Pavo::IRunLoopFdHandler* h) : handler(h) {}
    void onFDIsSet(Linux::FileDescriptor fd) override
    {
        if (handler) handler->onRunLoopFd(fd);
    }
    Pavo::IRunLoopFdHandler* handler;
};

Vst3RunLoop::Vst3RunLoop(Linux::IRunLoop* h) : host(h)
{
    if (host) host->addRef();
}

Vst3RunLoop::~Vst3RunLoop()
{
    // Must run before the release below, since unregistering still calls the host's loop.
    unregisterAll();
    if (host) host->release();
}

bool Vst3RunLoop::registerTimer(Pavo::IRunLoopTimerHandler* handler, uint32_t intervalMs)
{
    if (!host || !handler) return false;
    // Registering again changes the interval: the old registration goes first.
    unregisterTimer(handler);
    auto* link = new TimerLink(handler);
    if (host->registerTimer(link, intervalMs) != kResultOk)
    {
        // The host refused, so dropping the creator's reference frees the link unless something
        // else still holds it.
        link->release();
        return false;
    }
    timers.push_back(link);
    return true;
}

void Vst3RunLoop::unregisterTimer(Pavo::IRunLoopTimerHandler* handler)
{
    for (size_t i = 0; i < timers.size(); ++i)
    {
        TimerLink* link = timers[i];
        if (link->handler != handler) continue;
        // A host that still holds the link after unregistering finds it inert.
        link->handler = nullptr;
        host->unregisterTimer(link);
        link->release();
        // The erase shifts later entries, so the loop returns at once; a handler has no second
        // entry to look for.
        timers.erase(timers.begin() + long(i));
        return;
    }
}

bool Vst3RunLoop::registerFd(Pavo::IRunLoopFdHandler* handler, int fd)
{
    if (!host || !handler || fd < 0) return false;
    // One handler watches one descriptor: registering it with another moves it there.
    unregisterFd(handler);
    auto* link = new FdLink(handler);
    if (host->registerEventHandler(link, fd) != kResultOk)
    {
        link->release();
        return false;
    }
    fds.push_back(link);
    return true;
}

void Vst3RunLoop::unregisterFd(Pavo::IRunLoopFdHandler* handler)
{
    for (size_t i = 0; i < fds.size(); ++i)
    {
        FdLink* link = fds[i];
        if (link->handler != handler) continue;
        link->handler = nullptr;
        host->unregisterEventHandler(link);
        link->release();
        fds.erase(fds.begin() + long(i));
        return;
    }
}

// Each pass removes the last entry, so both loops end. This relies on stored handlers being
// non-null and unique within their list.
void Vst3RunLoop::unregisterAll()
{
    while (!timers.empty()) unregisterTimer(timers.back()->handler);
    while (!fds.empty()) unregisterFd(fds.back()->handler);
}
