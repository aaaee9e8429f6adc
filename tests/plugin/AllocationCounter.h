// Counts heap allocations in a test binary that links the counting allocator (AllocationCounter.cpp).
#pragma once

#include <atomic>

namespace ZhAllocTest
{
extern std::atomic<bool> gCounting;
extern std::atomic<long> gAllocations;

// Counts from construction until stop().
struct Counting
{
    Counting()
    {
        gAllocations = 0;
        gCounting = true;
    }
    ~Counting() { gCounting = false; }
    long stop()
    {
        gCounting = false;
        return gAllocations.load();
    }
};
} // namespace ZhAllocTest

// The C allocator too: audio memory that bypassed operator new would otherwise go unseen. The
// sanitizer runtime owns these under ASan, so there only operator new is counted.
#if defined(__SANITIZE_ADDRESS__)
#define ZH_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZH_COUNT_MALLOC 0
#endif
#endif
#ifndef ZH_COUNT_MALLOC
#define ZH_COUNT_MALLOC 1
#endif
