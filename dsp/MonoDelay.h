#pragma once
// Whole-sample mono delay lines on the DSP base object.

#include "dsp/DspBaseObject.h"

namespace DSP
{
namespace DELAY
{

class CMonoDelayBase : public CDspBaseObject
{
public:
    // Set-up thread: rescales the delay in samples to the new rate (not for a rate of 0).
    void setSampleRate(float rate) override;
    // Zeroes the ring; the pointers stay.
    void reset() override;
    virtual ~CMonoDelayBase();
    // Set-up thread: a larger delay than ever before makes a new zeroed ring of 2n + 1 floats.
    virtual void setDelay_ms(float ms);
    virtual void setDelay_Samples(long n);
    virtual long getDelayTimeSamples() { return delay; }
    virtual float getDelaytimeMS() { return sampleRate != 0.0f ? delay / sampleRate * 1000.0f : 0.0f; }

    long getCapacity() const { return capacity; }

protected:
    CMonoDelayBase() = default;
    CMonoDelayBase(const CMonoDelayBase&) = delete;
    CMonoDelayBase& operator=(const CMonoDelayBase&) = delete;

    float* buffer = nullptr;
    float* readPointer = nullptr;
    float* writePointer = nullptr;
    float* endPointer = nullptr;
    long bufferLength = 0;
    long delay = 0;
    long capacity = 0;
};

// The base's per-sample processReplace(float&) forms stay hidden on purpose: on a delay line they do
// nothing, and next to processReplace(float) they would make every call with a variable ambiguous.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
class CSimpleMonoDelay : public CMonoDelayBase
{
public:
    CSimpleMonoDelay();

    using CDspBaseObject::processBuffer;
    // Audio thread from here on. From one buffer into another (the same buffer is fine).
    void processBuffer(float* in, float* out, long n) override;
    virtual void processReplace(float* io, long n);
    // Feeds the line, leaves the samples unchanged.
    virtual void processBypass(float* in, long n);
    // One sample in, the sample of delay samples earlier out.
    virtual float processReplace(float sample)
    {
        if (!buffer) return sample;
        *writePointer = sample;
        const float out = *readPointer;
        if (++writePointer >= endPointer) writePointer = buffer;
        if (++readPointer >= endPointer) readPointer = buffer;
        return out;
    }
};
#pragma GCC diagnostic pop

} // namespace DELAY
} // namespace DSP
