/*
 * Wraps the bit-crushing engine as an insert effect. Properties are created from a static table,
 * and each change comes back through parameterChanged, which passes the modulated value on to the
 * engine. Table rows, Row values, modulation slots and engine parameter ids share the numbers 0 to
 * 2, so they must change together.
 */
#include "effects/bitcrusher/BitcrusherEffect.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/params/ParameterUnitType.h"
#include "effects/bitcrusher/BitcrusherEngine.h"

#include <cstring>
#include <new>

const Arvo::ParameterPropertySetup gCrusherParams[3] = {
    {"#FX#kPad%iFX%iCrusherBits", "CrusherBits", "CrusherBits", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXBitcrusher::kBits},
    {"#FX#kPad%iFX%iCrusherRate", "CrusherRate", "CrusherRate", 100.0f, 44100.0f, 24000.0f, 24000.0f, true, 0.0f,
     Arvo::kUnitHertz, CFXBitcrusher::kRate},
    {"#FX#kPad%iFX%iCrusherMix", "CrusherMix", "CrusherMix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXBitcrusher::kMix},
};

// A failed allocation leaves engine null instead of throwing; process then passes the input
// through.
CFXBitcrusher::CFXBitcrusher() : engine(new (std::nothrow) libFX::libFXBitcrusher())
{
    // Listening starts before the defaults are loaded, so changes made by that load can reach the
    // engine.
    for (const auto& row : gCrusherParams)
        if (Arvo::ParameterProperty* p = properties_.CreateProperty(&row)) p->AddListener(this, false);
    if (engine) engine->reset();
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
}

CFXBitcrusher::~CFXBitcrusher()
{
    // The properties belong to the base class and outlast this body, so they must drop the
    // listener before the engine is deleted.
    for (int row = 0; row < kNumRows; ++row)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->ForgetListener(this);
    delete engine;
}

void CFXBitcrusher::process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    if (!engine)
    {
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    // The hold restarts when the host starts playing, so a passage renders the same every time.
    if (time.playing && !wasPlaying) engine->reset();
    // Stored on each processed block, so only the change from stopped to playing resets the hold;
    // a jump during playback does not.
    wasPlaying = time.playing;
    engine->process(in, out, static_cast<int>(frames), time.samplePosition);
}

void CFXBitcrusher::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    if (engine) engine->setSampleRate(rate);
}

void CFXBitcrusher::reset()
{
    if (engine) engine->reset();
}

Arvo::ParameterProperty* CFXBitcrusher::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

// A value written to the slot reaches the engine only when parameterChanged next reads it.
float* CFXBitcrusher::getModValuePRT(int row)
{
    return row >= 0 && row < kNumRows ? &modValues[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXBitcrusher::getPPSetup(int row)
{
    return row >= 0 && row < kNumRows ? &gCrusherParams[row] : nullptr;
}

void CFXBitcrusher::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property || !engine) return;
    const int64_t row = property->getNumericID();
    // Checked while still 64 bits wide, so the narrowing below cannot turn a large id into a valid
    // row.
    if (row < 0 || row >= kNumRows) return;
    engine->setParameter(static_cast<int>(row), property->getCurrentValueModified(modValues[row]));
}
