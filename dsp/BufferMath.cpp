/*
 * Copies, sanitises and measures sample blocks without keeping state between calls. Null pointers
 * and n below 1 are turned away first, so the measuring functions can seed their result from
 * element 0.
 */
#include "dsp/BufferMath.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void copySanitized(float* destination, const float* source, long n)
{
    if (!destination || !source || n < 1) return;
    long i = 0;
#if defined(__SSE2__)
    const __m128 ceiling = _mm_set1_ps(kInputCeiling);
    const __m128 floor = _mm_set1_ps(-kInputCeiling);
    const __m128 zero = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps(source + i);
        // x - x is 0 exactly for finite x, NaN otherwise: the mask keeps finite samples only.
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(x, x), zero);
        // An infinity gives inf - inf = NaN, which never equals zero, so its mask is empty and it
        // becomes 0; 2500 survives here and is cut to 1000 below.
        const __m128 kept = _mm_and_ps(finite, x);
        _mm_storeu_ps(destination + i, _mm_min_ps(_mm_max_ps(kept, floor), ceiling));
    }
#endif
    // Finishes what the groups of four leave, samples 8 and 9 for n = 10, or does the whole block
    // without SSE2.
    for (; i < n; ++i)
    {
        const float x = source[i];
        destination[i] = std::isfinite(x) ? std::fmin(std::fmax(x, -kInputCeiling), kInputCeiling) : 0.0f;
    }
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
    // Tracks signed extremes and takes magnitudes once at the end: {0.2, -0.7, 0.5} gives lo -0.7,
    // hi 0.5, result 0.7.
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
