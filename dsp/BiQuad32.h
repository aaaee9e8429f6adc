#pragma once
// Mono second-order low-pass (direct form II) that cross-fades from its old to its new coefficients
// over the block after a change, so retuning never clicks.

#include "dsp/SampleRates.h"

class CBiQuad_32
{
public:
    CBiQuad_32() = default;
    virtual ~CBiQuad_32() = default;

    // Set-up thread (no allocation).
    void set_SampleRate(float rate) { reciprocalRate = rate > 0.0f ? 1.0f / rate : reciprocalRate; }
    // Set-up or parameter thread: cut-off in Hz, damping d = 1/Q; the next block fades to it.
    void set_TP2(float cutoff, float damping);
    // Audio thread: clears the states and the scratch; coefficients and a pending change stay.
    void suspend();
    // Audio thread: filters n samples (input and output may be the same buffer).
    void DoBiQuad(float* in, float* out, int n);

    bool isChangePending() const { return pending != 0; }
    // a0, a1, a2, b1, b2 in force.
    void getCoefficients(float c[5]) const
    {
        c[0] = a0;
        c[1] = a1;
        c[2] = a2;
        c[3] = b1;
        c[4] = b2;
    }

private:
    static constexpr int kScratch = 40;

    float w1 = 0.0f, w2 = 0.0f;
    float reciprocalRate = 1.0f / DSP::kDefaultSampleRate;
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    int pending = 0;
    float scratch[kScratch] = {};
    float oldA0 = 1.0f, oldA1 = 0.0f, oldA2 = 0.0f, oldB1 = 0.0f, oldB2 = 0.0f;
    float oldW1 = 0.0f, oldW2 = 0.0f;
};
