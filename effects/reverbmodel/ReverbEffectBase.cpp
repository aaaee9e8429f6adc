/*
 * Runs the reverb model as an insert effect. Host blocks go through the internal rate stage, which
 * hands them to the model in a callback, so the model keeps to its own rate. The table given to
 * the constructor becomes listened-to properties once registerRows() is called. An accepted change
 * of host rate or block size sizes the stage again and empties the model.
 */
#include "effects/reverbmodel/ReverbEffectBase.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr long kInitialBlock = 1024;
}

CReverbEffectBase::CReverbEffectBase(CReverbModel::Variant variant, const Arvo::ParameterPropertySetup* rows,
                                     int count)
    : model(kPreDelayCapacity, variant), table(rows), rowCount(std::min(count, kMaxRows))
{
    // The later call decides: blockSize_ ends at 1024, whatever the base class held.
    setBlockSize(blockSize_);
    setBlockSize(kInitialBlock);
}

CReverbEffectBase::~CReverbEffectBase()
{
    for (int row = 0; row < rowCount; ++row)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->ForgetListener(this);
}

void CReverbEffectBase::registerRows()
{
    for (int row = 0; row < rowCount; ++row)
        if (Arvo::ParameterProperty* p = properties_.CreateProperty(&table[row])) p->AddListener(this, false);
}

void CReverbEffectBase::setSampleRate(float rate)
{
    if (!stage.setHostRate(rate)) return;
    sampleRate_ = rate;
    setBlockSize(blockSize_);
}

void CReverbEffectBase::setBlockSize(long frames)
{
    if (frames < 1) return;
    stage.setBlockSize(frames);
    blockSize_ = frames;
    model.mute();
}

void CReverbEffectBase::process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    if (getBypass())
    {
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    beforeBlock(time);
    // The bypass return leaves wasPlaying alone, so a transport started during bypass and still
    // running empties the room on the first block after it.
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

Arvo::ParameterProperty* CReverbEffectBase::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

float* CReverbEffectBase::getModValuePRT(int row)
{
    return row >= 0 && row < rowCount ? &modValues[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CReverbEffectBase::getPPSetup(int row)
{
    return row >= 0 && row < rowCount ? &table[row] : nullptr;
}

int64_t CReverbEffectBase::rowOf(const Arvo::ParameterProperty* property) const
{
    if (!property) return -1;
    const int64_t row = property->getNumericID();
    return row >= 0 && row < rowCount ? row : -1;
}

// Call it with a row that rowOf() accepted: neither the pointer nor the index is checked here.
float CReverbEffectBase::valueOf(const Arvo::ParameterProperty* property, int64_t row) const
{
    return property->getCurrentValueModified(modValues[row]);
}

void CReverbEffectBase::setMix(float mix)
{
    // Mix 0.25 gives dry 1.5, held to 1, and wet 0.5; mix 0.75 gives dry 0.5 and wet 1.
    model.setdry(std::fmin(std::fmax(2.0f * (1.0f - mix), 0.0f), 1.0f));
    model.setwet(std::fmin(std::fmax(2.0f * mix, 0.0f), 1.0f));
}
