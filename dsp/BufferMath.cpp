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
namespace
{
// The plain scans, from sample i on: the whole job without vectors, the tail with them.
inline void scaleMinMaxFrom(long i, float* b, long n, float g, float& l, float& h)
{
    for (; i < n; ++i)
    {
        const float x = b[i] * g;
        b[i] = x;
        l = x < l ? x : l;
        h = x > h ? x : h;
    }
}
inline float maxMagnitudeFrom(long i, const float* b, long n, float m)
{
    for (; i < n; ++i)
    {
        const float x = std::fabs(b[i]);
        m = x > m ? x : m;
    }
    return m;
}

#if defined(__SSE2__)
// Written once on the compiler's vector types, and built twice: 4 lanes (SSE2) and 8 lanes in AVX2
// code where the CPU has it. Lane by lane "x < lo ? x : lo" is the scalar scan's own choice, NaNs
// included, so folding the lanes in order gives the scan's result.
using Floats4 = float __attribute__((vector_size(16)));
using Floats8 = float __attribute__((vector_size(32)));
using Bits4 = int __attribute__((vector_size(16)));
using Bits8 = int __attribute__((vector_size(32)));

template <typename V>
__attribute__((always_inline)) inline void scaleMinMaxLanes(float* b, long n, float g, float& lo, float& hi)
{
    constexpr int W = sizeof(V) / sizeof(float);
    float l = b[0] * g, h = l;
    const V gains = V{} + g;
    V los = V{} + l, his = los;
    long i = 0;
    for (; i + W <= n; i += W)
    {
        V x;
        std::memcpy(&x, b + i, sizeof x);
        x *= gains;
        std::memcpy(b + i, &x, sizeof x);
        los = x < los ? x : los;
        his = x > his ? x : his;
    }
    for (int j = 0; j < W; ++j)
    {
        l = los[j] < l ? los[j] : l;
        h = his[j] > h ? his[j] : h;
    }
    scaleMinMaxFrom(i, b, n, g, l, h);
    lo = l;
    hi = h;
}

template <typename V, typename Bits>
__attribute__((always_inline)) inline float maxMagnitudeLanes(const float* b, long n)
{
    constexpr int W = sizeof(V) / sizeof(float);
    V peaks = V{};
    long i = 0;
    for (; i + W <= n; i += W)
    {
        Bits x;
        std::memcpy(&x, b + i, sizeof x);
        const V magnitude = reinterpret_cast<V>(x & 0x7fffffff);
        peaks = magnitude > peaks ? magnitude : peaks;
    }
    float m = 0.0f;
    for (int j = 0; j < W; ++j)
        m = peaks[j] > m ? peaks[j] : m;
    return maxMagnitudeFrom(i, b, n, m);
}

void scaleMinMaxSse(float* b, long n, float g, float& lo, float& hi)
{
    scaleMinMaxLanes<Floats4>(b, n, g, lo, hi);
}
__attribute__((target("avx2"))) void scaleMinMaxAvx2(float* b, long n, float g, float& lo, float& hi)
{
    scaleMinMaxLanes<Floats8>(b, n, g, lo, hi);
}
float maxMagnitudeSse(const float* b, long n)
{
    return maxMagnitudeLanes<Floats4, Bits4>(b, n);
}
__attribute__((target("avx2"))) float maxMagnitudeAvx2(const float* b, long n)
{
    return maxMagnitudeLanes<Floats8, Bits8>(b, n);
}

__attribute__((always_inline)) inline void scaleLoop(float* b, long n, float g)
{
    for (long i = 0; i < n; ++i)
        b[i] *= g;
}
void scaleSse(float* b, long n, float g)
{
    scaleLoop(b, n, g);
}
__attribute__((target("avx2"))) void scaleAvx2(float* b, long n, float g)
{
    scaleLoop(b, n, g);
}

// Chosen by an ordinary initialiser when the library loads, not by an ifunc resolver: those run
// before the thread sanitizer's runtime is ready and crash it.
struct Kernels
{
    void (*scaleMinMax)(float*, long, float, float&, float&);
    float (*maxMagnitude)(const float*, long);
    void (*scale)(float*, long, float);
};
Kernels chooseKernels()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return {&scaleMinMaxAvx2, &maxMagnitudeAvx2, &scaleAvx2};
    return {&scaleMinMaxSse, &maxMagnitudeSse, &scaleSse};
}
const Kernels kernels = chooseKernels();
#endif
} // namespace

void scale(float* buffer, long n, float gain)
{
    if (!buffer || n < 1) return;
#if defined(__SSE2__)
    kernels.scale(buffer, n, gain);
#else
    for (long i = 0; i < n; ++i)
        buffer[i] *= gain;
#endif
}

void scaleMinMax(float* buffer, long n, float gain, float& lo, float& hi)
{
    lo = hi = 0.0f;
    if (!buffer || n < 1) return;
#if defined(__SSE2__)
    kernels.scaleMinMax(buffer, n, gain, lo, hi);
#else
    lo = hi = buffer[0] * gain;
    scaleMinMaxFrom(0, buffer, n, gain, lo, hi);
#endif
}

float maxMagnitude(const float* buffer, long n)
{
    if (!buffer || n < 1) return 0.0f;
#if defined(__SSE2__)
    return kernels.maxMagnitude(buffer, n);
#else
    return maxMagnitudeFrom(0, buffer, n, 0.0f);
#endif
}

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
        const __m128 kept = _mm_and_ps(finite, x);
        _mm_storeu_ps(destination + i, _mm_min_ps(_mm_max_ps(kept, floor), ceiling));
    }
#endif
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
