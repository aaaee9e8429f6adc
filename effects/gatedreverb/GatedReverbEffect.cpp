#include "effects/gatedreverb/GatedReverbEffect.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/params/ParameterUnitType.h"

#include <cmath>
#include <cstdio>

const Arvo::ParameterPropertySetup gGatedReverbParams[4] = {
    {"#FX#kPad%iFX%iGatedRevTime", "Gated Rev.Time", "GatdRevTime", 0.0f, 11.0f, 2.0f, 2.0f, true, 0.0f,
     Arvo::kUnitInteger, CFXGatedReverb::kTime},
    {"#FX#kPad%iFX%iReverbDamp", "Gated Rev.Damp", "GatdRevDamp", 0.0f, 1.0f, 0.01f, 0.01f, true, 0.0f,
     Arvo::kUnitPercent, CFXGatedReverb::kDamp},
    {"#FX#kPad%iFX%iHPFilter", "Gated Rev.Color", "GatdRevColor", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXGatedReverb::kColour},
    {"#FX#kPad%iFX%iReverbMix", "Gated RevMix", "GatdRevMix", 0.0f, 1.0f, 0.3f, 0.3f, true, 0.0f,
     Arvo::kUnitPercent, CFXGatedReverb::kMix},
};

namespace
{
struct NoteValue
{
    const char* text;
    double quarters; // length in quarter notes
};
constexpr double kDotted = 1.5;
constexpr double kTriplet = 2.0 / 3.0;
constexpr NoteValue kNoteValues[CFXGatedReverb::kNumNoteValues] = {
    {"1/32", 0.125},           {"1/16", 0.25},           {"1/8", 0.5},           {"1/4", 1.0},
    {"1/32D", 0.125 * kDotted}, {"1/16D", 0.25 * kDotted}, {"1/8D", 0.5 * kDotted}, {"1/4D", kDotted},
    {"1/32T", 0.125 * kTriplet}, {"1/16T", 0.25 * kTriplet}, {"1/8T", 0.5 * kTriplet}, {"1/4T", kTriplet},
};
// Rounds a stored index up when the host's normalised round trip left it just below a whole number.
constexpr float kIndexGuard = 0.02f;
constexpr double kOutOfRangeMs = 100.0;
// The room answers at this fraction of the note value.
constexpr double kPreDelayShare = 0.9;
// The room's decay: stored room size 0.644.
constexpr float kRoomSetting = -0.2f;
// Damping 0.96 at the top of the control.
constexpr float kDampScale = 2.4f;
// Below this a host tempo means "no tempo" (a VST 3 block without a context reports 1 bpm).
constexpr float kMinHostTempo = 10.0f;
} // namespace

CFXGatedReverb::CFXGatedReverb() : CReverbEffectBase(CReverbModel::kPlain, gGatedReverbParams, kNumRows)
{
    model.setdry(0.0f);
    model.setwet(1.0f);
    model.setwidth(1.0f);
    model.setroomsize(kRoomSetting);
    model.setModDepth(0.0f);
    model.mute();
    registerRows();
    if (Arvo::ParameterProperty* p = properties_.getPropertyByID(kTime)) p->setTextHook(&CFXGatedReverb::renderBeat);
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
}

void CFXGatedReverb::renderBeat(float value, char* text, bool)
{
    if (!text) return;
    const float v = value + kIndexGuard;
    // The index is the truncated value; casting a value beyond int is undefined, so the range comes first.
    const bool inside = v > -1.0f && v < static_cast<float>(kNumNoteValues);
    std::snprintf(text, Arvo::kParameterTextSize, "%s", inside ? kNoteValues[static_cast<int>(v)].text : "");
}

const char** CFXGatedReverb::noteValueTexts()
{
    static const char** texts = [] {
        static const char* list[kNumNoteValues] = {};
        for (int i = 0; i < kNumNoteValues; ++i) list[i] = kNoteValues[i].text;
        return list;
    }();
    return texts;
}

long CFXGatedReverb::preDelaySamples(long index, float bpm)
{
    const double t = bpm == 0.0f ? 1.0 : static_cast<double>(bpm);
    const double ms =
        index >= 0 && index < kNumNoteValues ? 60000.0 / t * kNoteValues[index].quarters : kOutOfRangeMs;
    const double samples = ms * kPreDelayShare * CReverbModel::kInternalRate * 0.001;
    // A negative or absurd tempo must not wrap the count: the model's line reads at most one second anyway.
    if (!(samples >= 0.0)) return 0;
    return samples > 1.0e9 ? 1000000000L : static_cast<long>(samples);
}

void CFXGatedReverb::updatePreDelay()
{
    model.setPreDelaySamples(preDelaySamples(syncIndex, tempo_));
}

void CFXGatedReverb::setTempo(float bpm)
{
    if (!std::isfinite(bpm)) return;
    tempo_ = bpm;
    updatePreDelay();
}

void CFXGatedReverb::reset()
{
    model.endTail();
    model.mute();
    stage.suspend();
}

void CFXGatedReverb::beforeBlock(const Arvo::CHostTimeInfo& time)
{
    if (time.tempo >= kMinHostTempo && std::isfinite(time.tempo) && time.tempo != tempo_) setTempo(time.tempo);
}

void CFXGatedReverb::parameterChanged(Arvo::ParameterProperty* property)
{
    const int64_t row = rowOf(property);
    if (row < 0) return;
    const float v = valueOf(property, row);
    switch (row)
    {
    case kTime:
        syncIndex = static_cast<long>(std::floor(v + kIndexGuard));
        updatePreDelay();
        break;
    case kDamp:
        model.setdamp(v * kDampScale);
        break;
    case kColour:
        model.setHighPass(v);
        break;
    case kMix:
        setMix(v);
        break;
    default:
        break;
    }
}
