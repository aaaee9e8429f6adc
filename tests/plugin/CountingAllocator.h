// A heap-allocation counter for test binaries of their own: linking CountingAllocator.cpp replaces the
// process's allocator (the C functions, and operator new and delete) with counting forwarders, which
// also see what dlopen'ed bundles allocate when the binary exports them.
#pragma once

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

namespace ZhTest
{
// Counts from construction until stop() or destruction; one at a time, on any thread.
struct Counting
{
    Counting();
    ~Counting();
    long stop();
};
} // namespace ZhTest
