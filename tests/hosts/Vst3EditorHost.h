// The editor side of our VST 3 test host: a plug frame that offers the host's Linux run loop, and
// that run loop, which polls the registered descriptors and fires the registered timers when run.
#pragma once

#include "tests/hosts/Vst3Host.h"

#include <chrono>
#include <vector>

namespace ZhTest
{

class HostRunLoop : public HostObject<Linux::IRunLoop>
{
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override;
    tresult registerTimer(Linux::ITimerHandler* handler, uint64 milliseconds) override;
    tresult unregisterTimer(Linux::ITimerHandler* handler) override;

    // The host's GUI loop for ms milliseconds.
    void run(int ms);
    size_t handlerCount() const { return fds.size(); }
    size_t timerCount() const { return timers.size(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Fd
    {
        Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    std::vector<Fd> fds;
    std::vector<Timer> timers;
};

class PlugFrame : public HostObject<IPlugFrame>
{
public:
    explicit PlugFrame(HostRunLoop* loop) : loop(loop) {}
    tresult queryInterface(const TUID iid, void** obj) override;
    tresult resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }

private:
    HostRunLoop* loop;
};

} // namespace ZhTest
