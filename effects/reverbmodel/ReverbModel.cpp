/*
 * Turns stereo blocks into reverb one sample at a time. The setters clamp and scale into fields;
 * update() derives the cross-mix gains and pushes feedback and damping into the combs, so a room
 * or damping value written without it does not reach them. In run() the mono sum goes through
 * pre-delay and high-pass, the parallel combs, the series all-passes and the two peaking filters,
 * and is then mixed with the dry input. The same loop counts silent samples, which hasTail()
 * compares with the threshold from setPreDelaySamples().
 */
#include "effects/reverbmodel/ReverbModel.h"

#include "dsp/AntiDenormal.h"
#include "dsp/ClampParameter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPreDelayGlide = 0.005;
// Outputs within +-1e-10 count as silent; in float that is below the first float above 1e-10.
constexpr double kSilence = 1e-10;
// If rounding 1e-10 to float lands at or below it, the next float up is taken, so a >= test in
// float means strictly above 1e-10.
const float kLoudLevel = static_cast<float>(kSilence) > kSilence
                             ? static_cast<float>(kSilence)
                             : std::nextafter(static_cast<float>(kSilence), 1.0f);
constexpr float kScaleRoom = 0.28f;
constexpr float kOffsetRoom = 0.7f;
constexpr float kScaleDamp = 0.4f;
// Damping 0.96 at most: a store that keeps all of itself would stop the loop from decaying.
constexpr float kMaxDampSetting = 2.4f;
constexpr float kInitialRoom = 0.84f;
constexpr float kInitialDamp = 0.2f;
constexpr float kAllPassFeedback = 0.5f;
// The wet peaking sections: a dip in the low mids and a lift of the air band.
constexpr float kLowFrequency = 250.0f, kLowBandwidth = 0.2f, kLowGainDb = -5.0f;
constexpr float kHighFrequency = 14000.0f, kHighBandwidth = 0.6f, kHighGainDb = 5.0f;

bool subnormal(float x)
{
    return std::fpclassify(x) == FP_SUBNORMAL;
}
} // namespace

CReverbModel::CReverbModel(long preDelayCapacity, Variant v)
    : variant(v),
      combL(makeCombs(v == kModulated ? comb::kModLineCapacity : 0, std::make_index_sequence<kNumCombs>())),
      combR(makeCombs(v == kModulated ? comb::kModLineCapacity : 0, std::make_index_sequence<kNumCombs>())),
      allpassL(makeAllPasses(v == kModulated ? allpass::kModLineCapacity : 0,
                             std::make_index_sequence<kNumAllPasses>())),
      allpassR(makeAllPasses(v == kModulated ? allpass::kModLineCapacity : 0,
                             std::make_index_sequence<kNumAllPasses>())),
      preDelayLine(std::max(1L, v == kModulated ? preDelayCapacity : preDelayCapacity + 1))
{
    // The loops of one side lie end to end in one array. The comb lengths add up to 11024 and the
    // right side adds 8 * 23 = 184, which fills combBuffers[1] exactly; a longer comb needs a
    // larger total.
    for (int side = 0; side < 2; ++side)
    {
        float* at = combBuffers[side];
        for (int i = 0; i < kNumCombs; ++i)
        {
            const int length = kCombLengths[i] + side * kStereoSpread;
            (side ? combR : combL)[i].setbuffer(at, length);
            at += length;
        }
        at = allpassBuffers[side];
        for (int i = 0; i < kNumAllPasses; ++i)
        {
            const int length = kAllPassLengths[i] + side * kStereoSpread;
            allpass& a = (side ? allpassR : allpassL)[i];
            a.setbuffer(at, length);
            a.setfeedback(kAllPassFeedback);
            at += length;
        }
    }

    // The initial room and damping are stored as they are, not through the setters' scaling.
    wet = 1.0f;
    update();
    roomsize = kInitialRoom;
    update();
    dry = 0.0f;
    damp = kInitialDamp;
    update();
    width = 1.0f;
    update();

    internalRate = kInternalRate;
    currentPreDelay = 0.0f;
    setPreDelaySamples(0);
    for (int i = 0; i < kNumCombs; ++i)
    {
        combL[i].setModSpeed(kDefaultModSpeed);
        combR[i].setModSpeed(kDefaultModSpeed);
    }
    for (int i = 0; i < kNumAllPasses; ++i)
    {
        allpassL[i].setModSpeed(kDefaultModSpeed);
        allpassR[i].setModSpeed(kDefaultModSpeed);
    }
    // The loop buffers have no initialiser, so they are cleared here before the first sample;
    // setbuffer() has to come first.
    mute();
    lowFilter.update_coeffs(DSP::Filter::CEQFilter::kPeaking, kLowFrequency, kLowBandwidth, kLowGainDb, true);
    highFilter.update_coeffs(DSP::Filter::CEQFilter::kPeaking, kHighFrequency, kHighBandwidth, kHighGainDb,
                             true);
    highPassCoefficient = 0.0f;
}

