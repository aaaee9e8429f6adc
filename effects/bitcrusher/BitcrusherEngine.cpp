/*
 * Coarsens a signal in level and in time: each sample is truncated to a step grid, a phase
 * accumulator decides when the held pair takes the new value, and the held pair is mixed with the
 * dry input. setParameter clamps its value and refreshes the derived levels and hold increment
 * that process reads. Held samples and phase carry over from block to block until reset.
 */
#include "effects/bitcrusher/BitcrusherEngine.h"
#include "dsp/SampleRates.h"

#include "dsp/ClampParameter.h"

#include <cmath>
#include <cstring>

namespace libFX
{
namespace
{
constexpr float kReferenceRate = DSP::kDefaultSampleRate;
constexpr float kMinRate = 100.0f;
// Levels run from 2 (bits 0) to 16002 (bits 1) along a steep curve.
constexpr float kLevelRange = 16000.0f;
constexpr float kMinLevels = 2.0f;
// The hold increment runs from about 0.01 (100 Hz) to 1 (44100 Hz) along a steep curve.
constexpr float kHoldRange = 0.99f;
constexpr float kMinHold = 0.01f;
} // namespace

void libFXBitcrusher::setSampleRate(float r)
{
    // Written as a negation so that NaN is refused too; the previous rate then stays.
    if (!(r > 0.0f) || !std::isfinite(r)) return;
    sampleRate = r;
    setTailLength(1);
    rateRatio = kReferenceRate / r;
}

void libFXBitcrusher::setParameter(int id, float value)
{
    switch (id)
    {
    case kBits:
        bits = DSP::clampParameter(value, 0.0f, 1.0f);
        updateDerived();
        break;
    case kRate:
        rate = DSP::clampParameter(value, kMinRate, kReferenceRate);
        updateDerived();
        break;
    case kMix:
        mix = DSP::clampParameter(value, 0.0f, 1.0f);
        break;
    default:
        break;
    }
}

void libFXBitcrusher::updateDerived()
{
    const float b = 1.0f - bits;
    // Bits 1 gives 16002 levels and bits 0 gives 2, but bits 0.5 already falls to about 34.
    levels = (1.0f - 501.0f * b / (500.0f * b + 1.0f)) * kLevelRange + kMinLevels;
    levelStep = 1.0f / levels;
    const float a = 1.0f - rate / kReferenceRate;
    // At rate 22050, a is 0.5 and the increment about 0.072, a new held sample roughly every 14.
    holdIncrement = (1.0f - 15.0f * a / (14.0f * a + 1.0f)) * kHoldRange + kMinHold;
}

void libFXBitcrusher::reset()
{
    // The wet signal is then zero until the phase reaches 1, about 100 samples at an increment of
    // 0.01.
    heldLeft = heldRight = 0.0f;
    holdPhase = 0.0f;
}

void libFXBitcrusher::process(float** in, float** out, int frames, double)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    if (getBypass())
    {
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    // At bits 1 samples skip the grid altogether. With 2 levels, 0.7 becomes trunc(1.4) / 2 = 0.5
    // and 0.3 becomes 0.
    const bool quantise = bits < 1.0f;
    // A host at 88200 Hz halves the step, so each value is held for twice as many samples. Below
    // 44100 Hz the step can pass 1, which is why the whole part is subtracted later, not just 1.
    const float step = holdIncrement * rateRatio;
    for (int i = 0; i < frames; ++i)
    {
        const float xL = in[0][i], xR = in[1][i];
        float qL = xL, qR = xR;
        if (quantise)
        {
            // Truncation toward zero; the step is applied in double.
            qL = static_cast<float>(static_cast<double>(std::trunc(xL * levels)) * levelStep);
            qR = static_cast<float>(static_cast<double>(std::trunc(xR * levels)) * levelStep);
        }
        holdPhase = holdPhase + step;
        if (holdPhase >= 1.0f)
        {
            heldLeft = qL;
            heldRight = qR;
            // The phase is at least 1 here: truncation is its floor, without a library call.
            holdPhase -= static_cast<float>(static_cast<long>(holdPhase));
        }
        out[0][i] = xL + (heldLeft - xL) * mix;
        out[1][i] = xR + (heldRight - xR) * mix;
    }
}

} // namespace libFX
