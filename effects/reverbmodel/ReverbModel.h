#pragma once
// The stereo comb and all-pass reverberator of the gated reverb and the reverb: eight parallel damped
// combs and four series all-passes per side, fed from the mono sum, behind a smoothed pre-delay and a
// one-pole high-pass colour stage, with two fixed peaking filters on the wet signal and a silence count
// that tells the owner when the tail has died. Runs at a fixed 44100 Hz; lengths are samples at that rate.
// The modulated variant sweeps a short delay line inside every comb and all-pass loop.

#include "dsp/EQFilter.h"
#include "dsp/SampleRates.h"
#include "effects/common/SmoothDelayMono.h"
#include "effects/reverbmodel/ReverbAllPass.h"
#include "effects/reverbmodel/ReverbComb.h"

#include <array>
#include <cstddef>
#include <utility>

class CReverbModel
{
public:
    enum Variant
    {
        kPlain = 0,
        kModulated = 1
    };
    static constexpr int kNumCombs = 8;
    static constexpr int kNumAllPasses = 4;
    static constexpr int kStereoSpread = 23;
    static constexpr int kCombLengths[kNumCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    // In processing order.
    static constexpr int kAllPassLengths[kNumAllPasses] = {556, 441, 341, 225};
    static constexpr float kInternalRate = DSP::kEngineRate;
    static constexpr float kInputGain = 0.015f;
    static constexpr float kDefaultModSpeed = 2.33333f;
    // Samples of silence beyond the pre-delay and the first echo after which the tail counts as over.
    static constexpr long kTailMargin = 100;
    // The longest swept line of a modulated comb (10 samples at rest, 50 at full depth).
    static constexpr long kMaxCombSweep = 50;

    // Set-up thread (allocates the delay lines): preDelayCapacity is the longest pre-delay in samples.
    CReverbModel(long preDelayCapacity, Variant variant);
    CReverbModel(const CReverbModel&) = delete;
    CReverbModel& operator=(const CReverbModel&) = delete;

    // Audio thread: clears every loop, filter and the pre-delay line; the pre-delay jumps to its target.
    void mute();
    // Audio thread allowed: every swept line starts its sweep again as after construction.
    void restartModulation();
    // Audio thread: n samples at 44100 Hz; in and out may be the same buffers.
    void processreplace(const float* inL, const float* inR, float* outL, float* outR, long n);

    // Parameter thread (audio thread allowed); no allocation, no lock. Values are clamped here.
    void setroomsize(float x);
    void setdamp(float x);
    void setwet(float x);
    void setdry(float x);
    void setwidth(float x);
    void setHighPass(float x);
    void setPreDelaySamples(long n);
    void setModDepth(float x);
    void setModOffset(float x);

    // The tail lives while the silence count is below the threshold.
    bool hasTail() const { return silenceCounter < tailThreshold; }
    void endTail() { silenceCounter = tailThreshold; }

    Variant getVariant() const { return variant; }
    float getRoomSize() const { return roomsize; }
    float getDamp() const { return damp; }
    float getWet() const { return wet; }
    float getWet1() const { return wet1; }
    float getWet2() const { return wet2; }
    float getDry() const { return dry; }
    float getWidth() const { return width; }
    float getHighPassCoefficient() const { return highPassCoefficient; }
    float getTargetPreDelay() const { return targetPreDelay; }
    float getCurrentPreDelay() const { return currentPreDelay; }
    float getModDepth() const { return modDepth; }
    long getSilenceCounter() const { return silenceCounter; }
    long getTailThreshold() const { return tailThreshold; }
    int getPreDelayCapacity() const { return preDelayLine.getCapacity(); }
    const comb& getComb(int side, int i) const { return side ? combR[i] : combL[i]; }
    const allpass& getAllPass(int side, int i) const { return side ? allpassR[i] : allpassL[i]; }
    // How many recursive state values are subnormal right now (tests prove there are none after silence).
    long countSubnormalStates() const;

private:
    static constexpr int kCombBufferTotal = 11024 + kNumCombs * kStereoSpread;
    static constexpr int kAllPassBufferTotal = 1563 + kNumAllPasses * kStereoSpread;
    // A larger input sum than this is not a signal: the sample is dropped rather than let into the loops.
    static constexpr float kInputLimit = 1.0e6f;

    template <size_t... I>
    static std::array<comb, kNumCombs> makeCombs(long capacity, std::index_sequence<I...>)
    {
        return {{((void)I, comb(capacity))...}};
    }
    template <size_t... I>
    static std::array<allpass, kNumAllPasses> makeAllPasses(long capacity, std::index_sequence<I...>)
    {
        return {{((void)I, allpass(capacity))...}};
    }
    template <bool kModulatedLoops>
    void run(const float* inL, const float* inR, float* outL, float* outR, long n);
    void update();

    Variant variant;
    float gain = kInputGain;
    float roomsize = 0.0f;
    float roomsize1 = 0.0f;
    float damp = 0.0f;
    float damp1 = 0.0f;
    float wet = 0.0f;
    float wet1 = 0.0f;
    float wet2 = 0.0f;
    float dry = 0.0f;
    float width = 0.0f;
    float internalRate = kInternalRate;
    DSP::Filter::CEQFilter lowFilter;
    DSP::Filter::CEQFilter highFilter;
    float highPassState = 0.0f;
    float highPassCoefficient = 0.0f;
    std::array<comb, kNumCombs> combL;
    std::array<comb, kNumCombs> combR;
    std::array<allpass, kNumAllPasses> allpassL;
    std::array<allpass, kNumAllPasses> allpassR;
    float combBuffers[2][kCombBufferTotal];
    float allpassBuffers[2][kAllPassBufferTotal];
    DSP::DELAY::CSmoothDelayMono preDelayLine;
    float targetPreDelay = 0.0f;
    float currentPreDelay = 0.0f;
    float modDepth = 0.0f;
    long tailThreshold = kTailMargin;
    long silenceCounter = 0;
};
