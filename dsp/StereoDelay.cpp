/*
 * Passes each delay, rate and reset to two mono lines alike, so the channels stay aligned.
 */
#include "dsp/StereoDelay.h"

namespace DSP
{
namespace DELAY
{

void CStereoDelayBase::setDelay(float ms)
{
    // Truncates: 1.5 ms at 44100 Hz is 66.15, so 66 samples. It uses the rate held now, so set the
    // rate first.
    setDelaySamples(static_cast<long>(ms * sampleRate * 0.001));
}

void CStereoDelayBase::setDelaySamples(long n)
{
    left.setDelay_Samples(n);
    right.setDelay_Samples(n);
}

void CStereoDelayBase::setSampleRate(float rate)
{
    left.setSampleRate(rate);
    right.setSampleRate(rate);
    sampleRate = rate;
}

void CStereoDelayBase::reset()
{
    left.reset();
    right.reset();
}

void CSimpleStereoDelay::process(float** in, float** out, long n)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1]) return;
    left.processBuffer(in[0], out[0], n);
    right.processBuffer(in[1], out[1], n);
}

} // namespace DELAY
} // namespace DSP
