#pragma once
// The delay engine: maps the effect's parameter values onto the eight-type delay line, follows the host
// tempo for synced times and patterns, and adds the kill switch, the output clamp and the dry/wet mix.

#include "dsp/CrossFader.h"
#include "effects/common/FXEngineBase.h"
#include "effects/delay/MultiTypeDelay.h"

namespace libFX
{

class libFXDelay : public CFXBase
{
public:
    enum Parameter
    {
        kDelayTime = 0,
        kDelayTimeSynced,
        kFeedback,
        kType,
        kLowPass,
        kHighPass,
        kMix,
        kModulation,
        kGhostQ,
        kLofi,
        kKill,
        kShift,
        kNumParameters
    };

    libFXDelay();
    ~libFXDelay() override;

    // Audio thread: any frame count; in and out may alias. No lock, no allocation.
    void process(float** in, float** out, int frames, double samplePosition) override;
    // Set-up thread, not while processing.
    void setSampleRate(float rate) override;
    void setBlockSize(int frames) override;
    // The signal path's thread (the host tempo arrives with a block): a synced time follows it within
    // the rings sized at set-up.
    void setTempo(float bpm) override;
    // The signal path's thread: a value of the effect's row id, already in plain units.
    void setParameter(int id, float value) override;
    void reset() override;
    void resetTail() override;
    // Main thread, once.

    bool isDelayLineActive() const { return delayLine.isActive(); }
    const char* const* getPatternDescr() const { return DSP::DELAY::CMultiTypeDelay::getPatternTextList(); }
    DSP::DELAY::CMultiTypeDelay& getDelayLine() { return delayLine; }
    bool isSynced() const { return synced; }

private:
    void syncedUpdate();

    float delayTime = 0.0f;
    int syncedIndex = 0;
    bool synced = false;
    float feedback = 0.0f;
    int type = 0;
    float lowPass = 22050.0f;
    float highPass = 0.0f;
    float mix = 0.5f;
    float modulation = 0.0f;
    float ghostQ = 0.0f;
    float lofi = 0.0f;
    bool kill = false;
    float shift = 0.0f;
    DSP::DELAY::CMultiTypeDelay delayLine;
    DSP::CCrossFader dryWet;
    // The dry input, kept when the host processes in place.
    float* dry[2] = {nullptr, nullptr};
};

} // namespace libFX
