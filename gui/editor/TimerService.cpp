/*
 * Serves timer objects of different intervals from one run-loop timer. RegisterTimerObject keeps
 * an entry whose countdown is its interval in ticks of the base interval;
 * __Pavo_TimerItemListCallback counts the entries down and calls onTimer on those that are due.
 * Removing an object while others are live only marks its entry, so the list can change during a
 * tick, and the next tick erases it. When the last live entry goes, the run-loop timer stops and
 * the list is emptied.
 */
#include "gui/editor/TimerService.h"

#include "gui/runloop/RunLoop.h"

#include <time.h>

#include <algorithm>

namespace Pavo
{

namespace
{

long (*gTickSource)() = nullptr;

struct GlobalTimer final : IRunLoopTimerHandler
{
    void onRunLoopTimer() override { __Pavo_TimerItemListCallback(); }
    IRunLoop* loop = nullptr; // the loop the timer runs on; null while none runs
};

// One set per bundle (hidden visibility): the list, the base interval, the run-loop timer, the lock.
std::vector<CTimerListItem> __gPavo_TimerItemList;
long gBaseInterval = 0;
GlobalTimer _gPavoTimer;
Core::Threads::CriticalSection gTimerLock;

void installTimer(long interval)
{
    // The base must be set before the loop divides by it. Every countdown restarts in the new
    // unit: when the base drops from 50 to 25, a 100 ms entry goes from 2 ticks to 4.
    gBaseInterval = interval;
    for (CTimerListItem& item : __gPavo_TimerItemList)
        item.countdown = item.reload = item.interval / gBaseInterval;
    _gPavoTimer.loop = getCurrentRunLoop();
    _gPavoTimer.loop->registerTimer(&_gPavoTimer, static_cast<uint32_t>(interval));
}

void removeTimer()
{
    if (_gPavoTimer.loop) _gPavoTimer.loop->unregisterTimer(&_gPavoTimer);
    _gPavoTimer.loop = nullptr;
}

} // namespace

long Pavo_getTicks()
{
    if (gTickSource) return gTickSource();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
    return static_cast<long>(now.tv_sec) * 1000L + now.tv_nsec / 1000000L;
}

void setTickSource(long (*source)())
{
    gTickSource = source;
}

CTimerObject::~CTimerObject()
{
    // Without this the list would keep a pointer to a destroyed object and a later tick would call
    // it.
    RemoveTimerObject(this);
}

bool checkRemoveTimerListItem(const CTimerListItem& item)
{
    return item.removed;
}

bool RegisterTimerObject(CTimerObject* object, int requested, bool callNow)
{
    if (!object) return _gPavoTimer.loop != nullptr;
    // Zero and negative requests become 1, since the interval may become the base, which is a
    // divisor.
    const long interval = requested < 1 ? 1 : requested;
    // As the idle list does: the service's timer moves to the loop the host adapter set.
    if (_gPavoTimer.loop && _gPavoTimer.loop != getCurrentRunLoop())
    {
        Core::Threads::ScopedLock lock(gTimerLock);
        _gPavoTimer.loop->unregisterTimer(&_gPavoTimer);
        _gPavoTimer.loop = getCurrentRunLoop();
        _gPavoTimer.loop->registerTimer(&_gPavoTimer, static_cast<uint32_t>(gBaseInterval));
    }
    // Stays 0 when no entry is live; no interval is below that, so the running timer is then kept.
    long smallest = 0;
    for (const CTimerListItem& item : __gPavo_TimerItemList)
        if (!item.removed && (smallest == 0 || item.interval < smallest)) smallest = item.interval;

    if (interval < smallest && _gPavoTimer.loop)
    {
        Core::Threads::ScopedLock lock(gTimerLock);
        removeTimer();
        installTimer(interval);
    }
    else if (!_gPavoTimer.loop)
    {
        installTimer(interval);
    }

    Core::Threads::ScopedLock lock(gTimerLock);
    auto entry = std::find_if(__gPavo_TimerItemList.begin(), __gPavo_TimerItemList.end(),
                              [object](const CTimerListItem& item) { return item.object == object; });
    if (callNow) object->onTimer(0);
    // Elapsed time is counted from here, after the optional immediate call, which itself reports
    // 0.
    object->lastTick = Pavo_getTicks();
    // onTimer may have changed the list; look the entry up again.
    entry = std::find_if(__gPavo_TimerItemList.begin(), __gPavo_TimerItemList.end(),
                         [object](const CTimerListItem& item) { return item.object == object; });
    const long ticks = interval / gBaseInterval;
    if (entry != __gPavo_TimerItemList.end())
    {
        // Registering a listed object again gives it the new interval and a fresh countdown
        // instead of a second entry, and revives an entry that was marked but not yet erased.
        entry->interval = interval;
        entry->countdown = entry->reload = ticks;
        entry->removed = false;
    }
    else
    {
        __gPavo_TimerItemList.push_back(CTimerListItem{object, interval, ticks, ticks, false});
    }
    return _gPavoTimer.loop != nullptr;
}

bool RemoveTimerObject(CTimerObject* object)
{
    if (__gPavo_TimerItemList.empty()) return true;
    Core::Threads::ScopedLock lock(gTimerLock);
    size_t live = 0;
    bool ownsOne = false;
    for (const CTimerListItem& item : __gPavo_TimerItemList)
        if (!item.removed)
        {
            ++live;
            ownsOne = ownsOne || item.object == object;
        }
    // Marking is enough while another object is live. With A live and B already marked, removing A
    // finds live == 1 and ownsOne, so it goes on to stop the timer.
    if (__gPavo_TimerItemList.size() > 1 && !(live == 1 && ownsOne))
    {
        for (CTimerListItem& item : __gPavo_TimerItemList)
            if (item.object == object) item.removed = true;
        return true;
    }
    if (ownsOne || __gPavo_TimerItemList.front().object == object)
    {
        // The object owns the only live entry: the run-loop timer stops, so it is never called again.
        removeTimer();
        __gPavo_TimerItemList.clear();
        gBaseInterval = 0;
    }
    return true;
}

void __Pavo_TimerItemListCallback()
{
    // A tick that finds the lock taken is dropped; the countdowns simply resume with the next one.
    if (!gTimerLock.tryEnter()) return;
    if (__gPavo_TimerItemList.empty())
    {
        gTimerLock.leave();
        return;
    }
    __gPavo_TimerItemList.erase(
        std::remove_if(__gPavo_TimerItemList.begin(), __gPavo_TimerItemList.end(), checkRemoveTimerListItem),
        __gPavo_TimerItemList.end());
    const long now = Pavo_getTicks();
    // Index walk: onTimer may append entries or mark some removed.
    for (size_t i = 0; i < __gPavo_TimerItemList.size(); ++i)
    {
        CTimerListItem* item = &__gPavo_TimerItemList[i];
        if (!item->object || item->removed) continue;
        // The value before the decrement decides: a countdown of 4 is seen as 4, 3, 2, 1 and falls
        // due on the fourth tick.
        const long before = item->countdown--;
        if (before > 1) continue;
        CTimerObject* object = item->object;
        object->onTimer(static_cast<int>(now - object->lastTick));
        // onTimer may have removed the last live object, which clears the list and leaves no entry
        // at i.
        if (__gPavo_TimerItemList.empty()) break;
        // An append during onTimer can move the vector's storage, so the old pointer is not used
        // again.
        item = &__gPavo_TimerItemList[i];
        // The object may have been destroyed in its own onTimer; its lastTick is not written then.
        if (item->removed) continue;
        item->countdown = item->reload;
        object->lastTick = now;
    }
    gTimerLock.leave();
}

long getTimerBaseInterval()
{
    return gBaseInterval;
}

bool isTimerServiceRunning()
{
    return _gPavoTimer.loop != nullptr;
}

size_t getTimerEntryCount()
{
    return static_cast<size_t>(std::count_if(__gPavo_TimerItemList.begin(), __gPavo_TimerItemList.end(),
                                             [](const CTimerListItem& item) { return !item.removed; }));
}

void timerServiceRunLoopRetired(IRunLoop* loop)
{
    if (!loop || _gPavoTimer.loop != loop) return;
    Core::Threads::ScopedLock lock(gTimerLock);
    removeTimer();
    if (getTimerEntryCount() == 0)
    {
        __gPavo_TimerItemList.clear();
        gBaseInterval = 0;
        return;
    }
    // The base interval is carried over to the new loop, so the running countdowns keep their
    // meaning.
    _gPavoTimer.loop = getCurrentRunLoop();
    _gPavoTimer.loop->registerTimer(&_gPavoTimer, static_cast<uint32_t>(gBaseInterval));
}

} // namespace Pavo
