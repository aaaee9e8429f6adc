#pragma once
// Counts heap allocations of this test binary (operator new and the vector layer's allocator), so a
// test can prove that an audio-thread call allocates nothing.

#include "platform/ipp/IppsMemory.h"

#include <atomic>

namespace ZhTest
{
extern std::atomic<long> gNewCount;

class AllocationWatch
{
public:
    AllocationWatch() : news_(gNewCount.load()), blocks_(Zh::Ipp::allocationCount()) {}
    long count() const { return gNewCount.load() - news_ + Zh::Ipp::allocationCount() - blocks_; }

private:
    long news_;
    long blocks_;
};
} // namespace ZhTest
