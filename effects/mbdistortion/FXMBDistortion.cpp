/*
 * Splits each channel into three bands, saturates them, applies band gains and mixes the result
 * with the dry sum. Parameter changes arrive through parameterChanged or updateParameter and end
 * in applyRow, which sets targets and shaper coefficients; process glides the splits, gains and
 * mix towards their targets sample by sample. Two interlocks tie parameters together: the split
 * frequencies limit each other's range, and the solo and mute switches rewrite one another. Both
 * are suspended through restoring_ while a state or the defaults load, and the split limits are
 * put back afterwards.
 */
#include "effects/mbdistortion/FXMBDistortion.h"

#include "core/params/ParameterProperty.h"
#include "dsp/AntiDenormal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kSplitFloor = 40.0f;
constexpr float kSplitCeiling = 18000.0f;
constexpr float kSplitRatio = 1.4f;
constexpr double kSmoothing = 0.007;

// Single-precision step towards the target, with the anti-denormal offset.
inline float smooth(float s, float t)
{
    return static_cast<float>(double(s) + DSP::kAntiDenormalD + (double(t) - s) * kSmoothing);
}

// Odd saturation curve with slope k at zero, passing through 1 at x = 1 whatever the drive. At x =
// 0.1 it gives about 0.53 for k = 10 and 0.95 for k = 160. Beyond 1 it overshoots slightly, about
// 1.04 at x = 2 with k = 10, which the clamp in process cuts.
inline float shape(float k, float x)
{
    const float a = std::fabs(x);
    return (k + a) * x / (x * x + 1.0f + (k - 1.0f) * a);
}
} // namespace

CFXMBDistortion::CFXMBDistortion()
{
    crossover_.setSampleRate(getSampleRate());
    crossover_.setSlope(12, 0, 0);
    crossover_.setSlope(12, 1, 0);
    crossover_.setSlope(12, 1, 1);
    crossover_.resetBuffers();
    crossover_.setBandActive(false, 1, 1);

    // Each registration reports back at once, so applyRow fills the targets and coefficients here;
    // the solo logic stays out until ready_ is set.
    for (const Arvo::ParameterPropertySetup& row : gMBDistortionParams)
    {
        Arvo::ParameterProperty* p = properties_.CreateProperty(&row);
        if (p) p->AddListener(this, true);
    }
    lowSplitProperty_ = properties_.getPropertyByID(kMBSplitLow);
    highSplitProperty_ = properties_.getPropertyByID(kMBSplitHigh);
    attachParameterToSlot(0, 0);
    widenSplitRanges();
    restoring_ = true;
    CInsertFX::loadDefaultSettings();
    restoring_ = false;
    applySplitInterlock();
    ready_ = true;
    applySplitInterlock();
}

CFXMBDistortion::~CFXMBDistortion()
{
    for (int i = 0; i < properties_.getPropertyCount(); ++i)
        if (Arvo::ParameterProperty* p = properties_.getProperty(i)) p->ForgetListener(this);
}

