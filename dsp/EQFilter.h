#pragma once

#include "dsp/AntiDenormal.h"
#include "dsp/SampleRates.h"
// Stereo cookbook biquad (direct form I). Effects read the coefficients and states directly and run
// the step inline; tick() is the same step.

namespace DSP
{
namespace Filter
{

class CEQFilter
{
public:
    enum Type
    {
        kLowPass = 0,
        kHighPass = 1,
        kBandPassSkirt = 2, // peak gain = Q
        kBandPass = 3,      // 0 dB peak
        kNotch = 4,
        kAllPass = 5,
        kPeaking = 6,
        kLowShelf = 7,
        kHighShelf = 8
    };

    // Set-up or parameter thread (no allocation): stores the values and recomputes.
    void update_coeffs(int type, float frequency, float q, float gainDb, bool qIsBandwidth);
    void setFilterType(int type);
    void setGain(float gainDb);
    void SetQ(float q);
    void setQIsBandWidth(bool isBandwidth);
    void setSampleRate(long rate);
    // Audio thread: zeroes both channel states.
    void Clear();

    // Audio thread: one sample of channel 0 or 1.
    float tick(int channel, float x)
    {
        float* s = channel ? state1 : state0;
        const float y = c0 * x + c1 * s[0] + c2 * s[1] - c3 * s[2] - c4 * s[3] + DSP::kAntiDenormalFine;
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        return y;
    }

    // Normalised coefficients b0/a0, b1/a0, b2/a0, a1/a0, a2/a0.
    float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;
    // Per channel: x[n-1], x[n-2], y[n-1], y[n-2].
    float state0[4] = {};
    float state1[4] = {};

private:
    void compute();

    float sampleRate = DSP::kDefaultSampleRate;
    int type = 0;
    float frequency = 0.0f;
    float q = 0.0f;
    float gainDb = 0.0f;
    bool qIsBandwidth = false;
};

} // namespace Filter
} // namespace DSP
