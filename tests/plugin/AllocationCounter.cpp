// Replaces the global allocator of a test binary so that tests can count heap allocations; link this
// object into a binary of its own.
#include "tests/plugin/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace ZhAllocTest
{
// Both atomics are constant-initialized, so allocations made before any static constructor runs
// already find them valid. The allocation functions below add to the count only while the flag is
// true; frees leave it alone.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace ZhAllocTest

namespace
{
using ZhAllocTest::gAllocations;
using ZhAllocTest::gCounting;

// Runs inside the allocator, so it must not allocate itself or it would recurse. Relaxed order is
// enough: increments from several threads are not lost, and no other data is published through the
// flag or the count.
inline void noteAllocation()
{
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if ZH_COUNT_MALLOC
extern "C"
{
    // glibc's own entry points do the real work; calling malloc by name from the replacements
    // would re-enter them.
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
        // Every call counts while counting is on, even one that shrinks a block or leaves it in
        // place.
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
        // The error is the return value, and the caller's pointer stays untouched on failure.
        if (!p) return 12; // ENOMEM
        *out = p;
        return 0;
    }
    void free(void* p)
    {
        __libc_free(p);
    }
}
#endif

void* operator new(size_t size)
{
    noteAllocation();
    // A zero-byte new must yield a non-null pointer, but malloc(0) may return null, which would be
    // thrown as bad_alloc here; hence 1 byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    // Forwards without noting, since the scalar form already does.
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    noteAllocation();
    void* p = nullptr;
    if (posix_memalign(&p, static_cast<size_t>(alignment), size ? size : 1) != 0) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    // Memory from posix_memalign is released with plain free, so the aligned and sized deletes
    // need neither alignment nor size.
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    std::free(p);
}
