#include "core/params/ParameterListenerList.h"

#include "core/params/ParameterChangeListener.h"

#include <algorithm>
#include <thread>

namespace Arvo
{
ParameterListenerList::~ParameterListenerList()
{
    delete current_.load();
    for (Block* b : retired_)
        delete b;
}

bool ParameterListenerList::contains(const ParameterChangeListener* listener) const
{
    const Block* b = current_.load();
    if (!b || !listener) return false;
    const int n = b->count.load();
    for (int i = 0; i < n; ++i)
        if (b->entries[i].load() == listener) return true;
    return false;
}

int ParameterListenerList::size() const
{
    const Block* b = current_.load();
    if (!b) return 0;
    int live = 0;
    const int n = b->count.load();
    for (int i = 0; i < n; ++i)
        if (b->entries[i].load()) ++live;
    return live;
}

// Publishes a compacted copy; the old array stays readable for walks that already hold it.
void ParameterListenerList::replace(int capacity)
{
    Block* old = current_.load();
    Block* fresh = new Block(capacity);
    int n = 0;
    if (old)
    {
        const int count = old->count.load();
        for (int i = 0; i < count; ++i)
            if (ParameterChangeListener* l = old->entries[i].load())
            {
                fresh->effect[n].store(old->effect[i].load());
                fresh->entries[n++].store(l);
            }
    }
    fresh->count.store(n);
    current_.store(fresh);
    if (old) retired_.push_back(old);
}

// A walk counts itself before it reads anything, so one that read the epoch before a move but counts
// itself after the writer saw its half empty still reads only what the writer published before.
// Moving twice waits for both halves, so every walk that may hold a retired array or a cleared entry
// has ended; new walks go to the other half meanwhile, so the wait always ends. All operations are
// sequentially consistent, which this reasoning needs.
void ParameterListenerList::synchronize()
{
    if (walkingHere()) return; // inside a callback: keep the retired arrays for a later call
    for (int move = 0; move < 2; ++move)
    {
        const unsigned old = epoch_.fetch_add(1);
        while (walkers_[old & 1].load() != 0)
            std::this_thread::yield();
    }
    freeRetired();
}

// Without waiting: when no walk is counted in either half, a walk that has yet to count itself will
// read the array published before this check, so the retired ones can go.
void ParameterListenerList::tryFreeRetired()
{
    if (!walkingHere() && walkers_[0].load() == 0 && walkers_[1].load() == 0) freeRetired();
}

void ParameterListenerList::freeRetired()
{
    for (Block* b : retired_)
        delete b;
    retired_.clear();
}

bool ParameterListenerList::add(ParameterChangeListener* listener, bool effectListener)
{
    if (!listener || contains(listener)) return false;
    Block* b = current_.load();
    const bool grow = !b || b->count.load() == b->capacity;
    if (grow)
    {
        replace(std::max(4, 2 * (size() + 1)));
        b = current_.load();
    }
    const int n = b->count.load();
    b->effect[n].store(effectListener);
    b->entries[n].store(listener);
    b->count.store(n + 1);
    if (grow) tryFreeRetired();
    return true;
}

void ParameterListenerList::remove(ParameterChangeListener* listener)
{
    Block* b = current_.load();
    if (!b || !listener) return;
    auto clear = [listener](Block* block)
    {
        bool found = false;
        const int n = block->count.load();
        for (int i = 0; i < n; ++i)
        {
            ParameterChangeListener* expected = listener;
            found |= block->entries[i].compare_exchange_strong(expected, nullptr);
        }
        return found;
    };
    // A walk on this thread may still be running over a retired array.
    for (Block* r : retired_)
        clear(r);
    if (!clear(b)) return;
    replace(b->capacity);
    synchronize();
}

int ParameterListenerList::enterWalk()
{
    const std::thread::id self = std::this_thread::get_id();
    for (int i = 0; i < kWalkerSlots; ++i)
        if (walkerThreads_[i].load() == self)
        {
            ++walkerDepth_[i];
            return i;
        }
    for (int i = 0; i < kWalkerSlots; ++i)
    {
        std::thread::id none;
        if (walkerThreads_[i].compare_exchange_strong(none, self))
        {
            walkerDepth_[i] = 1;
            return i;
        }
    }
    return -1;
}

void ParameterListenerList::leaveWalk(int slot)
{
    if (slot < 0) return;
    if (--walkerDepth_[slot] == 0) walkerThreads_[slot].store(std::thread::id());
}

bool ParameterListenerList::walkingHere() const
{
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& t : walkerThreads_)
        if (t.load() == self) return true;
    return false;
}

void ParameterListenerList::notify(ParameterProperty* property, const ParameterChangeListener* sender,
                                   Audience audience)
{
    const int slot = enterWalk();
    const unsigned half = epoch_.load() & 1;
    walkers_[half].fetch_add(1);
    if (Block* b = current_.load())
    {
        for (int i = b->count.load() - 1; i >= 0; --i)
        {
            ParameterChangeListener* l = b->entries[i].load();
            if (!l || l == sender) continue;
            if (audience != Audience::kAll && b->effect[i].load() != (audience == Audience::kEffect))
                continue;
            l->parameterChanged(property);
        }
    }
    walkers_[half].fetch_sub(1);
    leaveWalk(slot);
}

} // namespace Arvo
