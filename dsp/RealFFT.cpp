/*
 * Turns a power-of-two run of real samples into its scaled spectrum, in place. The inner transform
 * puts the input into bit-reversed order, combines blocks of growing length up to n, and divides
 * by n. The public function then spreads the packed result through a temporary copy into real and
 * imaginary pairs. No state survives a call.
 */
#include "dsp/RealFFT.h"

#include <cmath>
#include <memory>
#include <new>

namespace DSP
{
namespace Analyse
{
namespace FFT
{
namespace
{
// Sorensen's in-place split-radix FFT for real data. The result is packed as the real parts of bins
// 0 .. n/2 followed by the imaginary parts of bins n/2 - 1 down to 1.
void splitRadixReal(float* x, long n)
{
    // Bit-reversal permutation.
    for (long i = 0, j = 0; i < n - 1; ++i)
    {
        if (i < j)
        {
            const float t = x[j];
            x[j] = x[i];
            x[i] = t;
        }
        // Adds 1 to j from the top bit down, clearing set bits until a clear one takes the carry:
        // for n = 8, j runs 0, 4, 2, 6, 1, 5, 3, 7. The outer loop must stop before i = n - 1,
        // where j has all its bits set and this search would not end.
        long k = n / 2;
        while (k <= j)
        {
            j -= k;
            k >>= 1;
        }
        j += k;
    }

    // Length-2 butterflies on the pairs the split-radix index pattern selects.
    const long last = n - 1;
    // For n = 8 this visits the pairs at 0, 4 and 6; elements 2 and 3 go unpaired into the first
    // length-4 butterfly.
    long i0 = 0, id = 4;
    do
    {
        for (; i0 < last; i0 += id)
        {
            const float t = x[i0];
            x[i0] = t + x[i0 + 1];
            x[i0 + 1] = t - x[i0 + 1];
        }
        id <<= 1;
        i0 = id - 2;
        id <<= 1;
    } while (i0 < last);

    // L-shaped butterflies for block lengths 4, 8, ... n.
    const float rootHalf = static_cast<float>(1.0 / std::sqrt(2.0));
    long n2 = 2;
    for (long k = n; k > 2; k >>= 1)
    {
        n2 <<= 1;
        const long n4 = n2 >> 2;
        const long n8 = n2 >> 3;
        const double e = 2.0 * M_PI / n2;
        long i1 = 0;
        id = n2 << 1;
        do
        {
            for (; i1 < n; i1 += id)
            {
                long i2 = i1 + n4;
                long i3 = i2 + n4;
                long i4 = i3 + n4;
                float t1 = x[i4] + x[i3];
                x[i4] -= x[i3];
                x[i3] = x[i1] - t1;
                x[i1] += t1;
                // A block of 4 has no element an eighth of the way in. Longer ones do, and there
                // sine and cosine both equal rootHalf.
                if (n4 != 1)
                {
                    const long j0 = i1 + n8;
                    i2 += n8;
                    i3 += n8;
                    i4 += n8;
                    t1 = (x[i3] + x[i4]) * rootHalf;
                    const float t2 = (x[i3] - x[i4]) * rootHalf;
                    x[i4] = x[i2] - t1;
                    x[i3] = -x[i2] - t1;
                    x[i2] = x[j0] - t2;
                    x[j0] += t2;
                }
            }
            id <<= 1;
            i1 = id - n2;
            id <<= 1;
        } while (i1 < n);

        // The angles 0 and 45 degrees are done above, which leaves those between: none for n2 = 8,
        // only 22.5 degrees for n2 = 16.
        for (long j = 2; j <= n8; ++j)
        {
            const double a = (j - 1) * e;
            const float cc1 = static_cast<float>(std::cos(a));
            const float ss1 = static_cast<float>(std::sin(a));
            const float cc3 = static_cast<float>(std::cos(3.0 * a));
            const float ss3 = static_cast<float>(std::sin(3.0 * a));
            long i = 0;
            id = n2 << 1;
            do
            {
                for (; i < n; i += id)
                {
                    // The second four indices mirror the first within each quarter: n2 = 16 and j
                    // = 2 give 1, 5, 9, 13 and 3, 7, 11, 15. The order of the stores below
                    // matters, because x[j6], x[j2], x[j1] and x[j5] are each read before being
                    // overwritten.
                    const long j1 = i + j - 1;
                    const long j2 = j1 + n4;
                    const long j3 = j2 + n4;
                    const long j4 = j3 + n4;
                    const long j5 = i + n4 - j + 1;
                    const long j6 = j5 + n4;
                    const long j7 = j6 + n4;
                    const long j8 = j7 + n4;
                    float t1 = x[j3] * cc1 + x[j7] * ss1;
                    float t2 = x[j7] * cc1 - x[j3] * ss1;
                    float t3 = x[j4] * cc3 + x[j8] * ss3;
                    float t4 = x[j8] * cc3 - x[j4] * ss3;
                    const float t5 = t1 + t3;
                    const float t6 = t2 + t4;
                    t3 = t1 - t3;
                    t4 = t2 - t4;
                    t2 = x[j6] + t6;
                    x[j3] = t6 - x[j6];
                    x[j8] = t2;
                    t2 = x[j2] - t3;
                    x[j7] = -x[j2] - t3;
                    x[j4] = t2;
                    t1 = x[j1] + t5;
                    x[j6] = x[j1] - t5;
                    x[j1] = t1;
                    t1 = x[j5] + t4;
                    x[j5] -= t4;
                    x[j2] = t1;
                }
                id <<= 1;
                i = id - n2;
                id <<= 1;
            } while (i < n);
        }
    }

    const float scale = 1.0f / static_cast<float>(n);
    for (long i = 0; i < n; ++i)
        x[i] *= scale;
}
} // namespace

void realfft_radix2_unshuffled(float* data, long n)
{
    if (!data || n < 2 || (n & (n - 1)) != 0) return;
    // Allocated before the transform, so that a failure leaves the samples untouched and not in
    // packed order.
    std::unique_ptr<float[]> packed(new (std::nothrow) float[static_cast<size_t>(n)]);
    if (!packed) return;
    splitRadixReal(data, n);
    for (long i = 0; i < n; ++i)
        packed[i] = data[i];
    // For n = 8, re0 re1 re2 re3 re4 im3 im2 im1 becomes re0 re4 re1 im1 re2 im2 re3 im3.
    data[0] = packed[0];
    data[1] = packed[n / 2];
    for (long k = 1; k < n / 2; ++k)
    {
        data[2 * k] = packed[k];
        data[2 * k + 1] = packed[n - k];
    }
}

} // namespace FFT
} // namespace Analyse
} // namespace DSP
