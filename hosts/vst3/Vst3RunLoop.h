// The host's Linux run loop (offered by the view's plug frame) as the toolkit's run loop: every timer
// and descriptor the toolkit registers becomes one handler object registered with the host.
#pragma once

#include "gui/runloop/RunLoop.h"
#include "platform/vst3/PlugView.h"

#include <vector>

// Thread contract: main thread only (the host calls its handlers there).
class Vst3RunLoop : public Pavo::IRunLoop
{
public:
    // Holds a reference on the host's loop until destroyed.
    explicit Vst3RunLoop(Steinberg::Linux::IRunLoop* host);
    ~Vst3RunLoop();
    Vst3RunLoop(const Vst3RunLoop&) = delete;
    Vst3RunLoop& operator=(const Vst3RunLoop&) = delete;

    bool registerTimer(Pavo::IRunLoopTimerHandler* handler, uint32_t intervalMs) override;
    void unregisterTimer(Pavo::IRunLoopTimerHandler* handler) override;
    bool registerFd(Pavo::IRunLoopFdHandler* handler, int fd) override;
    void unregisterFd(Pavo::IRunLoopFdHandler* handler) override;
    // Takes every registration back from the host.
    void unregisterAll();

    class TimerLink;
    class FdLink;

private:
    Steinberg::Linux::IRunLoop* host;
    std::vector<TimerLink*> timers;
    std::vector<FdLink*> fds;
};
