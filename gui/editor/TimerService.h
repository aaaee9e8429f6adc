#pragma once
// The toolkit clock and timer service: any number of timer objects at their own intervals, served by
// one run-loop timer that ticks at the smallest interval registered since it was installed.
// Thread contract: main thread only (the run loop's timer fires there); onTimer runs under the
// timer lock, which is recursive, so it may register or remove timer objects.

#include "core/threads/CriticalSection.h"

#include <vector>

namespace Pavo
{

class IRunLoop;

// Milliseconds of the monotonic clock (or of the clock a test installed); callers take differences.
long Pavo_getTicks();
// Tests (the headless window's virtual clock) replace the clock; null restores the monotonic one.
void setTickSource(long (*source)());

class CTimerObject
{
public:
    virtual ~CTimerObject();
    virtual void onTimer(int elapsedMs) { (void)elapsedMs; }

    long lastTick = 0;
};

struct CTimerListItem
{
    CTimerObject* object;
    long interval;
    long countdown;
    long reload;
    bool removed;
};

// Intervals in milliseconds, at least 1. True when the service's run-loop timer runs afterwards.
bool RegisterTimerObject(CTimerObject* object, int intervalMs, bool callNow);
bool RemoveTimerObject(CTimerObject* object);

bool checkRemoveTimerListItem(const CTimerListItem& item);

// The service's state, for tests: the base interval (0 while no timer runs) and the entries.
long getTimerBaseInterval();
bool isTimerServiceRunning();
size_t getTimerEntryCount();
// The run-loop tick itself; the loop calls it through its handler.
void __Pavo_TimerItemListCallback();
// Called by retireRunLoop.
void timerServiceRunLoopRetired(IRunLoop* loop);

} // namespace Pavo
