/*
 * Counts the allocations, locks and waits made by one chosen thread while a counting window is
 * open. The thread that calls open() becomes the counted one, and calls from other threads pass
 * through uncounted. The file defines the C library's allocation, locking and sleeping functions
 * itself: each notes the call, then forwards to the real implementation. The operator new and
 * delete replacements end in those same functions, or do the noting themselves where a sanitizer
 * owns the C entry points. All windows share the same totals, which grow until clear() is called.
 */
#include "tests/plugin/AudioThreadCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The sanitizer runtimes own the C library's entry points; ASan still lets operator new be ours,
// TSan does not.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZH_COUNT_CALLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZH_COUNT_CALLS 0
#endif
#endif
#ifndef ZH_COUNT_CALLS
// A plain build gets 1 for both switches. ASan gives calls 0 and new 1, TSan gives 0 for both.
#define ZH_COUNT_CALLS 1
#endif
#if defined(__SANITIZE_THREAD__)
#define ZH_COUNT_NEW 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZH_COUNT_NEW 0
#endif
#endif
#ifndef ZH_COUNT_NEW
#define ZH_COUNT_NEW 1
#endif

namespace ZhTest::AudioThreadCounter
{
namespace
{
std::atomic<bool> gOpen{false};
// The empty initial value is never compared, because counted() tests gOpen first.
std::atomic<pthread_t> gThread{};
// Holds frees as well as allocations: a malloc and its free add 2.
std::atomic<long> gAllocations{0};
std::atomic<long> gLocks{0};
std::atomic<long> gWaits{0};

// Relaxed loads are enough here: the thread that called open() sees its own two stores in order,
// and another thread fails the comparison. It must not allocate or lock, since it runs inside
// malloc and the mutex calls.
inline bool counted()
{
    return gOpen.load(std::memory_order_relaxed) &&
           pthread_equal(pthread_self(), gThread.load(std::memory_order_relaxed));
}
} // namespace

bool available()
{
    // When this is false, the lock and wait totals stay at 0 whatever the thread does, so a zero
    // there proves nothing.
    return ZH_COUNT_CALLS != 0;
}

bool countsNew()
{
    return ZH_COUNT_NEW != 0;
}

void open()
{
    // The thread is stored before the window opens, so this thread never finds the window open
    // with an older thread id in place. Earlier totals are kept.
    gThread.store(pthread_self());
    gOpen.store(true);
}

void close()
{
    // The totals survive closing and can be read afterwards.
    gOpen.store(false);
}

Counts counts()
{
    // Three separate loads, not one snapshot: the figures belong together only while the counted
    // thread is not adding to them.
    return {gAllocations.load(), gLocks.load(), gWaits.load()};
}

void clear()
{
    gAllocations = gLocks = gWaits = 0;
}

void noteAllocation()
{
    if (counted()) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
void noteLock()
{
    if (counted()) gLocks.fetch_add(1, std::memory_order_relaxed);
}
void noteWait()
{
    if (counted()) gWaits.fetch_add(1, std::memory_order_relaxed);
}

} // namespace ZhTest::AudioThreadCounter

#if ZH_COUNT_CALLS
using ZhTest::AudioThreadCounter::noteAllocation;
using ZhTest::AudioThreadCounter::noteLock;
using ZhTest::AudioThreadCounter::noteWait;

namespace
{
// The next definitions in the lookup order (the C library's); found once, before any thread runs.
template <typename F> F next(const char* name)
{
    // RTLD_NEXT skips the definitions below; a plain lookup could find our own wrapper and call it
    // without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
using MutexFn = int (*)(pthread_mutex_t*);
using RwFn = int (*)(pthread_rwlock_t*);
using CondWaitFn = int (*)(pthread_cond_t*, pthread_mutex_t*);
using CondTimedFn = int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*);
using SemFn = int (*)(sem_t*);
using SleepFn = int (*)(const timespec*, timespec*);
using ClockSleepFn = int (*)(clockid_t, int, const timespec*, timespec*);
using YieldFn = int (*)();

struct Real
{
    MutexFn lock = next<MutexFn>("pthread_mutex_lock");
    MutexFn tryLock = next<MutexFn>("pthread_mutex_trylock");
    RwFn readLock = next<RwFn>("pthread_rwlock_rdlock");
    RwFn writeLock = next<RwFn>("pthread_rwlock_wrlock");
    CondWaitFn condWait = next<CondWaitFn>("pthread_cond_wait");
    CondTimedFn condTimed = next<CondTimedFn>("pthread_cond_timedwait");
    SemFn semWait = next<SemFn>("sem_wait");
    SleepFn sleep = next<SleepFn>("nanosleep");
    ClockSleepFn clockSleep = next<ClockSleepFn>("clock_nanosleep");
    YieldFn yield = next<YieldFn>("sched_yield");
};
const Real& real()
{
    // Being local to the function, the table is also ready for a lock taken by another file's
    // static initializer that runs before gEarly.
    static const Real r;
    return r;
}
const Real& gEarly = real();
} // namespace

extern "C"
{
    // The allocators forward to these glibc names instead of using the Real table, because dlsym
    // may itself allocate and would then re-enter malloc.
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);
    void __libc_free(void*);

