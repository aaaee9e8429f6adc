/*
 * Sums one to four swept delay lines per channel and blends them with the dry input. Changes to
 * time, offset, depth and mix only write targets; Voice::step and process glide towards them
 * sample by sample, so a dial move does not jump the delay or the gain. Time and offset are kept
 * in milliseconds and turned into samples again whenever they or the sample rate change. The tail
 * counter tells isActive how long the summed voices have been silent.
 */
#include "effects/chorus/FXChorus.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/params/ParameterUnitType.h"
#include "dsp/AntiDenormal.h"
#include "dsp/BufferMath.h"
#include "effects/chorus/FXChorusEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float kMinTimeTarget = 0.1f; // samples
// Share of the remaining gap closed per sample: about 63% of a change is done after 1000 samples,
// 23 ms at 44100 Hz.
constexpr double kMixGlide = 0.001;
constexpr float kSilence = 1e-10f;
constexpr double kTailSeconds = 0.1;
constexpr double kInitialVoiceRate = 2.0; // Hz
// The longest delay the parameters allow, in seconds: seven offsets of 10 ms, a 10 ms sweep base and
// the sweep itself (depth 0.6 of it), plus the line's guard samples.
constexpr double kLongestDelaySeconds = 7 * 0.010 + 0.010 + 0.6 * 0.010;
constexpr long kDelayGuard = 4;

} // namespace

// The maxima of time, offset and depth are repeated by hand in kLongestDelaySeconds. Raise one
// here and that sum must follow, or lines at high rates come out too short and Voice::step cuts
// the delay. getPPSetup indexes this table by row, so its order must match the enum.
const Arvo::ParameterPropertySetup gChorusParams[6] = {
    {"#FX#kPad%iFX%iChorusTime", "Chorus Time", "ChorusTime", 0.01f, 10.0f, 1.0f, 0.1f, true, 10.0f,
     Arvo::kUnitMilliseconds, CFXChorus::kTime},
    {"#FX#kPad%iFX%iChorusStages", "Chorus Stages", "ChorusStages", 1.0f, 4.0f, 3.0f, 2.0f, true, 0.0f,
     Arvo::kUnitInteger, CFXChorus::kStages},
    {"#FX#kPad%iFX%iChorusOffset", "Chorus Offset", "ChorusOffset", 0.01f, 10.0f, 8.0f, 3.5f, true, 0.0f,
     Arvo::kUnitMilliseconds, CFXChorus::kOffset},
    {"#FX#kPad%iFX%iChorusVSpeed", "Chorus LFOSpeed", "ChorusLFOSpeed", 0.0001f, 10.0f, 2.5f, 2.0f, true,
     10.0f, Arvo::kUnitHertz, CFXChorus::kSpeed},
    {"#FX#kPad%iFX%iChorusVDepth", "Chorus LFO Depth", "ChorusLFODepth", 0.0f, 0.6f, 0.51f, 0.3f, true, 0.0f,
     Arvo::kUnitPercent, CFXChorus::kDepth},
    {"#FX#kPad%iFX%iChorusMix", "Chorus Mix", "ChorusMIX", 0.0f, 1.0f, 0.25f, 0.25f, true, 0.0f,
     Arvo::kUnitPercent, CFXChorus::kMix},
};

CFXChorus::Voice::Voice() : line(std::make_unique<DSP::DELAY::CSmoothDelayMono>(kLineLength))
{
    lfo.setShape(DSP::Generators::CFastLFO::kSine);
    lfo.setSampleRate(sampleRate);
    lfo.setFrequency(1.0);
    line->reset();
    lfo.reset();
    time = timeTarget;
}

CFXChorus::CFXChorus()
{
    // The voices must exist before any listener is added, because parameterChanged dereferences
    // all eight without a check.
    for (auto& v : voices)
    {
        v = std::make_unique<Voice>();
        v->lfo.setFrequency(kInitialVoiceRate);
    }
    for (const auto& row : gChorusParams)
        if (Arvo::ParameterProperty* p = properties_.CreateProperty(&row)) p->AddListener(this, false);
    tailLength_ = static_cast<long>(kTailSeconds * sampleRate_);
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
}

Pavo::CFXGenericEditor* CFXChorus::getEditor()
{
    return editor.get(this);
}

CFXChorus::~CFXChorus()
{
    // The voices are destroyed after this body, so no property may still call back into them by
    // then.
    for (int row = 0; row < kNumRows; ++row)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->ForgetListener(this);
}

