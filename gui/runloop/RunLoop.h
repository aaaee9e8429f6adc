#pragma once
// Where the toolkit's timers and the window's event source run: the host's run loop (the VST 3
// Linux run loop, wrapped by the adapter) or, for hosts that only call an editor idle, a loop that
// those idle calls pump. Never a thread of our own: every handler runs on the host's GUI thread.
// Thread contract: main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Pavo
{

class IRunLoopTimerHandler
{
public:
    virtual void onRunLoopTimer() = 0;

protected:
    ~IRunLoopTimerHandler() = default;
};

class IRunLoopFdHandler
{
public:
    // The descriptor is readable (or the loop cannot tell and asks anyway).
    virtual void onRunLoopFd(int fd) = 0;

protected:
    ~IRunLoopFdHandler() = default;
};

class IRunLoop
{
public:
    // A handler is registered at most once; registering it again changes its interval. After
    // unregister returns, the handler is never called again, even from a dispatch under way.
    virtual bool registerTimer(IRunLoopTimerHandler* handler, uint32_t intervalMs) = 0;
    virtual void unregisterTimer(IRunLoopTimerHandler* handler) = 0;
    virtual bool registerFd(IRunLoopFdHandler* handler, int fd) = 0;
    virtual void unregisterFd(IRunLoopFdHandler* handler) = 0;

protected:
    ~IRunLoop() = default;
};

// A loop driven from outside: pump(now) calls the handlers of ready descriptors and due timers.
class CPolledRunLoop : public IRunLoop
{
public:
    // pollDescriptors false: descriptors are recorded but never polled (the headless window has none).
    explicit CPolledRunLoop(bool pollDescriptors = true);
    virtual ~CPolledRunLoop() = default;

    bool registerTimer(IRunLoopTimerHandler* handler, uint32_t intervalMs) override;
    void unregisterTimer(IRunLoopTimerHandler* handler) override;
    bool registerFd(IRunLoopFdHandler* handler, int fd) override;
    void unregisterFd(IRunLoopFdHandler* handler) override;

    // Main thread. A timer late by more than its interval fires once, not once per missed interval.
    void pump(long nowMs);
    // The earliest time a timer falls due; false without timers.
    bool nextDue(long& dueMs) const;
    size_t timerCount() const;
    size_t fdCount() const;

private:
    struct Timer
    {
        IRunLoopTimerHandler* handler;
        long interval;
        long due;
        bool removed;
    };
    struct Fd
    {
        IRunLoopFdHandler* handler;
        int fd;
        bool removed;
    };
    void sweep();

    std::vector<Timer> timers;
    std::vector<Fd> fds;
    bool poll;
    int depth = 0;
    long lastNow = 0;
};

// The loop new timers and windows go to: the one the host adapter set, else the editor-idle loop.
IRunLoop* getCurrentRunLoop();
// Main thread, before opening an editor on a host that offers a run loop; null: the editor-idle loop.
void setCurrentRunLoop(IRunLoop* loop);
// Main thread, before the adapter destroys a loop it set: the toolkit's timers move to the current
// loop (the editor-idle loop when this one was current). Close the loop's editors first.
void retireRunLoop(IRunLoop* loop);

// The loop for hosts that only call an editor idle, and that call (VST 2.4 effEditIdle).
CPolledRunLoop& getEditorIdleRunLoop();
void pumpEditorIdle();

} // namespace Pavo
