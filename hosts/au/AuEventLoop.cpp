/*
 * Drives the toolkit's timers and file descriptors from the host. Each register or unregister call
 * changes the polled loop and then runs update(), which installs or removes the host timer to
 * match what is left. While that timer runs, tick() pumps the polled loop with the current tick
 * count.
 */
#include "hosts/au/AuEventLoop.h"

#include "gui/editor/TimerService.h"
#include "platform/au/HostServices.h"

#include <new>

AuEventLoop* AuEventLoop::get()
{
    const AUPlatform::HostServices& host = AUPlatform::hostServices();
    if (!host.getMainEventLoop || !host.installEventLoopTimer || !host.removeEventLoopTimer) return nullptr;
    // Never destroyed: the toolkit's lists may still unregister from it while the bundle unloads. It
    // holds no memory and no host timer once nothing is registered.
    alignas(AuEventLoop) static unsigned char storage[sizeof(AuEventLoop)];
    static AuEventLoop* loop = new (storage) AuEventLoop();
    return loop;
}

bool AuEventLoop::registerTimer(Pavo::IRunLoopTimerHandler* handler, uint32_t intervalMs)
{
    // The registration comes first, because update() decides from the polled loop's counts.
    const bool done = polled.registerTimer(handler, intervalMs);
    update();
    return done;
}

void AuEventLoop::unregisterTimer(Pavo::IRunLoopTimerHandler* handler)
{
    polled.unregisterTimer(handler);
    update();
}

bool AuEventLoop::registerFd(Pavo::IRunLoopFdHandler* handler, int fd)
{
    const bool done = polled.registerFd(handler, fd);
    update();
    return done;
}

void AuEventLoop::unregisterFd(Pavo::IRunLoopFdHandler* handler)
{
    polled.unregisterFd(handler);
    update();
}

void AuEventLoop::update()
{
    const AUPlatform::HostServices& host = AUPlatform::hostServices();
    const bool wanted = polled.timerCount() + polled.fdCount() > 0;
    if (wanted && timer == nullptr)
    {
        EventLoopTimerRef made = nullptr;
        // The timer is kept only on success. After a failure it stays null, and the next register
        // or unregister call tries again if anything is still registered.
        if (host.installEventLoopTimer(host.getMainEventLoop(), kTickSeconds, kTickSeconds, tick, this, &made) ==
            noErr)
            timer = made;
    }
    else if (!wanted && timer != nullptr)
    {
        host.removeEventLoopTimer(timer);
        timer = nullptr;
    }
}

void AuEventLoop::tick(EventLoopTimerRef, void* self)
{
    static_cast<AuEventLoop*>(self)->polled.pump(Pavo::Pavo_getTicks());
}
