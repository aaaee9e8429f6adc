#include "effects/reverb/ReverbEffect.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/params/ParameterUnitType.h"

#include <cmath>
#include <cstring>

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

CFXReverb::CFXReverb()
{
    setBlockSize(blockSize_);
    setBlockSize(1024);
    model.setModOffset(kModOffset);
    model.setwidth(1.0f);
    model.mute();
    for (const auto& row : gReverbParams)
        if (Arvo::ParameterProperty* p = properties_.CreateProperty(&row)) p->AddListener(this, false);
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
}

CFXReverb::~CFXReverb()
{
    for (int row = 0; row < kNumRows; ++row)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->ForgetListener(this);
}

float CFXReverb::roomSetting(float time)
{
    const float b = kTimeScale * time;
    return 5.0f * b / (4.0f * b + 1.0f);
}

void CFXReverb::setSampleRate(float rate)
{
    if (!stage.setHostRate(rate)) return;
    sampleRate_ = rate;
    setBlockSize(blockSize_);
}

void CFXReverb::setBlockSize(long frames)
{
    if (frames < 1) return;
    stage.setBlockSize(frames);
    blockSize_ = frames;
    model.mute();
}

void CFXReverb::reset()
{
    model.mute();
    stage.suspend();
}

void CFXReverb::process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    if (getBypass())
    {
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    if (time.playing && !wasPlaying)
    {
        model.mute();
        model.restartModulation();
        stage.suspend();
    }
    wasPlaying = time.playing;
    stage.process(in, out, frames, [this](float** i, float** o, long m) {
        model.processreplace(i[0], i[1], o[0], o[1], m);
    });
}

Arvo::ParameterProperty* CFXReverb::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

float* CFXReverb::getModValuePRT(int row)
{
    return row >= 0 && row < kNumRows ? &modValues[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXReverb::getPPSetup(int row)
{
    return row >= 0 && row < kNumRows ? &gReverbParams[row] : nullptr;
}

void CFXReverb::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    const int64_t row = property->getNumericID();
    if (row < 0 || row >= kNumRows) return;
    const float v = property->getCurrentValueModified(modValues[row]);
    switch (row)
    {
    case kTime:
        model.setroomsize(roomSetting(v));
        break;
    case kPreDelay:
        model.setPreDelaySamples(static_cast<long>(v * static_cast<double>(CReverbModel::kInternalRate) * kMsToSeconds));
        break;
    case kDamp:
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
        model.setdry(std::fmin(std::fmax(2.0f * (1.0f - v), 0.0f), 1.0f));
        model.setwet(std::fmin(std::fmax(2.0f * v, 0.0f), 1.0f));
        break;
    default:
        break;
    }
}
