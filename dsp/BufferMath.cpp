#include "dsp/BufferMath.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace DSP
{
namespace BufferMath
{
namespace
{
#if defined(__SSE2__)
// Lane by lane, min_ps(x, lo) is "x < lo ? x : lo" and max_ps(x, hi) "x > hi ? x : hi": the scalar
// scan's own choices, NaNs included, so folding the lanes in order gives the scan's result.
inline void foldLanes(const float* los, const float* his, int count, float& lo, float& hi)
{
    for (int j = 0; j < count; ++j)
    {
        lo = los[j] < lo ? los[j] : lo;
        hi = his[j] > hi ? his[j] : hi;
    }
}

void scaleMinMaxSse(float* b, long n, float g, float& lo, float& hi)
{
    long i = 0;
    lo = hi = b[0] * g;
    const __m128 vg = _mm_set1_ps(g);
    __m128 vlo = _mm_set1_ps(lo), vhi = vlo;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_mul_ps(_mm_loadu_ps(b + i), vg);
        _mm_storeu_ps(b + i, x);
        vlo = _mm_min_ps(x, vlo);
        vhi = _mm_max_ps(x, vhi);
    }
    alignas(16) float los[4], his[4];
    _mm_store_ps(los, vlo);
    _mm_store_ps(his, vhi);
    float l = lo, h = hi;
    foldLanes(los, his, 4, l, h);
    for (; i < n; ++i)
    {
        const float x = b[i] * g;
        b[i] = x;
        l = x < l ? x : l;
        h = x > h ? x : h;
    }
    lo = l;
    hi = h;
}

__attribute__((target("avx2"))) void scaleMinMaxAvx2(float* b, long n, float g, float& lo, float& hi)
{
    long i = 0;
    lo = hi = b[0] * g;
    const __m256 vg = _mm256_set1_ps(g);
    __m256 vlo = _mm256_set1_ps(lo), vhi = vlo;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_mul_ps(_mm256_loadu_ps(b + i), vg);
        _mm256_storeu_ps(b + i, x);
        vlo = _mm256_min_ps(x, vlo);
        vhi = _mm256_max_ps(x, vhi);
    }
    alignas(32) float los[8], his[8];
    _mm256_store_ps(los, vlo);
    _mm256_store_ps(his, vhi);
    float l = lo, h = hi;
    foldLanes(los, his, 8, l, h);
    for (; i < n; ++i)
    {
        const float x = b[i] * g;
        b[i] = x;
        l = x < l ? x : l;
        h = x > h ? x : h;
    }
    lo = l;
    hi = h;
}

float maxMagnitudeSse(const float* b, long n)
{
    long i = 0;
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 vm = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
        vm = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(b + i), magnitude), vm);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, vm);
    float m = 0.0f;
    for (float x : lanes)
        m = x > m ? x : m;
    for (; i < n; ++i)
    {
        const float x = std::fabs(b[i]);
        m = x > m ? x : m;
    }
    return m;
}

__attribute__((target("avx2"))) float maxMagnitudeAvx2(const float* b, long n)
{
    long i = 0;
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 vm = _mm256_setzero_ps();
    for (; i + 8 <= n; i += 8)
        vm = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(b + i), magnitude), vm);
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, vm);
    float m = 0.0f;
    for (float x : lanes)
        m = x > m ? x : m;
    for (; i < n; ++i)
    {
        const float x = std::fabs(b[i]);
        m = x > m ? x : m;
    }
    return m;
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
    float l = buffer[0] * gain, h = l;
    for (long i = 0; i < n; ++i)
    {
        const float x = buffer[i] * gain;
        buffer[i] = x;
        l = x < l ? x : l;
        h = x > h ? x : h;
    }
    lo = l;
    hi = h;
#endif
}

float maxMagnitude(const float* buffer, long n)
{
    if (!buffer || n < 1) return 0.0f;
#if defined(__SSE2__)
    return kernels.maxMagnitude(buffer, n);
#else
    float m = 0.0f;
    for (long i = 0; i < n; ++i)
    {
        const float x = std::fabs(buffer[i]);
        m = x > m ? x : m;
    }
    return m;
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
