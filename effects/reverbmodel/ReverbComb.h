#pragma once
// One damped feedback comb of the reverb model. The modulated form runs a short swept delay line in
// series with the fixed buffer, so the loop length wanders by a few samples.

#include "dsp/AntiDenormal.h"
#include "effects/common/SmoothDelayMono.h"

class comb
{
public:
    static constexpr long kModLineCapacity = 2000;
    // The sweep is recomputed once every this many samples.
    static constexpr long kUpdateInterval = 89;

    // Set-up thread: lineCapacity is 0 for the plain form (no swept line).
    explicit comb(long lineCapacity);
    comb(const comb&) = delete;
    comb& operator=(const comb&) = delete;

    // Set-up thread: the buffer belongs to the model.
    void setbuffer(float* buffer, int length);
    // Parameter thread (audio thread allowed); no allocation.
    void setfeedback(float value) { feedback = value; }
    void setdamp(float value)
    {
        damp1 = value;
        damp2 = 1.0f - value;
    }
    void setModSpeed(float hz);
    void setModDepth(float depth) { modDepth = depth; }
    void setOffset(long offset) { phaseOffset = offset; }
    // Audio thread allowed: clears the loop; the sweep keeps its phase.
    void mute();
    // Audio thread allowed: the sweep starts again as after construction.
    void restartSweep()
    {
        updateCounter = 0;
        updateCount = 0;
        extraDelay = kInitialExtraDelay;
    }

    // Audio thread: one sample of the plain loop.
    float process(float input)
    {
        const float y = buffer[index];
        filterStore = y * damp2 + filterStore * damp1 + DSP::kAntiDenormal;
        buffer[index] = input + filterStore * feedback;
        if (++index >= length) index = 0;
        return y;
    }

    // Audio thread: one sample of the modulated loop (fixed buffer, then the swept line).
    float processModulated(float input)
    {
        if (++updateCounter > kUpdateInterval - 1)
        {
            updateCounter = 0;
            updateSweep();
        }
        const float y = buffer[index];
        filterStore = y * damp2 + filterStore * damp1 + DSP::kAntiDenormal;
        buffer[index] = line.step(input + filterStore * feedback, static_cast<float>(extraDelay));
        if (++index >= length) index = 0;
        return y;
    }

    float getFeedback() const { return feedback; }
    float getDamp() const { return damp1; }
    float getFilterStore() const { return filterStore; }
    double getExtraDelay() const { return extraDelay; }
    long getOffset() const { return phaseOffset; }
    float getModDepth() const { return modDepth; }
    float getPhaseIncrement() const { return phaseIncrement; }

private:
    // The swept line's length: 10 samples at rest, up to 50 at full depth.
    static constexpr double kMinExtraDelay = 10.0;
    static constexpr double kSweepHalfRange = 20.0;
    // Until the first update.
    static constexpr double kInitialExtraDelay = 2.0;

    void updateSweep();

    float feedback = 0.0f;
    float filterStore = 0.0f;
    float damp1 = 0.0f;
    float damp2 = 1.0f;
    float* buffer = nullptr;
    int length = 0;
    int index = 0;
    DSP::DELAY::CSmoothDelayMono line;
    float phaseIncrement = 0.0f;
    float modDepth = 0.1f;
    long phaseOffset = 0;
    long updateCounter = 0;
    long updateCount = 0;
    double extraDelay = kInitialExtraDelay;
};