    void* malloc(size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }
    void* calloc(size_t n, size_t size)
    {
        noteAllocation();
        return __libc_calloc(n, size);
    }
    void* realloc(void* p, size_t size)
    {
        // Counts one per call, whether the block grows, shrinks or moves.
        noteAllocation();
        return __libc_realloc(p, size);
    }
    void* memalign(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }
    void* aligned_alloc(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        noteAllocation();
        void* p = __libc_memalign(alignment, size);
        // posix_memalign reports failure by its return value, and the caller's pointer stays
        // untouched.
        if (!p) return 12; // ENOMEM
        *out = p;
        return 0;
    }
    // A free on the audio thread is as bad as an allocation there (it may take the arena lock).
    void free(void* p)
    {
        if (p) noteAllocation();
        __libc_free(p);
    }

    int pthread_mutex_lock(pthread_mutex_t* m)
    {
        noteLock();
        return real().lock(m);
    }
    int pthread_mutex_trylock(pthread_mutex_t* m)
    {
        // An attempt counts even when the mutex turns out to be busy.
        noteLock();
        return real().tryLock(m);
    }
    int pthread_rwlock_rdlock(pthread_rwlock_t* l)
    {
        noteLock();
        return real().readLock(l);
    }
    int pthread_rwlock_wrlock(pthread_rwlock_t* l)
    {
        noteLock();
        return real().writeLock(l);
    }
    int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
    {
        noteWait();
        return real().condWait(c, m);
    }
    int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const timespec* t)
    {
        noteWait();
        return real().condTimed(c, m, t);
    }
    int sem_wait(sem_t* s)
    {
        noteWait();
        return real().semWait(s);
    }
    int nanosleep(const timespec* t, timespec* rest)
    {
        noteWait();
        return real().sleep(t, rest);
    }
    int clock_nanosleep(clockid_t clock, int flags, const timespec* t, timespec* rest)
    {
        noteWait();
        return real().clockSleep(clock, flags, t, rest);
    }
    int sched_yield()
    {
        noteWait();
        return real().yield();
    }
}

#endif

#if ZH_COUNT_NEW
// With the C library's malloc counted the count happens there; else here.
namespace
{
inline void* counted(size_t size)
{
    // Noting here as well in a plain build would count each new twice, as std::malloc already
    // lands in the wrapper above.
    if (!ZH_COUNT_CALLS) ZhTest::AudioThreadCounter::noteAllocation();
    // malloc(0) may return null, which operator new would take for lack of memory, so an empty
    // request asks for one byte.
    return std::malloc(size ? size : 1);
}
inline void released(void* p)
{
    if (!ZH_COUNT_CALLS && p) ZhTest::AudioThreadCounter::noteAllocation();
    std::free(p);
}
} // namespace

void* operator new(size_t size)
{
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return counted(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return counted(size);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    if (!ZH_COUNT_CALLS) ZhTest::AudioThreadCounter::noteAllocation();
    void* p = nullptr;
    // In a plain build this reaches the wrapper above, which does the counting. The block can be
    // released with free, so the aligned deletes share released() with the others.
    if (posix_memalign(&p, static_cast<size_t>(alignment), size ? size : 1) != 0) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* p) noexcept
{
    released(p);
}
void operator delete[](void* p) noexcept
{
    released(p);
}
void operator delete(void* p, size_t) noexcept
{
    released(p);
}
void operator delete[](void* p, size_t) noexcept
{
    released(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    released(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    released(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    released(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    released(p);
}
#endif
