#pragma once
// Linear-interpolation resampler over whole buffers.

#include "dsp/DspBaseObject.h"

namespace DSP
{
namespace Resample
{

class CSimpleResampler : public CDspBaseObject
{
public:
    void reset() override { phase = 0.0f; }
    // Any thread: outCount outputs spread evenly over the inCount inputs; the float is not used.
    virtual void upSample(float* in, long inCount, float* out, float& unused, long outCount);
    virtual void downSample(float* in, long inCount, float* out, float& unused, long outCount);

private:
    float phase = 0.0f;
};

} // namespace Resample
} // namespace DSP
