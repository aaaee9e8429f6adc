#pragma once
// A pitch vibrato: a delay whose length follows a sine oscillator, read with linear interpolation.
// The delay effect runs one per channel on its repeats; the modulation effect adds a stereo step that
// uses the second oscillator and line.

#include "dsp/AntiDenormal.h"
#include "dsp/SampleRates.h"
#include "effects/common/FastLFO.h"

#include <cmath>

namespace DSP
{
namespace FX
{

class CVibrato
{
public:
    enum Parameter
    {
        kStartPhase = 0,
        kSpeed = 2,
        kDepth = 3
    };
    // The write index runs 1 .. kWrapIndex - 1 and element 0 mirrors the newest sample at the wrap, so
    // a read interpolating across it finds its neighbour; kWrapIndex is also the longest delay.
    static constexpr int kWrapIndex = 65536;
    // A read position before the first live element moves forward by this span.
    static constexpr int kReadSpan = kWrapIndex - 1;
    static constexpr int kLineLength = kWrapIndex + 2;
    static constexpr float kMaxDelay = static_cast<float>(kWrapIndex);

    CVibrato();
    virtual ~CVibrato() = default;
    CVibrato(const CVibrato&) = delete;
    CVibrato& operator=(const CVibrato&) = delete;

    // Parameter thread; no allocation. 0 start phase (cycles), 2 speed (Hz), 3 depth (0 .. 1).
    void setParameter(int id, float value);
    // Set-up thread: restarts both oscillators; the depth in samples follows at the next depth change.
    void setSampleRate(float rate);
    // Audio thread allowed.
    void reset();

    // Audio thread: one sample of the mono step.
    float processSample(float x)
    {
        smoothedDepth += DSP::kAntiDenormal + 0.01f * (depthTarget - smoothedDepth);
        lfoGain += DSP::kAntiDenormal + 0.00011f * (lfoGainTarget - lfoGain);
        const float l = static_cast<float>(lfoA.getSample());
        currentDelay += DSP::kAntiDenormal + 0.01f * (smoothedDepth * (1.0f + l) * lfoGain - currentDelay);
        if (!(currentDelay >= 0.0f)) currentDelay = 0.0f; // also catches NaN
        if (currentDelay > kMaxDelay) currentDelay = kMaxDelay;
        float h = static_cast<float>(writeIndex) - currentDelay;
        if (h < 1.0f) h += static_cast<float>(kReadSpan);
        if (h < 1.0f) h = 1.0f; // only a delay beyond the live line gets here
        const int k = static_cast<int>(h);
        const float y = lineA[k - 1] + (h - static_cast<float>(k)) * (lineA[k] - lineA[k - 1]);
        lineA[writeIndex] = x;
        if (++writeIndex == kWrapIndex)
        {
            lineA[0] = x;
            writeIndex = 1;
        }
        return y;
    }

    // Audio thread: the stereo step of the modulation effect; one smoothed delay moves both channels.
    void processSample(float inL, float inR, float* outL, float* outR)
    {
        smoothedDepth += DSP::kAntiDenormal + 0.01f * (depthTarget - smoothedDepth);
        lfoGain += DSP::kAntiDenormal + 0.00011f * (lfoGainTarget - lfoGain);
        lfoGain += DSP::kAntiDenormal + 0.00011f * (lfoGainTarget - lfoGain);
        const float l = static_cast<float>(lfoA.getSample());
        currentDelay += DSP::kAntiDenormal + 0.01f * (smoothedDepth * (1.0f + l) * lfoGain - currentDelay);
        if (!(currentDelay >= 0.0f)) currentDelay = 0.0f; // also catches NaN
        if (currentDelay > kMaxDelay) currentDelay = kMaxDelay;
        const float h = readPosition(currentDelay);
        *outL = readLine(lineA, h);
        *outR = readLine(lineB, h);
        writeStereo(inL, inR);
    }
    // Audio thread: each channel on its own oscillator (B for the right), the delay unsmoothed.
    void processSample_nasty(float inL, float inR, float* outL, float* outR)
    {
        smoothedDepth += DSP::kAntiDenormal + 0.01f * (depthTarget - smoothedDepth);
        lfoGain += DSP::kAntiDenormal + 0.00011f * (lfoGainTarget - lfoGain);
        const float s1 = static_cast<float>(lfoA.getSample());
        const float s2 = static_cast<float>(lfoB.getSample());
        const float mL = toneCoefficient * smoothedDepth * (1.0f + s1) * lfoGain;
        const float mR = toneCoefficient * smoothedDepth * (1.0f + s2) * lfoGain;
        *outL = readLine(lineA, readPosition(clampDelay(mL)));
        *outR = readLine(lineB, readPosition(clampDelay(mR)));
        writeStereo(inL, inR);
    }
    // Restarts both oscillators at their start phases.
    void resetLFO()
    {
        lfoA.reset();
        lfoB.reset();
    }
    // Both oscillators where they would be after running the given samples from their start phases.
    void restartLFOAtPosition(double samples)
    {
        lfoA.restartAtPosition(samples);
        lfoB.restartAtPosition(samples);
    }

    float getDepthTarget() const { return depthTarget; }
    float getCurrentDelay() const { return currentDelay; }
    float getLfoGain() const { return lfoGain; }
    float getToneCoefficient() const { return toneCoefficient; }

protected:
    static float clampDelay(float d)
    {
        if (!(d >= 0.0f)) return 0.0f; // also catches NaN
        return d > kMaxDelay ? kMaxDelay : d;
    }
    float readPosition(float delay) const
    {
        float h = static_cast<float>(writeIndex) - delay;
        if (h < 1.0f) h += static_cast<float>(kReadSpan);
        return h < 1.0f ? 1.0f : h; // only a delay beyond the live line gets here
    }
    static float readLine(const float* line, float h)
    {
        const int k = static_cast<int>(h);
        return line[k - 1] + (h - static_cast<float>(k)) * (line[k] - line[k - 1]);
    }
    // A non-finite input is stored as 0: it would otherwise sound for the whole line.
    void writeStereo(float inL, float inR)
    {
        if (!std::isfinite(inL)) inL = 0.0f;
        if (!std::isfinite(inR)) inR = 0.0f;
        lineA[writeIndex] = inL;
        lineB[writeIndex] = inR;
        if (++writeIndex == kWrapIndex)
        {
            lineA[0] = inL;
            lineB[0] = inR;
            writeIndex = 1;
        }
    }

    Generators::CFastLFO lfoA;
    Generators::CFastLFO lfoB;
    float lineA[kLineLength];
    float lineB[kLineLength];
    int writeIndex = 1;
    float currentDelay = 0.0f;
    float smoothedDepth = 0.0f;
    float depthTarget = 0.0f;
    float startPhase = 0.0f;
    float depthSetting = 0.0f;
    float sampleRate = DSP::kDefaultSampleRate;
    float toneCoefficient = 1.0f;
    float lfoGain = 1.0f;
    float lfoGainTarget = 1.0f;
};

} // namespace FX
} // namespace DSP
