/*
 * Sets up the carrier and the glide targets of the ring modulator. setParameter changes only the
 * targets of depth and gate, which the per-sample process steps then approach, while a new
 * frequency reaches the carrier at once.
 */
#include "effects/common/RingMod.h"
#include "dsp/SampleRates.h"

#include <cmath>

namespace DSP
{
namespace FX
{
namespace
{
constexpr float kMinFrequency = 0.01f;
constexpr float kMaxFrequency = 16000.0f;
// At or below this the carrier stands for "off".
constexpr float kGateFrequency = 0.0101f;
} // namespace

CFXRingMod::CFXRingMod()
{
    sampleRate = DSP::kDefaultSampleRate;
    carrier.setSampleRate(sampleRate);
    carrier.setFrequency(frequency);
}

void CFXRingMod::setSampleRate(float rate)
{
    sampleRate = rate;
    carrier.setSampleRate(rate);
    // Must follow the carrier's rate change, since its limit depends on that rate; the member
    // keeps the requested frequency.
    carrier.setFrequency(frequency); // held below the new half rate
    reset();
}

void CFXRingMod::reset()
{
    carrier.reset();
    // Jumps to the target without a fade.
    gate = gateTarget;
}

void CFXRingMod::restartCarrierAtPosition(double samples)
{
    carrier.reset();
    // Uses the carrier's own frequency, which may be held below the requested one.
    double cycles = sampleRate > 0.0f ? samples * carrier.getFrequency() / sampleRate : 0.0;
    if (!std::isfinite(cycles)) cycles = 0.0;
    cycles -= std::floor(cycles);
    if (cycles > 0.0) carrier.setCurrentPhase(cycles);
}

void CFXRingMod::setParameter(int id, float value)
{
    switch (id)
    {
    case kFrequency:
        frequency = std::clamp(value, kMinFrequency, kMaxFrequency);
        // A NaN passes through clamp, and only NaN differs from itself.
        if (!(frequency == frequency)) frequency = kMinFrequency;
        carrier.setFrequency(frequency);
        gateTarget = frequency > kGateFrequency ? 1.0f : 0.0f;
        break;
    case kDepth:
        depthTarget = std::clamp(value, -1.0f, 1.0f);
        if (!(depthTarget == depthTarget)) depthTarget = 0.0f;
        break;
    default:
        break;
    }
}

} // namespace FX
} // namespace DSP
