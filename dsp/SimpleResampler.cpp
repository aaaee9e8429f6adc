/*
 * Stretches or shrinks a whole buffer to a requested length by linear interpolation; both
 * directions run the same loop, and no state passes between calls.
 */
#include "dsp/SimpleResampler.h"

#include <cmath>

namespace DSP
{
namespace Resample
{

void CSimpleResampler::upSample(float* in, long inCount, float* out, float& unused, long outCount)
{
    downSample(in, inCount, out, unused, outCount);
}

void CSimpleResampler::downSample(float* in, long inCount, float* out, float&, long outCount)
{
    if (!in || !out || inCount < 1 || outCount < 1) return;
    const double step = static_cast<double>(inCount) / outCount;
    for (long i = 0; i < outCount; ++i)
    {
        const double p = i * step;
        const long k = static_cast<long>(std::floor(p));
        const float t = static_cast<float>(p - k);
        const float a = k < inCount ? in[k] : 0.0f;
        // The last input is its own neighbour: inputs 0, 1 spread over 4 outputs (step 0.5) give
        // 0, 0.5, 1, 1.
        const float b = k + 1 < inCount ? in[k + 1] : a;
        out[i] = (1.0f - t) * a + t * b;
    }
}

} // namespace Resample
} // namespace DSP
