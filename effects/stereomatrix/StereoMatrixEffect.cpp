/*
 * Delays the two channels separately, then rebalances their mono and side parts and blends the
 * result with the input buffers. parameterChanged() writes targets alone; process() moves the
 * delays and levels toward them sample by sample, so turning a dial makes no audible step. reset()
 * puts the smoothed values straight on the targets, which is why the constructor calls it after
 * the defaults are loaded.
 */
#include "effects/stereomatrix/StereoMatrixEffect.h"
#include "dsp/SampleRates.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "dsp/AntiDenormal.h"
#include "effects/stereomatrix/StereoMatrixEditor.h"

#include <cmath>
#include <cstring>

// getPPSetup() picks by position while parameterChanged() goes by the id in the last column, so an
// entry's place has to match its id.
const Arvo::ParameterPropertySetup gStMatrixParams[5] = {
    {"#FX#kPad%iFX%iDelayLeft", "Left DelayTime", "Left DelayTime", 0.0f, 25.0f, 0.0f, 0.0f, true, 0.0f, 0,
     CFXStereoMatrix::kDelayLeft},
    {"#FX#kPad%iFX%iDelayRight", "Right DelayTime", "Right DelayTime", 0.0f, 25.0f, 0.0f, 0.0f, true, 0.0f, 0,
     CFXStereoMatrix::kDelayRight},
    {"#FX#kPad%iFX%iMonoLevel", "Mono Level", "MonoLevel", 0.0f, 200.0f, 100.0f, 100.0f, true, 0.0f, 2,
     CFXStereoMatrix::kMonoLevel},
    {"#FX#kPad%iFX%iStereoLevel", "Stereo Level", "StereoLevel", 0.0f, 200.0f, 100.0f, 100.0f, true, 0.0f, 2,
     CFXStereoMatrix::kStereoLevel},
    {"#FX#kPad%iFX%iMatrixMix", "Matrix Mix", "Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1,
     CFXStereoMatrix::kMatrixMix},
};

CFXStereoMatrix::CFXStereoMatrix()
{
    sampleRate_ = DSP::kDefaultSampleRate;
    for (const auto& row : gStMatrixParams)
        if (Arvo::ParameterProperty* p = properties_.CreateProperty(&row)) p->AddListener(this, false);
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
    reset();
}

CFXStereoMatrix::~CFXStereoMatrix()
{
    // The editor goes before the listeners do, while the properties its dials were built on still
    // exist.
    if (editor_) editor_->forget();
    editor_ = nullptr;
    for (int row = 0; row < kNumRows; ++row)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->ForgetListener(this);
}

// Listeners that join during the effect's set-up count as its own and would hear the editor's changes on
// the audio thread: the view waits for the first call.
Pavo::CFXGenericEditor* CFXStereoMatrix::getEditor()
{
    if (!editor_) editor_ = new Pavo::CFXStereoMatrixEditor(this);
    return editor_;
}

// The delay line keeps its samples. With both delays on their targets, process() takes the
// whole-block path until a time changes.
void CFXStereoMatrix::reset()
{
    leftDelay = sampleRate_ * 0.001 * leftTime;
    rightDelay = sampleRate_ * 0.001 * rightTime;
    midLevel = midTarget;
    sideLevel = sideTarget;
    mix = mixTarget;
}

void CFXStereoMatrix::process(float** in, float** out, Arvo::CHostTimeInfo&, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames < 1) return;
    if (bypass_)
    {
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
        return;
    }

    // Milliseconds to samples: 25 ms at 44100 Hz is 1102.5, a fraction the delay line
    // interpolates.
    const double targetL = sampleRate_ * 0.001 * leftTime;
    const double targetR = 0.001 * sampleRate_ * rightTime;
    // One channel more than 0.1 sample off sends both through the gliding path for the whole
    // block. Otherwise the targets are used directly, and the stored delays keep their small
    // remainder.
    if (std::fabs(leftDelay - targetL) > 0.1 || std::fabs(rightDelay - targetR) > 0.1)
    {
        // Gliding: one delay call per sample, so a time change never jumps.
        for (long i = 0; i < frames; ++i)
        {
            // A step closes 0.5 percent of the gap: from 0 to 100 samples the first one is 0.5.
            // The rate is per sample, so at twice the sample rate a level or delay settles in
            // about half the time.
            leftDelay = leftDelay + DSP::kAntiDenormalD + (targetL - leftDelay) * 0.005;
            rightDelay = rightDelay + DSP::kAntiDenormalD + (targetR - rightDelay) * 0.005;
            delay.process_block(in[0] + i, in[1] + i, out[0] + i, out[1] + i, static_cast<float>(leftDelay),
                                static_cast<float>(rightDelay), 1);
        }
    }
    else
    {
        delay.process_block(in[0], in[1], out[0], out[1], static_cast<float>(targetL),
                            static_cast<float>(targetR), frames);
    }

    double m = midLevel, s = sideLevel, x = mix;
    for (long i = 0; i < frames; ++i)
    {
        m += (midTarget - m) * 0.005 + DSP::kAntiDenormalD;
        s += (sideTarget - s) * 0.005 + DSP::kAntiDenormalD;
        x += (mixTarget - x) * 0.005 + DSP::kAntiDenormalD;
        const float ml = static_cast<float>(m), sl = static_cast<float>(s), mx = static_cast<float>(x);
        const float dL = out[0][i], dR = out[1][i];
        // With both levels at 1 the delayed channel comes back unchanged. For dL = 0.8 and dR =
        // 0.2 the mid is 0.5 and the sides are +0.3 and -0.3; a stereo level of 2 gives 1.1 and
        // -0.1, a level of 0 gives 0.5 on both.
        const float mid = (dL + dR) * 0.5f;
        const float wL = ml * mid + sl * (dL - mid);
        const float wR = ml * mid + sl * (dR - mid);
        out[0][i] = in[0][i] + (wL - in[0][i]) * mx;
        out[1][i] = in[1][i] + (wR - in[1][i]) * mx;
    }
    midLevel = static_cast<float>(m);
    sideLevel = static_cast<float>(s);
    mix = static_cast<float>(x);
}

Arvo::ParameterProperty* CFXStereoMatrix::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

float* CFXStereoMatrix::getModValuePRT(int row)
{
    return row >= 0 && row < kNumRows ? &modValues_[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXStereoMatrix::getPPSetup(int row)
{
    return row >= 0 && row < kNumRows ? &gStMatrixParams[row] : nullptr;
}

void CFXStereoMatrix::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    const int64_t row = property->getNumericID();
    if (row < 0 || row >= kNumRows) return;
    const float v = property->getCurrentValueModified(modValues_[row]);
    switch (row)
    {
    case kDelayLeft:
        leftTime = v;
        break;
    case kDelayRight:
        rightTime = v;
        break;
    case kMonoLevel:
        // Percent to gain: 100 becomes 1 and 200 becomes 2.
        midTarget = v * 0.01f;
        break;
    case kStereoLevel:
        sideTarget = v * 0.01f;
        break;
    case kMatrixMix:
        mixTarget = v;
        break;
    default:
        break;
    }
}