void CFXChorus::process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    // Runs before the bypass exit, so the transport is followed while bypassed too. Idle voices
    // are restarted as well, ready for a higher stage count.
    if (transportStart.update(time.playing, time.samplePosition, frames))
        for (auto& v : voices)
            v->lfo.restartAtPosition(time.samplePosition);
    // Lines, glides and the tail counter stand still during bypass.
    if (bypass_)
    {
        DSP::BufferMath::copyStereoBuffer(out, in, frames);
        return;
    }
    // Taken once per block, so a new stage count applies from the next block. Voices beyond it are
    // not stepped and keep their old line contents.
    const int pairs = std::clamp(voicePairs, 1, kVoices / 2);
    for (long i = 0; i < frames; ++i)
    {
        const float xL = in[0][i], xR = in[1][i];
        // A non-finite sample would sound from the lines for as long as they are.
        const float vL = std::isfinite(xL) ? xL : 0.0f;
        const float vR = std::isfinite(xR) ? xR : 0.0f;
        float sL = 0.0f, sR = 0.0f;
        for (int k = 0; k < pairs; ++k)
        {
            // Even voices feed the left channel and odd ones the right. With a 3.5 ms offset and
            // two pairs, the left offsets are 0 and 7 ms, the right 3.5 and 10.5 ms.
            sL += voices[2 * k]->step(vL);
            sR += voices[2 * k + 1]->step(vR);
        }
        // Judged on the voices before the mix, so the dry signal does not count. At 44100 Hz, 4410
        // silent samples in a row make the effect inactive.
        if (std::fabs(sL) > kSilence || std::fabs(sR) > kSilence)
            tailCounter_ = 0;
        else if (tailCounter_ < tailLength_)
            ++tailCounter_;
        mix = static_cast<float>(mix + DSP::kAntiDenormalD + (mixTarget - mix) * kMixGlide);
        // mix itself is not limited, so each gain is clamped. At 0.25 the output is a quarter of
        // the summed voices plus three quarters of the input.
        const float wet = std::clamp(mix, 0.0f, 1.0f);
        const float dry = std::clamp(1.0f - mix, 0.0f, 1.0f);
        out[0][i] = sL * wet + xL * dry;
        out[1][i] = sR * wet + xR * dry;
    }
}

void CFXChorus::setSampleRate(float rate)
{
    // NaN fails the comparison and is refused as well.
    if (!(rate >= 1.0f && rate <= 1.0e7f)) return;
    sampleRate_ = rate;
    const long needed = static_cast<long>(std::ceil(kLongestDelaySeconds * rate)) + kDelayGuard;
    for (auto& v : voices)
    {
        v->sampleRate = rate;
        v->lfo.setSampleRate(rate);
        // Above about 220 kHz the longest sweep needs more than the usual line.
        if (needed > v->line->getCapacity())
        {
            auto longer = std::make_unique<DSP::DELAY::CSmoothDelayMono>(needed);
            // If the new line is not valid the old one stays, and Voice::step keeps the delay
            // within its capacity. Lines are never shortened.
            if (longer->isValid()) v->line = std::move(longer);
        }
    }
    // Both updates read sampleRate_, so they must follow its assignment.
    updateTimeTargets();
    updateOffsetTargets();
    tailLength_ = static_cast<long>(kTailSeconds * rate);
}

void CFXChorus::reset()
{
    for (auto& v : voices)
    {
        v->line->reset();
        v->lastOutput = 0.0f;
        v->lfo.reset();
        v->time = v->timeTarget;
    }
    mix = mixTarget;
    // A full counter reports the effect as inactive until a voice rises above kSilence.
    tailCounter_ = tailLength_;
}

Arvo::ParameterProperty* CFXChorus::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

float* CFXChorus::getModValuePRT(int row)
{
    return row >= 0 && row < kNumRows ? &modValues[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXChorus::getPPSetup(int row)
{
    return row >= 0 && row < kNumRows ? &gChorusParams[row] : nullptr;
}

void CFXChorus::updateTimeTargets()
{
    // Whole samples: 1 ms at 44100 Hz gives 44. A time of 0.01 ms would floor to 0, so the minimum
    // keeps some sweep width.
    const float target = std::max(kMinTimeTarget, std::floor(sampleRate_ * timeMs * 0.001f));
    for (auto& v : voices)
        v->timeTarget = target;
}

void CFXChorus::updateOffsetTargets()
{
    // Voice 0 has no extra delay; at 8 ms and 44100 Hz voice 1 gets 352 samples and voice 7 gets
    // 2469.
    for (int j = 0; j < kVoices; ++j)
        voices[j]->offsetTarget = std::floor(static_cast<float>(j) * offsetMs * sampleRate_ * 0.001f);
}

void CFXChorus::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    const int64_t row = property->getNumericID();
    if (row < 0 || row >= kNumRows) return;
    const float v = property->getCurrentValueModified(modValues[row]);
    switch (row)
    {
    case kTime:
        timeMs = v;
        updateTimeTargets();
        break;
    case kStages:
        // Truncates, so 2.9 still means two pairs; the clamp keeps the count within the voice
        // array.
        voicePairs = std::clamp(static_cast<int>(v), 1, kVoices / 2);
        break;
    case kOffset:
        offsetMs = v;
        updateOffsetTargets();
        break;
    case kSpeed:
        // Speed has no glide here: the oscillators get the new frequency at once.
        for (auto& voice : voices)
            voice->lfo.setFrequency(v);
        break;
    case kDepth:
        for (auto& voice : voices)
            voice->depthTarget = v;
        break;
    case kMix:
        mixTarget = v;
        break;
    default:
        break;
    }
}
