#pragma once
// The listeners of one parameter. The audio thread walks the list while the main thread adds or
// removes entries, and a listener may add or remove listeners from inside its own callback. A walk
// never allocates, locks or waits; the main thread, after a removal, waits for walks that may still
// see the removed entry, so a listener can be destroyed as soon as it has been removed.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Arvo
{

class ParameterChangeListener;
class ParameterProperty;

class ParameterListenerList
{
public:
    // Which listeners a walk calls: the effect's own (DSP state), the others (editor, host), or all.
    enum class Audience
    {
        kAll,
        kEffect,
        kOthers
    };

    ParameterListenerList() = default;
    ParameterListenerList(const ParameterListenerList&) = delete;
    ParameterListenerList& operator=(const ParameterListenerList&) = delete;
    ~ParameterListenerList();

    // Main thread; may allocate, never waits. Appends unless present; false when it was already there
    // (or null). An effect listener is one whose calls the hand-over may move to the audio thread.
    bool add(ParameterChangeListener* listener, bool effectListener = false);
    // Main thread; may allocate and waits for walks running on other threads to finish, so never call
    // it holding a lock that a listener takes. Removes every entry of the listener; afterwards no walk
    // calls it (called from inside a callback: no walk on this thread).
    void remove(ParameterChangeListener* listener);
    bool contains(const ParameterChangeListener* listener) const;
    int size() const;

    // Any thread; never allocates, locks or waits. Calls the listeners present when the walk starts,
    // last registered first, skipping the sender and any entry removed meanwhile.
    void notify(ParameterProperty* property, const ParameterChangeListener* sender,
                Audience audience = Audience::kAll);

private:
    struct Block
    {
        explicit Block(int cap)
            : capacity(cap), entries(new std::atomic<ParameterChangeListener*>[cap]()),
              effect(new std::atomic<bool>[cap]())
        {
        }
        int capacity;
        std::atomic<int> count{0};
        std::unique_ptr<std::atomic<ParameterChangeListener*>[]> entries;
        std::unique_ptr<std::atomic<bool>[]> effect;
    };

    // A writer inside a callback must not wait for its own walk. The walking threads are kept here
    // rather than in thread-local storage, whose first use on a new thread allocates in a loaded
    // library. A walk that finds no free slot goes uncounted here (more than kWalkerSlots threads at
    // once); only a removal from inside such a walk's own callback would then wait.
    static constexpr int kWalkerSlots = 8;
    int enterWalk();
    void leaveWalk(int slot);
    bool walkingHere() const;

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
    std::atomic<std::thread::id> walkerThreads_[kWalkerSlots] = {};
    // Each depth belongs to the thread that holds its slot.
    int walkerDepth_[kWalkerSlots] = {};
};

} // namespace Arvo
