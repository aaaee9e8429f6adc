// The host's main event loop as the toolkit's run loop: the editor's timers and its X connection are
// served from one host event-loop timer, installed while anything is registered.
#pragma once

#include "gui/runloop/RunLoop.h"
#include "platform/au/EventLoop.h"

// Thread contract: main thread only (the host fires its timers there).
class AuEventLoop final : public Pavo::IRunLoop
{
public:
    // Host timer period: the toolkit's timers fire at most this late.
    static constexpr EventTimerInterval kTickSeconds = 0.005;

    // The bundle's one loop; null when the host offers no event loop.
    static AuEventLoop* get();

    bool registerTimer(Pavo::IRunLoopTimerHandler* handler, uint32_t intervalMs) override;
    void unregisterTimer(Pavo::IRunLoopTimerHandler* handler) override;
    bool registerFd(Pavo::IRunLoopFdHandler* handler, int fd) override;
    void unregisterFd(Pavo::IRunLoopFdHandler* handler) override;
    bool hostTimerInstalled() const { return timer != nullptr; }

private:
    AuEventLoop() = default;
    void update();
    static void tick(EventLoopTimerRef timer, void* self);

    Pavo::CPolledRunLoop polled;
    EventLoopTimerRef timer = nullptr;
};
