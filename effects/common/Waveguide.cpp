/*
 * Manages the delay line's memory; after a failed allocate() there is no ring, so read() answers 0
 * and write() does nothing.
 */
#include "effects/common/Waveguide.h"

#include <cstring>
#include <new>

namespace DSP
{
namespace DELAY
{

cwaveguide::~cwaveguide()
{
    delete[] buffer;
}

bool cwaveguide::allocate(int samples)
{
    delete[] buffer;
    buffer = first = nullptr;
    length = position = 0;
    // With 4 samples the range read() holds its delay to, 1 .. length - 3, is just not empty.
    if (samples < 4 || samples > (1 << 28)) return false;
    buffer = new (std::nothrow) float[static_cast<size_t>(samples) + 2 * kGuard];
    if (!buffer) return false;
    length = samples;
    first = buffer + kGuard;
    reset();
    return true;
}

void cwaveguide::reset()
{
    if (buffer) std::memset(buffer, 0, (static_cast<size_t>(length) + 2 * kGuard) * sizeof(float));
    position = 0;
}

} // namespace DELAY
} // namespace DSP
