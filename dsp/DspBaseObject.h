#pragma once
// The abstract per-sample processor that the delay lines and the simple resampler build on.

#include "dsp/SampleRates.h"

namespace DSP
{

class CDspBaseObject
{
public:
    // Set-up thread; subclasses may rescale their state.
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual float getSampleRate() { return sampleRate; }
    virtual void reset() = 0;
    // Audio thread from here on: no allocation, no locks.
    virtual void process(float&, float&, float&, float&) {}
    virtual void process(float&, float&) {}
    virtual void processBuffer(float** in, float** out, long n)
    {
        if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1]) return;
        for (long i = 0; i < n; ++i)
            process(in[0][i], in[1][i], out[0][i], out[1][i]);
    }
    virtual void processBuffer(float* in, float* out, long n)
    {
        if (!in || !out) return;
        for (long i = 0; i < n; ++i)
            process(in[i], out[i]);
    }
    virtual void processReplace(float& sample) { process(sample, sample); }
    virtual void processReplace(float& left, float& right) { process(left, right, left, right); }
    virtual void processBufferReplace(float** io, long n) { processBuffer(io, io, n); }
    virtual void processBufferReplace(float* io, long n) { processBuffer(io, io, n); }
    virtual long getLatencySamples() { return 0; }

protected:
    // Not deleted through this base: subclasses that own memory add virtual destructors of their own.
    ~CDspBaseObject() = default;

    float sampleRate = DSP::kDefaultSampleRate;
};

} // namespace DSP
