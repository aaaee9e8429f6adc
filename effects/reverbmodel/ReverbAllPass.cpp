/*
 * Sets up and clears the all-pass and computes its sweep, which processModulated in the header
 * refreshes every 88 samples through updateSweep.
 */
#include "effects/reverbmodel/ReverbAllPass.h"
#include "dsp/SampleRates.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kInternalRate = DSP::kEngineRate;
}

// Until setModSpeed is called the sweep runs at 1 Hz, one cycle in 44100 samples.
allpass::allpass(long lineCapacity)
    : line(lineCapacity), phaseIncrement(static_cast<float>(2.0 * M_PI / kInternalRate))
{
}

void allpass::setbuffer(float* data, int n)
{
    buffer = data;
    length = data ? n : 0;
    index = 0;
}

void allpass::setModSpeed(float hz)
{
    phaseIncrement = static_cast<float>(2.0 * M_PI * hz / kInternalRate);
}

void allpass::mute()
{
    for (int i = 0; i < length; ++i)
        buffer[i] = 0.0f;
    line.reset();
}

void allpass::updateSweep()
{
    // The phase product is formed in float, the sine in double.
    const float phase = static_cast<float>(phaseOffset + sampleCounter) * phaseIncrement;
    // A sine of -1 gives 2 samples at whatever depth; a sine of 1 gives 12 at depth 0.5 and 22 at
    // depth 1.
    extraDelay =
        std::max(kMinExtraDelay,
                 (kSweepHalfRange * std::sin(static_cast<double>(phase)) + kSweepHalfRange) * modDepth +
                     kMinExtraDelay);
}
