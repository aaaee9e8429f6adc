#include "gui/editor/IdleList.h"

#include "gui/editor/CPavoraEditor.h"

#include <algorithm>

namespace Arvo
{

IdleList idleList;

bool canRemove(const idleListItem& item)
{
    return item.removed;
}

IdleList::~IdleList()
{
    removeTimer();
    items.clear();
}

void IdleList::removeTimer()
{
    if (loop) loop->unregisterTimer(this);
    loop = nullptr;
}

void IdleList::add(Pavo::CPavoraEditor* editor)
{
    Core::Threads::ScopedLock hold(lock);
    items.push_back(idleListItem{editor, false});
    // The timer follows the loop the host adapter set: a timer left on another loop (the editor-idle
    // loop of an earlier editor) would never tick on a host that runs only its own.
    if (loop && loop != Pavo::getCurrentRunLoop()) removeTimer();
    if (!loop)
    {
        loop = Pavo::getCurrentRunLoop();
        loop->registerTimer(this, interval);
    }
}

void IdleList::remove(Pavo::CPavoraEditor* editor)
{
    Core::Threads::ScopedLock hold(lock);
    for (idleListItem& item : items)
        if (item.editor == editor) item.removed = true;
}

void IdleList::TimerCallback()
{
    if (!lock.tryEnter()) return;
    if (items.empty())
    {
        removeTimer();
        lock.leave();
        return;
    }
    items.erase(std::remove_if(items.begin(), items.end(), canRemove), items.end());
    if (items.empty())
    {
        // The last editors left since the previous tick: no tick is needed to find that out again.
        removeTimer();
        lock.leave();
        return;
    }
    // Index walk: an editor's idle may open or close editors (add appends, remove only marks).
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].removed) continue;
        Pavo::CPavoraEditor* editor = items[i].editor;
        if (editor && editor->isOpen()) editor->idle();
    }
    lock.leave();
}

void IdleList::runLoopRetired(Pavo::IRunLoop* retired)
{
    Core::Threads::ScopedLock hold(lock);
    if (!retired || loop != retired) return;
    removeTimer();
    items.erase(std::remove_if(items.begin(), items.end(), canRemove), items.end());
    if (items.empty()) return;
    loop = Pavo::getCurrentRunLoop();
    loop->registerTimer(this, interval);
}

} // namespace Arvo
