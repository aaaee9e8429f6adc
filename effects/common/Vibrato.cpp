/*
 * Sets up the vibrato's oscillators, delay lines and modulation targets. Depth and oscillator gain
 * are stored as targets, and the per-sample steps glide towards them.
 */
#include "effects/common/Vibrato.h"
#include "dsp/SampleRates.h"

#include <algorithm>
#include <cstring>

namespace DSP
{
namespace FX
{

CVibrato::CVibrato()
{
    for (Generators::CFastLFO* lfo : {&lfoA, &lfoB})
    {
        lfo->setShape(Generators::CFastLFO::kSine);
        lfo->setSampleRate(DSP::kDefaultSampleRateD);
        lfo->setFrequency(6.0);
    }
    lfoA.setStartPhase(0.0);
    lfoB.setStartPhase(0.1);
    std::memset(lineA, 0, sizeof(lineA));
    std::memset(lineB, 0, sizeof(lineB));
    lfoA.reset();
    lfoB.reset();
}

void CVibrato::setParameter(int id, float value)
{
    switch (id)
    {
    case kStartPhase:
    {
        startPhase = value;
        // Oscillator B runs a tenth of a cycle ahead; a start of 0.95 wraps to 0.05.
        float b = value + 0.1f;
        if (b > 1.0f) b -= 1.0f;
        lfoA.setStartPhase(value);
        lfoB.setStartPhase(b);
        break;
    }
    case kSpeed:
    {
        lfoA.setFrequency(value);
        lfoB.setFrequency(value);
        lfoGainTarget = value <= 0.0101f ? 0.0f : 1.0f;
        // Faster speeds get a smaller coefficient: 1 at 0 Hz, about 0.83 at 6 Hz, never below 0.1.
        const float a = 1.0f - (1.0f - value / 16000.0f);
        toneCoefficient = std::clamp(0.9f * (1.0f - 601.0f * a / (600.0f * a + 1.0f)) + 0.1f, 0.1f, 1.0f);
        break;
    }
    case kDepth:
    {
        depthSetting = value;
        const float x = std::clamp(value, 0.0f, 1.0f);
        const long n = static_cast<long>(0.05f * sampleRate * x * x);
        // Halved because the steps multiply by 1 + sine, which reaches 2: depth 0.5 at 48000 Hz
        // gives 600 samples, so a target of 300.
        depthTarget = std::min(65526.0f, 0.5f * static_cast<float>(n));
        break;
    }
    default:
        break;
    }
}

void CVibrato::setSampleRate(float rate)
{
    sampleRate = rate;
    lfoA.setSampleRate(rate);
    lfoB.setSampleRate(rate);
}

// smoothedDepth and lfoGain keep their values, so the depth does not ramp up again.
void CVibrato::reset()
{
    std::memset(lineA, 0, sizeof(lineA));
    std::memset(lineB, 0, sizeof(lineB));
    writeIndex = 1;
    currentDelay = 0.0f;
    lfoA.reset();
    lfoB.reset();
}

} // namespace FX
} // namespace DSP
