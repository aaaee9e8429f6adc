#pragma once
// One Schroeder all-pass of the reverb model. The modulated form runs a short swept delay line in series
// with the fixed buffer.

#include "dsp/AntiDenormal.h"
#include "effects/common/SmoothDelayMono.h"

class allpass
{
public:
    static constexpr long kModLineCapacity = 2000;
    // The sweep is recomputed whenever the sample count is a multiple of this.
    static constexpr long kUpdateInterval = 88;

    // Set-up thread: lineCapacity is 0 for the plain form (no swept line).
    explicit allpass(long lineCapacity);
    allpass(const allpass&) = delete;
    allpass& operator=(const allpass&) = delete;

    // Set-up thread: the buffer belongs to the model.
    void setbuffer(float* buffer, int length);
    // Parameter thread (audio thread allowed); no allocation.
    void setfeedback(float value) { feedback = value; }
    void setModSpeed(float hz);
    void setModDepth(float depth) { modDepth = depth; }
    void setOffset(long offset) { phaseOffset = offset; }
    // Audio thread allowed: clears the loop; the sweep keeps its phase.
    void mute();
    // Audio thread allowed: the sweep starts again as after construction.
    void restartSweep()
    {
        sampleCounter = 0;
        extraDelay = kInitialExtraDelay;
    }

    // Audio thread: one sample of the plain form.
    float process(float input)
    {
        const float b = buffer[index] + DSP::kAntiDenormal;
        buffer[index] = input + b * feedback;
        if (++index >= length) index = 0;
        return b - input;
    }

    // Audio thread: one sample of the modulated form.
    float processModulated(float input)
    {
        if (++sampleCounter % kUpdateInterval == 0) updateSweep();
        const float b = buffer[index] + kModAntiDenormal;
        buffer[index] = line.step(input + b * feedback, static_cast<float>(extraDelay));
        if (++index >= length) index = 0;
        return b - input;
    }

    float getFeedback() const { return feedback; }
    double getExtraDelay() const { return extraDelay; }
    long getOffset() const { return phaseOffset; }
    float getModDepth() const { return modDepth; }
    float getPhaseIncrement() const { return phaseIncrement; }

private:
    static constexpr float kModAntiDenormal = 1e-18f;
    // The swept line's length: 2 samples at rest, up to 22 at full depth.
    static constexpr double kMinExtraDelay = 2.0;
    static constexpr double kSweepHalfRange = 10.0;
    // Until the first update.
    static constexpr double kInitialExtraDelay = 2.0;

    void updateSweep();

    float feedback = 0.5f;
    float* buffer = nullptr;
    int length = 0;
    int index = 0;
    DSP::DELAY::CSmoothDelayMono line;
    float phaseIncrement;
    long phaseOffset = 0;
    float modDepth = 1.0f;
    double extraDelay = kInitialExtraDelay;
    long sampleCounter = 0;
};
