#include "effects/reverbmodel/ReverbComb.h"
#include "dsp/SampleRates.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kInternalRate = DSP::kEngineRate;
}

comb::comb(long lineCapacity) : line(lineCapacity) {}

void comb::setbuffer(float* data, int n)
{
    buffer = data;
    length = data ? n : 0;
    index = 0;
}

void comb::setModSpeed(float hz)
{
    phaseIncrement = static_cast<float>(2.0 * M_PI * hz / kInternalRate);
}

void comb::mute()
{
    for (int i = 0; i < length; ++i)
        buffer[i] = 0.0f;
    filterStore = 0.0f;
    index = 0;
    line.reset();
}

// The sweep advances with time: the phase is the comb's offset plus the samples of the updates so far.
void comb::updateSweep()
{
    const double phase =
        (static_cast<double>(phaseOffset) + static_cast<double>(updateCount) * kUpdateInterval) *
        phaseIncrement;
    extraDelay = std::max(kMinExtraDelay,
                          (kSweepHalfRange * std::sin(phase) + kSweepHalfRange) * modDepth + kMinExtraDelay);
    ++updateCount;
}
