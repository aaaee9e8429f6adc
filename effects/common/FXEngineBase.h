#pragma once
// The base of the stereo engines that an effect drives from its process operation (the delay and the
// bitcrusher engines): rate, tempo, block size, bypass and the silence count that tells whether the
// engine still has a tail to play.

#include "dsp/SampleRates.h"

namespace libFX
{

class CFXBase
{
public:
    CFXBase() = default;
    virtual ~CFXBase() = default;
    CFXBase(const CFXBase&) = delete;
    CFXBase& operator=(const CFXBase&) = delete;

    // Audio thread: one block of frames stereo samples; in and out may not alias unless the engine says so.
    virtual void process(float** in, float** out, int frames, double samplePosition) = 0;
    // Set-up thread, not while processing.
    virtual void setSampleRate(float rate) = 0;
    virtual float getSampleRate() { return sampleRate; }
    // Parameter thread.
    virtual void setTempo(float bpm) { tempo = bpm; }
    virtual float getTempo() { return tempo; }
    virtual void setParameter(int id, float value) = 0;
    virtual void reset() = 0;
    // Audio thread, after the engine wrote its output: counts the silent frames of the block.
    virtual void processTail(float** channels, int frames);
    virtual void setTailLength(int samples) { tailLength = samples; }
    virtual bool isActive() { return silenceCounter < tailLength; }
    virtual void resetTail() { silenceCounter = 0; }
    virtual void setBypass(bool on) { bypass = on; }
    virtual bool getBypass() { return bypass; }
    // Set-up thread: the largest block the owner will pass.
    virtual void setBlockSize(int frames) { blockSize = frames; }

protected:
    bool bypass = false;
    float tempo = DSP::kDefaultTempo;
    float sampleRate = DSP::kDefaultSampleRate;
    long tailLength = 0;
    long silenceCounter = 0;
    int blockSize = 512;
};

} // namespace libFX
