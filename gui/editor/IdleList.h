#pragma once
// The process-wide list of open editors, idled every 25 ms by one run-loop timer that the first
// editor installs and the first tick finding the list empty removes.
// Thread contract: main thread only. The list lock is held by add, remove and the whole tick, which
// only tries each editor's lock, so a closing editor is skipped, never waited for.

#include "core/threads/CriticalSection.h"
#include "gui/runloop/RunLoop.h"

#include <vector>

namespace Pavo
{
class CPavoraEditor;
}

namespace Arvo
{

struct idleListItem
{
    Pavo::CPavoraEditor* editor;
    bool removed;
};

bool canRemove(const idleListItem& item);

class IdleList : private Pavo::IRunLoopTimerHandler
{
public:
    static constexpr uint32_t kIntervalMs = 25;

    IdleList() = default;
    virtual ~IdleList();

    void add(Pavo::CPavoraEditor* editor);
    // Marks the editor's items; the next tick drops them, so removing from inside a tick is safe.
    void remove(Pavo::CPavoraEditor* editor);
    void TimerCallback();

    bool isTimerInstalled() const { return loop != nullptr; }
    size_t size() const { return items.size(); }
    void runLoopRetired(Pavo::IRunLoop* retired);

private:
    void onRunLoopTimer() override { TimerCallback(); }
    void removeTimer();

    std::vector<idleListItem> items;
    Core::Threads::CriticalSection lock;
    uint32_t interval = kIntervalMs;
    Pavo::IRunLoop* loop = nullptr; // the loop the timer is installed on; null while none is
};

extern IdleList idleList;

} // namespace Arvo
