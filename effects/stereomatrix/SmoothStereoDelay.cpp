#include "effects/stereomatrix/SmoothStereoDelay.h"

#include <cstddef>
#include <new>

namespace DSP
{
namespace DELAY
{

CSmoothStereoDelay::CSmoothStereoDelay(int n) : length(n > 1 ? n : 2)
{
    left = new (std::nothrow) float[static_cast<size_t>(length) + 2]();
    right = new (std::nothrow) float[static_cast<size_t>(length) + 2]();
}

CSmoothStereoDelay::~CSmoothStereoDelay()
{
    delete[] left;
    delete[] right;
}

void CSmoothStereoDelay::process_block(const float* inL, const float* inR, float* outL, float* outR,
                                       float delayL, float delayR, long frames)
{
    if (left && inL && outL) processChannel(inL, outL, left, leftWrite, delayL, frames);
    if (right && inR && outR) processChannel(inR, outR, right, rightWrite, delayR, frames);
}

void CSmoothStereoDelay::processChannel(const float* in, float* out, float* buffer, int& writeIndex,
                                        float delay, long frames)
{
    // A longer delay (or a NaN) would read outside the ring.
    const float maxDelay = getMaxDelay();
    const float d = delay >= 0.0f ? (delay <= maxDelay ? delay : maxDelay) : 0.0f;
    int w = writeIndex;
    for (long n = 0; n < frames; ++n)
    {
        // In double: a single-precision read position loses the fraction at the far end of the ring.
        double r = static_cast<double>(w) - d;
        if (r < 1.0) r += length;
        int i = static_cast<int>(r);
        if (i > length) i = length; // rounding at the ring's end
        const float a = buffer[i - 1];
        const float b = buffer[i];
        buffer[w] = in[n];
        if (++w > length)
        {
            buffer[0] = buffer[length];
            w = 1;
        }
        out[n] = a + static_cast<float>(r - i) * (b - a);
    }
    writeIndex = w;
}

} // namespace DELAY
} // namespace DSP
