/*
 * Allocates, zeroes and frees the ring that step() works on; a failed set-up leaves a null buffer
 * and capacity 0.
 */
#include "effects/common/SmoothDelayMono.h"

#include <climits>
#include <cstring>
#include <new>

namespace DSP
{
namespace DELAY
{

CSmoothDelayMono::CSmoothDelayMono(long n)
{
    // The upper limit keeps the capacity plus the slack within int.
    if (n < 2 || n > INT_MAX - kRingSlack) return;
    buffer = new (std::nothrow) float[static_cast<size_t>(n) + kRingSlack];
    if (!buffer) return;
    capacity = static_cast<int>(n);
    reset();
}

CSmoothDelayMono::~CSmoothDelayMono()
{
    delete[] buffer;
}

void CSmoothDelayMono::reset()
{
    if (buffer) std::memset(buffer, 0, (static_cast<size_t>(capacity) + kRingSlack) * sizeof(float));
    writeIndex = 0;
}

} // namespace DELAY
} // namespace DSP
