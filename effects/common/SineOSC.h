#pragma once
// Signal generators: the virtual base, and a recursive sine oscillator that rotates its state by one
// complex multiply per sample (the ring modulator's carrier). A phase jump from setStartOffset waits for
// the next single-precision sample.

#include "dsp/SampleRates.h"

namespace DSP
{
namespace Generators
{

class GeneratorBase
{
public:
    GeneratorBase() = default;
    virtual ~GeneratorBase() = default;

    // Set-up or audio thread; no allocation.
    virtual void setSampleRate(double rate)
    {
        sampleRate = rate;
        recalculate();
    }
    virtual double getSampleRate() const { return sampleRate; }
    virtual void recalculate() {}
    virtual void setFrequency(double hz)
    {
        frequency = hz;
        recalculate();
    }
    virtual double getFrequency() const { return frequency; }
    // Audio thread: the next value.
    virtual double getSample_double() = 0;
    virtual float getSample_float() = 0;
    virtual void processBuffer(double* values, long count)
    {
        if (!values) return;
        for (long i = 0; i < count; ++i)
            values[i] = getSample_double();
    }
    virtual void processBuffer(float* values, long count)
    {
        if (!values) return;
        for (long i = 0; i < count; ++i)
            values[i] = getSample_float();
    }
    virtual void reset() {}
    virtual void init() {}
    virtual void setStartOffset(double offset) { startOffset = offset; }
    virtual void setCurrentPhase(double) {}

protected:
    double startOffset = 0.0; // cycles
    double sampleRate = DSP::kDefaultSampleRateD;
    double frequency = 100.0;
};

class CSineOSC : public GeneratorBase
{
public:
    CSineOSC();

    void recalculate() override;
    // Held below half the sample rate less 10 Hz.
    void setFrequency(double hz) override;
    float getSample_float() override
    {
        if (jumpPending)
        {
            x = static_cast<float>(pendingX);
            y = static_cast<float>(pendingY);
            jumpPending = false;
        }
        const float nx = x * cosw - y * sinw;
        const float ny = y * cosw + x * sinw;
        // The single-precision rotation does not keep x^2 + y^2 at 1 exactly (at 2 kHz it grows 65-fold
        // in an hour): one Newton step towards the unit circle keeps the amplitude, at no audible cost.
        const float g = 1.5f - 0.5f * (nx * nx + ny * ny);
        x = nx * g;
        y = ny * g;
        return x;
    }
    double getSample_double() override
    {
        const double nx = dx * dcosw - dy * dsinw;
        const double ny = dy * dcosw + dx * dsinw;
        const double g = 1.5 - 0.5 * (nx * nx + ny * ny);
        dx = static_cast<float>(nx * g);
        dy = ny * g;
        return dx;
    }
    void reset() override;
    // Moves the running oscillator by the offset's difference to the last one applied (cycles).
    void setStartOffset(double offset) override;
    // Sets the phase at once (cycles, relative to the last offset) and cancels a waiting jump.
    void setCurrentPhase(double phase) override;

    bool isJumpPending() const { return jumpPending; }
    float getStateX() const { return x; }
    float getStateY() const { return y; }

private:
    float cosw = 1.0f, sinw = 0.0f;
    float x = 0.0f, y = -1.0f;
    double dcosw = 1.0, dsinw = 0.0;
    double dx = 0.0, dy = -1.0;
    bool jumpPending = false;
    double pendingX = 0.0, pendingY = -1.0;
    double lastOffset = 0.0;
};

} // namespace Generators
} // namespace DSP
