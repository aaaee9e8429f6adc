/*
 * Measures how long the stereo output has been silent: a wholly silent block adds its frames, one
 * louder sample zeroes the count.
 */
#include "effects/common/FXEngineBase.h"

#include <cmath>

namespace libFX
{

void CFXBase::processTail(float** channels, int frames)
{
    if (!channels || !channels[0] || !channels[1] || frames <= 0) return;
    const float* left = channels[0];
    const float* right = channels[1];
    for (int i = 0; i < frames; ++i)
    {
        // Negated so that a NaN sample counts as sound.
        if (!(std::fabs(left[i]) <= 1e-10f && std::fabs(right[i]) <= 1e-10f))
        {
            silenceCounter = 0;
            return;
        }
    }
    silenceCounter += frames;
}

} // namespace libFX
