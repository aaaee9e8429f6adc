// A mark that one thread sets around a call chain and only that thread sees: the adapters' echo
// suppression (applying a host value, reporting to the host) without a flag that a host calling
// from two threads at once could flip under the other thread.
#pragma once

#include <atomic>
#include <thread>

namespace Arvo::HostCommon
{
class ThreadMark
{
public:
    // Any thread; never blocks or allocates.
    void set() { owner_.store(std::this_thread::get_id(), std::memory_order_relaxed); }
    void clear() { owner_.store(std::thread::id(), std::memory_order_relaxed); }
    bool heldHere() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::atomic<std::thread::id> owner_{};
    static_assert(std::atomic<std::thread::id>::is_always_lock_free);
};

// Sets a mark for one scope.
class MarkScope
{
public:
    explicit MarkScope(ThreadMark& mark) : mark_(mark) { mark_.set(); }
    ~MarkScope() { mark_.clear(); }
    MarkScope(const MarkScope&) = delete;
    MarkScope& operator=(const MarkScope&) = delete;

private:
    ThreadMark& mark_;
};
} // namespace Arvo::HostCommon
