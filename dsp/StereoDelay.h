#pragma once
// A pair of whole-sample delay lines; the look-ahead delay of the limiter.

#include "dsp/MonoDelay.h"
#include "dsp/SampleRates.h"

namespace DSP
{
namespace DELAY
{

class CStereoDelayBase
{
public:
    virtual ~CStereoDelayBase() = default;
    // Set-up thread from here to reset: n = int(ms x rate x 0.001), without the mono line's + 1.
    virtual void setDelay(float ms);
    virtual void setDelaySamples(long n);
    virtual void setSampleRate(float rate);
    virtual float getSampleRate() { return sampleRate; }
    virtual long getDelayTimeSamples() { return left.getDelayTimeSamples(); }
    virtual void reset();

protected:
    float sampleRate = DSP::kDefaultSampleRate;
    CSimpleMonoDelay left;
    CSimpleMonoDelay right;
};

class CSimpleStereoDelay : public CStereoDelayBase
{
public:
    // Audio thread: input and output may be the same buffers.
    void process(float** in, float** out, long n);
    // A block in place; l and r are different buffers.
    void processReplace(float* l, float* r, long n)
    {
        left.processReplace(l, n);
        right.processReplace(r, n);
    }
    void processReplace(float& l, float& r)
    {
        l = left.processReplace(l);
        r = right.processReplace(r);
    }
};

} // namespace DELAY
} // namespace DSP
