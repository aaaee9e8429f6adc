#pragma once
// The listeners of one parameter. The audio thread walks the list while the main thread adds or
// removes entries, and a listener may add or remove listeners from inside its own callback. A walk
// never allocates, locks or waits; the main thread, after a removal, waits for walks that may still
// see the removed entry, so a listener can be destroyed as soon as it has been removed.

#include <atomic>
#include <memory>
#include <vector>

namespace Arvo
{

class ParameterChangeListener;
class ParameterProperty;

class ParameterListenerList
{
public:
    ParameterListenerList() = default;
    ParameterListenerList(const ParameterListenerList&) = delete;
    ParameterListenerList& operator=(const ParameterListenerList&) = delete;
    ~ParameterListenerList();

    // Main thread; may allocate, never waits. Appends unless present; false when it was already there
    // (or null).
    bool add(ParameterChangeListener* listener);
    // Main thread; may allocate and waits for walks running on other threads to finish, so never call
    // it holding a lock that a listener takes. Removes every entry of the listener; afterwards no walk
    // calls it (called from inside a callback: no walk on this thread).
    void remove(ParameterChangeListener* listener);
    bool contains(const ParameterChangeListener* listener) const;
    int size() const;

    // Any thread; never allocates, locks or waits. Calls the listeners present when the walk starts,
    // last registered first, skipping the sender and any entry removed meanwhile.
    void notify(ParameterProperty* property, const ParameterChangeListener* sender);

private:
    struct Block
    {
        explicit Block(int cap) : capacity(cap), entries(new std::atomic<ParameterChangeListener*>[cap]()) {}
        int capacity;
        std::atomic<int> count{0};
        std::unique_ptr<std::atomic<ParameterChangeListener*>[]> entries;
    };

    void replace(int capacity);
    void synchronize();
    void tryFreeRetired();
    void freeRetired();

    std::atomic<Block*> current_{nullptr};
    std::vector<Block*> retired_;
    // Walks count themselves in the half of the current epoch; a writer moves the epoch on and waits
    // for the old half to drain (a grace period).
    std::atomic<unsigned> epoch_{0};
    std::atomic<int> walkers_[2] = {0, 0};
};

} // namespace Arvo