void CFXMBDistortion::process(float** in, float** out, Arvo::CHostTimeInfo&, long frames)
{
    if (frames <= 0) return;
    if (bypass_)
    {
        for (int c = 0; c < 2; ++c)
            if (out[c] != in[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    for (long i = 0; i < frames; ++i)
    {
        lowSplit_ = smooth(lowSplit_, lowSplitTarget_);
        const float dl = lowSplit_ - lowSplitTarget_;
        // Retunes only while the glide is more than about 0.7 Hz from its target (0.5 is the
        // squared distance), which spares the call once settled. The low split is addressed as 1,
        // 0 and the high split as 0, 0.
        if (dl * dl > 0.5f) crossover_.setCrossoverFrequency(lowSplit_, 1, 0);
        highSplit_ = smooth(highSplit_, highSplitTarget_);
        const float dh = highSplit_ - highSplitTarget_;
        if (dh * dh > 0.5f) crossover_.setCrossoverFrequency(highSplit_, 0, 0);
        mix_ = smooth(mix_, mixTarget_);
        for (int b = 0; b < kBands; ++b)
            gain_[b] = smooth(gain_[b], gainTarget_[b]);

        bool audible = false;
        for (int c = 0; c < 2; ++c)
        {
            float bands[kBands];
            crossover_.splitThreeBands(c, in[c][i], bands);
            float dry = 0.0f, wet = 0.0f;
            for (int b = 0; b < kBands; ++b)
            {
                const float x = bands[b] * bandEnable_[b];
                float y = dry_[b] * x + wet_[b] * makeUp_[b] * shape(drive_[b], x);
                y = std::clamp(y, -1.0f, 1.0f);
                // The dry sum takes the bands before bandEnable_, so mutes act on the wet side
                // only. Using the split bands instead of the input means both sides of the mix
                // have passed the same filters.
                dry += bands[b];
                wet += y * gain_[b];
            }
            const float o = dry + (wet - dry) * mix_;
            out[c][i] = o;
            audible = audible || std::fabs(o) > 1e-10f;
        }
        ++tailCounter_;
        if (audible) tailCounter_ = 0;
    }
    // An infinite or NaN input would leave the recursive state unusable for good: start it afresh.
    if (!crossover_.stateIsFinite()) crossover_.resetBuffers();
}

void CFXMBDistortion::setSampleRate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    CInsertFX::setSampleRate(rate);
    crossover_.setSampleRate(rate);
}

bool CFXMBDistortion::setDataChunk(char* data, long size)
{
    // The ranges, the values and the reset reach the audio thread in one block.
    properties_.handOver().beginBatch();
    // Stored splits must not meet limits left by the current pair: with the low split at 1000 the
    // high minimum is 1400, and a stored 800 would fall below it.
    widenSplitRanges();
    restoring_ = true;
    // Handed-over values can arrive after restoring_ is cleared; this flag keeps applySoloMute
    // storing switches as they come until reset() clears it.
    if (mustHandOver()) restoreDelivery_ = true;
    const bool restored = CInsertFX::setDataChunk(data, size);
    restoring_ = false;
    applySplitInterlock();
    resetWhenSafe();
    properties_.handOver().endBatch();
    return restored;
}

void CFXMBDistortion::loadDefaultSettings()
{
    widenSplitRanges();
    restoring_ = true;
    CInsertFX::loadDefaultSettings();
    restoring_ = false;
    applySplitInterlock();
}

void CFXMBDistortion::reset()
{
    restoreDelivery_ = false;
    resetNow();
}

void CFXMBDistortion::resetNow()
{
    tailCounter_ = tailLength_;
    crossover_.resetBuffers();
    jumpToTargets();
    // After the jump the distance to the targets is zero, so process would not retune the filters;
    // it has to happen here.
    crossover_.setCrossoverFrequency(lowSplitTarget_, 1, 0);
    crossover_.setCrossoverFrequency(highSplitTarget_, 0, 0);
}

void CFXMBDistortion::jumpToTargets()
{
    lowSplit_ = lowSplitTarget_;
    highSplit_ = highSplitTarget_;
    mix_ = mixTarget_;
    for (int b = 0; b < kBands; ++b)
        gain_[b] = gainTarget_[b];
}

Arvo::ParameterProperty* CFXMBDistortion::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

float* CFXMBDistortion::getModValuePRT(int numericId)
{
    return numericId >= 0 && numericId < kMBParamCount ? &modValues_[numericId] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXMBDistortion::getPPSetup(int numericId)
{
    return numericId >= 0 && numericId < kMBParamCount ? &gMBDistortionParams[numericId] : nullptr;
}

void CFXMBDistortion::updateParameter(long row, Arvo::ParameterProperty* property)
{
    if (property && row >= 0 && row < kMBParamCount) applyRow(static_cast<int>(row), property);
}

void CFXMBDistortion::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    const int64_t row = property->getNumericID();
    if (row >= 0 && row < kMBParamCount) applyRow(static_cast<int>(row), property);
}

void CFXMBDistortion::applyRow(int row, Arvo::ParameterProperty* property)
{
    const float value = property->getCurrentValueModified(modValues_[row]);
    switch (row)
    {
    case kMBSplitLow:
        lowSplitTarget_ = value;
        // The limit uses the unmodulated value, so modulation moves the filter but not the other
        // control's range. A low split of 500 gives a high minimum of 700.
        if (lowSplitProperty_ && highSplitProperty_ && !restoring_)
            highSplitProperty_->setMin(lowSplitProperty_->getCurrentValue() * kSplitRatio);
        break;
    case kMBSplitHigh:
        highSplitTarget_ = value;
        if (lowSplitProperty_ && highSplitProperty_ && !restoring_)
            lowSplitProperty_->setMax(highSplitProperty_->getCurrentValue() / kSplitRatio);
        break;
    case kMBLevel1:
    case kMBLevel2:
    case kMBLevel3:
    {
        const int b = (row - kMBLevel1) / 2;
        const float c = 1.0f - value;
        // w bends the level: 0 gives 0, 0.5 gives 0.25 and 1 gives 1. At level 0.5 the drive is
        // 47.5, the dry share 0.75 and the make-up about 0.56; at level 1 they are 160, 0 and
        // 0.28.
        const float w = 1.0f - 3.0f * c / (2.0f * c + 1.0f);
        drive_[b] = 150.0f * w + 10.0f;
        dry_[b] = 1.0f - w;
        makeUp_[b] =
            static_cast<float>(1.0 - (0.72 - 0.15 * double(c)) * (6.5 * double(w) / (1.0 + 5.5 * double(w))));
        wet_[b] = w;
        break;
    }
    case kMBGain1:
    case kMBGain2:
    case kMBGain3:
        gainTarget_[(row - kMBGain1) / 2] = std::pow(10.0f, 0.05f * value);
        break;
    case kMBMix:
        mixTarget_ = value;
        break;
    default:
        applySoloMute(row, property->getCurrentValue_asBOOL());
        break;
    }
}

void CFXMBDistortion::applySoloMute(int row, bool on)
{
    const bool isMute = row < kMBSolo1;
    const int band = isMute ? row - kMBMute1 : row - kMBSolo1;
    // A preset or a stored state brings its six switches as they were saved: the solo logic would
    // write its own flags back over the rows still to come.
    if (isPresetLoading() || restoring_ || restoreDelivery_)
    {
        if (isMute)
        {
            mute_[band] = on;
            bandEnable_[band] = on ? 0.0f : 1.0f;
        }
        else
        {
            solo_[band] = on;
        }
        return;
    }
    if (!ready_ || interlockGuard_) return;
    // The setValue calls below can come back here through the listener; the guard makes those
    // nested calls return.
    interlockGuard_ = true;
    const int soloed = int(solo_[0]) + int(solo_[1]) + int(solo_[2]);
    if (isMute)
    {
        mute_[band] = on;
        // Unmuting a band while another is soloed adds it to the solo: with only band 0 soloed,
        // unmuting band 2 gives solos 1, 0, 1 and mutes 0, 1, 0.
        solo_[band] = on ? false : soloed > 0;
    }
    else if (on)
    {
        if (soloed == 0)
        {
            for (int b = 0; b < kBands; ++b)
            {
                solo_[b] = b == band;
                mute_[b] = b != band;
            }
        }
        else
        {
            solo_[band] = true;
            mute_[band] = false;
        }
    }
    else if (soloed >= 2)
    {
        // Other solos remain, so this band is muted; dropping the last solo, in the branch below,
        // opens all three bands instead.
        solo_[band] = false;
        mute_[band] = true;
    }
    else
    {
        for (int b = 0; b < kBands; ++b)
            solo_[b] = mute_[b] = false;
    }
    // All three soloed amounts to no solo, so the flags are cleared.
    if (solo_[0] && solo_[1] && solo_[2]) solo_[0] = solo_[1] = solo_[2] = false;
    for (int b = 0; b < kBands; ++b)
        bandEnable_[b] = mute_[b] ? 0.0f : 1.0f;
    for (int b = 0; b < kBands; ++b)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(kMBMute1 + b))
            p->setValue(mute_[b] ? 1.0f : 0.0f);
    for (int b = 0; b < kBands; ++b)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(kMBSolo1 + b))
            p->setValue(solo_[b] ? 1.0f : 0.0f);
    interlockGuard_ = false;
}

void CFXMBDistortion::applySplitInterlock()
{
    if (!lowSplitProperty_ || !highSplitProperty_) return;
    // The high minimum moves first, so the low maximum is worked out from whatever value the high
    // split holds after that.
    highSplitProperty_->setMin(lowSplitProperty_->getCurrentValue() * kSplitRatio);
    lowSplitProperty_->setMax(highSplitProperty_->getCurrentValue() / kSplitRatio);
}

void CFXMBDistortion::widenSplitRanges()
{
    for (Arvo::ParameterProperty* p : {lowSplitProperty_, highSplitProperty_})
    {
        if (!p) continue;
        p->setMin(kSplitFloor);
        p->setMax(kSplitCeiling);
    }
}
