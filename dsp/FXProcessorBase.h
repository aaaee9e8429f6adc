#pragma once
// Small base of the rate-reduction block of the delay effect.

#include "dsp/SampleRates.h"

namespace DSP
{

class CFXProcessorBase
{
public:
    // Set-up thread.
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void reset() {}
    virtual ~CFXProcessorBase() = default;

protected:
    float sampleRate = DSP::kDefaultSampleRate;
};

} // namespace DSP