// The silence count is left as it is, so hasTail() answers the same after a mute as before it.
void CReverbModel::mute()
{
    for (int i = 0; i < kNumCombs; ++i)
    {
        combL[i].mute();
        combR[i].mute();
    }
    for (int i = 0; i < kNumAllPasses; ++i)
    {
        allpassL[i].mute();
        allpassR[i].mute();
    }
    preDelayLine.reset();
    lowFilter.Clear();
    highFilter.Clear();
    highPassState = 0.0f;
    currentPreDelay = targetPreDelay;
}

void CReverbModel::restartModulation()
{
    for (int side = 0; side < 2; ++side)
    {
        for (comb& c : side ? combR : combL)
            c.restartSweep();
        for (allpass& a : side ? allpassR : allpassL)
            a.restartSweep();
    }
}

void CReverbModel::update()
{
    // wet1 + wet2 equals wet at any width. Width 1 gives 1 and 0 times wet, width 0 gives 0.5 and
    // 0.5 (mono), width 2 gives 1.5 and -0.5, which subtracts some of the opposite side.
    wet1 = wet * (0.5f * width + 0.5f);
    wet2 = wet * 0.5f * (1.0f - width);
    roomsize1 = roomsize;
    damp1 = damp;
    for (int i = 0; i < kNumCombs; ++i)
    {
        combL[i].setfeedback(roomsize1);
        combR[i].setfeedback(roomsize1);
        combL[i].setdamp(damp1);
        combR[i].setdamp(damp1);
    }
    gain = kInputGain;
}

// Room sizes 0 .. 1 give comb feedback 0.7 .. 0.98; the loops stay below unity gain.
void CReverbModel::setroomsize(float x)
{
    // The lower bound is where the feedback reaches 0: 0.28 * -2.5 + 0.7.
    roomsize = kScaleRoom * DSP::clampParameter(x, -2.5f, 1.0f) + kOffsetRoom;
    update();
}

void CReverbModel::setdamp(float x)
{
    damp = kScaleDamp * DSP::clampParameter(x, 0.0f, kMaxDampSetting);
    update();
}

void CReverbModel::setwet(float x)
{
    wet = DSP::clampParameter(x, 0.0f, 1.0f);
    update();
}

void CReverbModel::setdry(float x)
{
    // No update() here: run() reads dry directly and nothing is derived from it.
    dry = DSP::clampParameter(x, 0.0f, 1.0f);
}

void CReverbModel::setwidth(float x)
{
    width = DSP::clampParameter(x, 0.0f, 2.0f);
    update();
}

void CReverbModel::setHighPass(float x)
{
    // Squaring gives finer control near 0: 0.1 becomes 0.01 and 0.5 becomes 0.25. A result of 0
    // takes the stage out of run().
    highPassCoefficient = DSP::clampParameter(x * x, 0.0f, 1.0f);
}

void CReverbModel::setPreDelaySamples(long n)
{
    if (n < 0) n = 0;
    targetPreDelay = static_cast<float>(n);
    // A target beyond the line reads at its end: the tail cannot outlast the line either. The first echo
    // comes only after the pre-delay, the line's one step and the shortest comb (and its swept line): the
    // tail may not end before it.
    const long firstEcho = 1 + kCombLengths[0] + (variant == kModulated ? kMaxCombSweep + 1 : 0);
    // If the line is long enough, a pre-delay of 1000 gives 1000 + 1117 + 100 = 2217 in the plain
    // variant; the modulated one adds 51 for the sweep, giving 2268.
    tailThreshold = std::min<long>(n, preDelayLine.getCapacity()) + firstEcho + kTailMargin;
}

void CReverbModel::setModDepth(float x)
{
    modDepth = DSP::clampParameter(x, 0.0f, 1.0f);
    for (int i = 0; i < kNumCombs; ++i)
    {
        combL[i].setModDepth(modDepth);
        combR[i].setModDepth(modDepth);
    }
    for (int i = 0; i < kNumAllPasses; ++i)
    {
        allpassL[i].setModDepth(modDepth);
        allpassR[i].setModDepth(modDepth);
    }
}

