#include "dsp/BufferMath.h"

#include <cmath>
#include <cstring>

namespace DSP
{
namespace BufferMath
{
void copyStereoBuffer(float** destination, float** source, long n)
{
    if (!destination || !source || n < 1) return;
    for (int c = 0; c < 2; ++c)
        if (destination[c] && source[c] && destination[c] != source[c])
            std::memmove(destination[c], source[c], static_cast<size_t>(n) * sizeof(float));
}
} // namespace BufferMath

namespace Analyse
{
float getMax(float* buffer, long n)
{
    if (!buffer || n < 1) return -99.0f;
    float m = buffer[0];
    for (long i = 1; i < n; ++i)
        m = buffer[i] > m ? buffer[i] : m;
    return m;
}

float getAbsMax(float* buffer, long n)
{
    if (!buffer || n < 1) return 0.0f;
    float lo = buffer[0], hi = buffer[0];
    for (long i = 1; i < n; ++i)
    {
        lo = buffer[i] < lo ? buffer[i] : lo;
        hi = buffer[i] > hi ? buffer[i] : hi;
    }
    return std::fabs(hi) > std::fabs(lo) ? std::fabs(hi) : std::fabs(lo);
}
} // namespace Analyse
} // namespace DSP
