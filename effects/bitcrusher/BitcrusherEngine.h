#pragma once
// The bitcrusher's signal work: amplitude quantisation to a reduced number of levels, a sample-and-hold
// rate reducer whose hold rate is set in Hz at 44100 Hz and follows the host rate, then a dry/wet mix.

#include "effects/common/FXEngineBase.h"

namespace libFX
{

class libFXBitcrusher : public CFXBase
{
public:
    enum Parameter
    {
        kBits = 0,
        kRate = 1,
        kMix = 2
    };

    libFXBitcrusher() = default;

    // Audio thread; no allocation. in and out may be the same buffers. The position is not used.
    void process(float** in, float** out, int frames, double samplePosition) override;
    // Set-up thread; the held samples and the hold phase stay.
    void setSampleRate(float rate) override;
    // Parameter thread (audio thread allowed): 0 bits 0 .. 1, 1 rate 100 .. 44100 Hz, 2 mix 0 .. 1.
    void setParameter(int id, float value) override;
    // Audio thread allowed.
    void reset() override;

    float getLevels() const { return levels; }
    float getLevelStep() const { return levelStep; }
    float getHoldIncrement() const { return holdIncrement; }
    float getRateRatio() const { return rateRatio; }

private:
    void updateDerived();

    float bits = 1.0f;
    float rate = 1.0f;
    float mix = 1.0f;
    float heldLeft = 0.0f;
    float heldRight = 0.0f;
    float levels = 16002.0f;
    float levelStep = 1.0f / 16002.0f;
    float holdIncrement = 0.0100015f;
    float holdPhase = 0.0f;
    float rateRatio = 1.0f;
};

} // namespace libFX