void CReverbModel::setModOffset(float x)
{
    // Converting NaN or infinity to long is undefined, so such a value leaves the old offsets in
    // place.
    if (!std::isfinite(x)) return;
    for (int i = 0; i < kNumCombs; ++i)
    {
        // Offsets fan out by index and are cut toward zero: x = 100.5 gives 0, 100, 201, 301 and
        // so on.
        const long offset = static_cast<long>(static_cast<float>(i) * x);
        combL[i].setOffset(offset);
        combR[i].setOffset(offset);
    }
    for (int j = 0; j < kNumAllPasses; ++j)
    {
        const long offset = static_cast<long>(static_cast<float>(j) * x);
        allpassL[j].setOffset(offset);
        allpassR[j].setOffset(offset);
    }
}

void CReverbModel::processreplace(const float* inL, const float* inR, float* outL, float* outR, long n)
{
    if (n <= 0 || !inL || !inR || !outL || !outR) return;
    if (variant == kModulated)
        run<true>(inL, inR, outL, outR, n);
    else
        run<false>(inL, inR, outL, outR, n);
}

template <bool kModulatedLoops>
void CReverbModel::run(const float* inL, const float* inR, float* outL, float* outR, long n)
{
    for (long i = 0; i < n; ++i)
    {
        // Both inputs are read before either output is written, which lets in and out share
        // buffers.
        const float dryL = inL[i], dryR = inR[i];
        float x = (dryL + dryR) * gain;
        // The test is negated because a NaN fails every ordered comparison; asking for x >
        // kInputLimit would let it through.
        if (!(std::fabs(x) <= kInputLimit)) x = 0.0f; // NaN and infinities never enter the loops

        float e = x;
        // A target of 0 leaves the line out at once rather than gliding down; currentPreDelay
        // keeps its value, and a later target glides from there unless mute() came between.
        if (targetPreDelay > 0.0f)
        {
            // Once arrived the glide leaves the value as it is: skip its arithmetic.
            if (currentPreDelay != targetPreDelay)
                currentPreDelay = static_cast<float>(
                    static_cast<double>(currentPreDelay) + DSP::kAntiDenormalFineD +
                    (static_cast<double>(targetPreDelay) - currentPreDelay) * kPreDelayGlide);
            e = preDelayLine.step(x, currentPreDelay);
        }

        // Without colour the stage is left out: its anti-denormal offset alone would integrate into a DC
        // level that the combs lift above the silence threshold, and the tail would never end.
        float u = e;
        if (highPassCoefficient > 0.0f)
        {
            // The state follows the slow part of the signal and the subtraction leaves the rest. A
            // larger coefficient follows faster and removes more; 0.01 closes a hundredth of the
            // gap per sample.
            highPassState = highPassState + DSP::kAntiDenormal + (e - highPassState) * highPassCoefficient;
            u = e - highPassState;
        }

        float sL = 0.0f, sR = 0.0f;
        // Left and right get the same input; their loops differ by the 23 extra samples on the
        // right, which is where the stereo image comes from.
        for (int c = 0; c < kNumCombs; ++c)
        {
            if constexpr (kModulatedLoops)
            {
                sL += combL[c].processModulated(u);
                sR += combR[c].processModulated(u);
            }
            else
            {
                sL += combL[c].process(u);
                sR += combR[c].process(u);
            }
        }
        for (int a = 0; a < kNumAllPasses; ++a)
        {
            if constexpr (kModulatedLoops)
            {
                sL = allpassL[a].processModulated(sL);
                sR = allpassR[a].processModulated(sR);
            }
            else
            {
                sL = allpassL[a].process(sL);
                sR = allpassR[a].process(sR);
            }
        }

        // Measured ahead of the filters and wet gains, so a wet level of 0 does not end the tail;
        // one loud sample on either side starts the count again.
        if (std::fabs(sL) >= kLoudLevel || std::fabs(sR) >= kLoudLevel)
            silenceCounter = 0;
        else
            ++silenceCounter;

        const float yL = highFilter.tick(0, lowFilter.tick(0, sL));
        const float yR = highFilter.tick(1, lowFilter.tick(1, sR));
        outL[i] = wet1 * yL + wet2 * yR + dryL * dry;
        outR[i] = wet1 * yR + wet2 * yL + dryR * dry;
    }
}

// Zero does not count as subnormal. The contents of the pre-delay line and the swept lines are not
// looked at.
long CReverbModel::countSubnormalStates() const
{
    long count = 0;
    for (int side = 0; side < 2; ++side)
    {
        for (float v : combBuffers[side])
            count += subnormal(v);
        for (float v : allpassBuffers[side])
            count += subnormal(v);
        for (const comb& c : side ? combR : combL)
            count += subnormal(c.getFilterStore());
    }
    for (float v : lowFilter.state0)
        count += subnormal(v);
    for (float v : lowFilter.state1)
        count += subnormal(v);
    for (float v : highFilter.state0)
        count += subnormal(v);
    for (float v : highFilter.state1)
        count += subnormal(v);
    return count + subnormal(highPassState);
}
