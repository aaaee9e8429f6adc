// Counts what one thread does while a window is open: heap allocations and frees, locks taken (also
// try-locks) and waits (condition waits, semaphores, sleeps, yields). The test binary replaces the C
// library's entry points, so calls from loaded bundles are seen too. Under a sanitizer the runtime
// owns those entry points: then only operator new and delete are counted (under ASan), or nothing
// (under TSan).
#pragma once

namespace ZhTest::AudioThreadCounter
{

struct Counts
{
    long allocations = 0;
    long locks = 0;
    long waits = 0;
};

// Whether the C library's allocator, locks and waits are counted.
bool available();
// Whether operator new and delete are.
bool countsNew();
// The calling thread becomes the counted one; counting starts.
void open();
// Counting stops.
void close();
Counts counts();
void clear();

void noteAllocation();

} // namespace ZhTest::AudioThreadCounter
