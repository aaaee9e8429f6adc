#pragma once
// The hand-over of one effect's parameter changes to the audio thread. A change made on any other
// thread while processing runs reaches the effect's own listeners at the start of the next block, on
// the audio thread; while processing is off it reaches them at once. The editor's and the host's
// listeners are told at once either way (they are thread-safe by contract).

#include <atomic>
#include <thread>

namespace Arvo
{

class ParameterHandOver
{
public:
    // Main thread, or the host's audio thread while no block runs: switches the hand-over on or off.
    // The owner delivers what waits when it switches off.
    void setProcessing(bool on) { processing_.store(on, std::memory_order_seq_cst); }
    bool isProcessing() const { return processing_.load(std::memory_order_seq_cst); }

    // Audio thread, at the top of every block: this is the thread that applies what others hand over.
    // A block that arrives while processing is off switches it on, so an adapter that never says
    // when processing starts is still safe.
    void enterAudioThread()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (audioThread_.load(std::memory_order_relaxed) != self)
            audioThread_.store(self, std::memory_order_seq_cst);
        if (!processing_.load(std::memory_order_relaxed)) processing_.store(true, std::memory_order_seq_cst);
    }

    // Any thread; never allocates or locks: true when the caller must leave DSP work to the audio thread.
    bool mustHandOver() const
    {
        return processing_.load(std::memory_order_seq_cst) &&
               audioThread_.load(std::memory_order_seq_cst) != std::this_thread::get_id();
    }

    // Main thread, during construction of the effect: listeners registered until this call are the
    // effect's own (they touch DSP state); later ones belong to the editor and the host.
    void endEffectSetUp() { effectSetUp_.store(false, std::memory_order_relaxed); }
    bool inEffectSetUp() const { return effectSetUp_.load(std::memory_order_relaxed); }

    // Any thread: a bulk change (a state load) in progress keeps the audio thread from taking half of
    // it; changes wait until the outermost end.
    void beginBatch() { batch_.fetch_add(1, std::memory_order_seq_cst); }
    void endBatch()
    {
        // An unmatched end must not leave the count below zero, which would hold changes for ever.
        if (batch_.fetch_sub(1, std::memory_order_seq_cst) <= 0)
            batch_.fetch_add(1, std::memory_order_seq_cst);
    }

    bool inBatch() const { return batch_.load(std::memory_order_seq_cst) != 0; }

    // Any thread: one more change waits.
    void notePending() { pending_.fetch_add(1, std::memory_order_seq_cst); }
    // Audio thread: true when waiting changes may be taken now. The count is taken, so a change noted
    // after this call is seen by the next one.
    bool takePending()
    {
        if (batch_.load(std::memory_order_seq_cst) != 0) return false;
        return pending_.exchange(0, std::memory_order_seq_cst) != 0;
    }

private:
    std::atomic<bool> processing_{false};
    std::atomic<std::thread::id> audioThread_{};
    std::atomic<bool> effectSetUp_{true};
    std::atomic<int> batch_{0};
    std::atomic<int> pending_{0};
};

} // namespace Arvo
