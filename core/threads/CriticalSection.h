#pragma once
// The framework's one lock type: re-entrant, usable from construction.

#include <mutex>

namespace Core::Threads
{

class CriticalSection
{
public:
    CriticalSection() = default;
    ~CriticalSection() { freeSection(); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Owners call these as they always did; both are idempotent and the lock works without them.
    void initSection() {}
    void freeSection() {}

    // Any thread; waits without limit.
    void enter() { mutex_.lock(); }
    // Any thread, the audio thread included: never waits.
    bool tryEnter() { return mutex_.try_lock(); }
    void leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a section for one scope.
class ScopedLock
{
public:
    explicit ScopedLock(CriticalSection& section) : section_(section) { section_.enter(); }
    ~ScopedLock() { section_.leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& section_;
};

} // namespace Core::Threads
