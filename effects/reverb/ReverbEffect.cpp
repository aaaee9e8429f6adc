/*
 * Declares the reverb's seven parameters and turns a change of one into a setting of the reverb
 * model. The constructor readies the model, registers the rows and loads the defaults;
 * parameterChanged then finds the row of a changed property, scales the value where the model
 * needs it and passes it on.
 */
#include "effects/reverb/ReverbEffect.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/params/ParameterUnitType.h"

#include <cmath>

// The entries stand in the order of CFXReverb::Row, and their count must equal kNumRows, which the
// constructor passes along with the table.
const Arvo::ParameterPropertySetup gReverbParams[7] = {
    {"#FX#kPad%iFX%iReverbTime", "Revb. Time", "RevTime", 0.0f, 1.0f, 0.8f, 0.8f, true, 0.0f, Arvo::kUnitPercent,
     CFXReverb::kTime},
    {"#FX#kPad%iFX%iRev.PreDly", "Revb. PreDelay", "PreDly", 0.0f, 100.0f, 0.8f, 0.8f, true, 0.0f,
     Arvo::kUnitMilliseconds, CFXReverb::kPreDelay},
    {"#FX#kPad%iFX%iReverbDamp", "Revb. Damp", "RevDamp", 0.0f, 1.0f, 0.6f, 0.6f, true, 0.0f, Arvo::kUnitPercent,
     CFXReverb::kDamp},
    {"#FX#kPad%iFX%iReverbLPF", "Revb. Color", "RevColor", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, Arvo::kUnitPercent,
     CFXReverb::kColour},
    {"#FX#kPad%iFX%iReverbModD", "Revb. Mod", "RevMod", 0.0f, 1.0f, 0.83f, 0.83f, true, 0.0f, Arvo::kUnitPercent,
     CFXReverb::kModulation},
    {"#FX#kPad%iFX%iReverbWidth", "Revb. Width", "RevWidth", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXReverb::kWidth},
    {"#FX#kPad%iFX%iReverbMix", "Revb. Mix", "Mix", 0.0f, 1.0f, 0.2f, 0.2f, true, 0.0f, Arvo::kUnitPercent,
     CFXReverb::kMix},
};

namespace
{
// The decay control's share of the room range, and the damping's floor.
constexpr float kTimeScale = 0.7f;
constexpr float kDampOffset = 0.2f;
constexpr double kMsToSeconds = 0.001;
} // namespace

CFXReverb::CFXReverb() : CReverbEffectBase(CReverbModel::kModulated, gReverbParams, kNumRows)
{
    model.setModOffset(kModOffset);
    model.setwidth(1.0f);
    model.mute();
    registerRows();
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
}

// The curve rises fast and then flattens: time 0 gives 0, 0.5 gives 1.75 / 2.4, about 0.73, and 1
// gives 3.5 / 3.8, about 0.92.
float CFXReverb::roomSetting(float time)
{
    const float b = kTimeScale * time;
    return 5.0f * b / (4.0f * b + 1.0f);
}

void CFXReverb::reset()
{
    // Old sound sits both in the model and in the stage's converters, so both are cleared.
    model.mute();
    stage.suspend();
}

void CFXReverb::parameterChanged(Arvo::ParameterProperty* property)
{
    const int64_t row = rowOf(property);
    if (row < 0) return;
    const float v = valueOf(property, row);
    switch (row)
    {
    case kTime:
        model.setroomsize(roomSetting(v));
        break;
    case kPreDelay:
        // Milliseconds become whole samples at the model's rate, not the host's: 50.5 ms gives
        // 2227.05, cut to 2227.
        model.setPreDelaySamples(static_cast<long>(v * static_cast<double>(CReverbModel::kInternalRate) * kMsToSeconds));
        break;
    case kDamp:
        // The offset keeps some damping at the bottom of the control: 0 goes in as 0.2 and 0.6 as
        // 0.8.
        model.setdamp(v + kDampOffset);
        break;
    case kColour:
        model.setHighPass(property->getCurrentValue());
        break;
    case kModulation:
        model.setModDepth(v);
        break;
    case kWidth:
        model.setwidth(v);
        break;
    case kMix:
        setMix(v);
        break;
    default:
        break;
    }
}
