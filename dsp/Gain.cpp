/*
 * Scales a stereo block in place by a gain that glides towards its target, and can also collect
 * the lowest and highest sample of both channels for meters. The two process calls share one
 * template, so the plain one carries no metering work. A block either ramps sample by sample or,
 * once the gain is close enough to its target, takes the vector route. Extremes gather in local
 * variables and reach the shared atomics once, at the end of the block.
 */
#include "dsp/Gain.h"

#include "platform/ipp/IppsVector.h"

#include <climits>
#include <cmath>

namespace DSP
{

template <bool Stats> void CGain::run(float** channels, long n)
{
    if (!channels || !channels[0] || !channels[1] || n < 1) return;
    float* left = channels[0];
    float* right = channels[1];
    const float targetGain = getGainCoeff();
    // The block's extremes, merged into the meters' values at the end.
    float minLeft = 0.0f, maxLeft = 0.0f, minRight = 0.0f, maxRight = 0.0f;
    // The route is chosen once per block, so a ramp that arrives midway still finishes the block
    // in this loop. Going from 0 to 1, the gap shrinks by a factor of 0.995 per sample and falls
    // below 1e-4 after about 1838 samples.
    if (std::fabs(static_cast<double>(targetGain) - currentGain) >= 1e-4)
    {
        float g = currentGain;
        for (long i = 0; i < n; ++i)
        {
            const float next = static_cast<float>(g + (static_cast<double>(targetGain) - g) * 0.005);
            // In single precision the step can fall below half an ulp before the 1e-4 test passes
            // (gains above about 5): the value would stall short of its target for ever.
            g = next == g ? targetGain : next;
            left[i] *= g;
            right[i] *= g;
            if constexpr (Stats)
            {
                minLeft = left[i] < minLeft ? left[i] : minLeft;
                maxLeft = left[i] > maxLeft ? left[i] : maxLeft;
                minRight = right[i] < minRight ? right[i] : minRight;
                maxRight = right[i] > maxRight ? right[i] : maxRight;
            }
        }
        currentGain = g;
        if constexpr (Stats) merge(minLeft, maxLeft, minRight, maxRight);
        return;
    }
    // Settled: whole-block vector work, in pieces the vector layer's int length can take.
    for (long done = 0; done < n;)
    {
        const int len = static_cast<int>(n - done < INT_MAX ? n - done : INT_MAX);
        ippsMulC_32f_I(targetGain, left + done, len);
        ippsMulC_32f_I(targetGain, right + done, len);
        if constexpr (Stats)
        {
            float lo, hi;
            ippsMinMax_32f(left + done, len, &lo, &hi);
            minLeft = lo < minLeft ? lo : minLeft;
            maxLeft = hi > maxLeft ? hi : maxLeft;
            ippsMinMax_32f(right + done, len, &lo, &hi);
            minRight = lo < minRight ? lo : minRight;
            maxRight = hi > maxRight ? hi : maxRight;
        }
        done += len;
    }
    if constexpr (Stats) merge(minLeft, maxLeft, minRight, maxRight);
}

void CGain::merge(float lowLeft, float highLeft, float lowRight, float highRight)
{
    lowerAtomic(minLeft, lowLeft);
    raiseAtomic(maxLeft, highLeft);
    lowerAtomic(minRight, lowRight);
    raiseAtomic(maxRight, highRight);
}

void CGain::processReplaceMinMax(float** channels, long n)
{
    run<true>(channels, n);
}
void CGain::processReplace(float** channels, long n)
{
    run<false>(channels, n);
}

void CGain::getAbsMin(float& left, float& right) const
{
    // The stored minima start at 0 and move only downward, so a signal that stays between 0.2 and
    // 0.6 reads 0 here, not 0.2.
    left = std::fabs(minLeft.load(std::memory_order_relaxed));
    right = std::fabs(minRight.load(std::memory_order_relaxed));
}

void CGain::getAbsMax(float& left, float& right) const
{
    left = std::fabs(maxLeft.load(std::memory_order_relaxed));
    right = std::fabs(maxRight.load(std::memory_order_relaxed));
}

void CGain::resetMinMax()
{
    for (std::atomic<float>* v : {&minLeft, &maxLeft, &minRight, &maxRight})
        v->store(0.0f, std::memory_order_relaxed);
}

void CGain::reset()
{
    // Taking the target at once lets the next block start settled instead of ramping from the old
    // gain.
    currentGain = getGainCoeff();
    resetMinMax();
}

} // namespace DSP
