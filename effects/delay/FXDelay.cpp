#include "effects/delay/FXDelay.h"
#include "dsp/BlockPieces.h"
#include "dsp/SampleRates.h"

#include "core/params/ParameterProperty.h"
#include "effects/common/SyncTimes.h"
#include "effects/delay/DelayEditor.h"
#include "effects/delay/DelayEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
enum
{
    kRowSynced = 1,
    kRowType = 3,
    kRowLowPass = 4,
    kRowHighPass = 5
};
constexpr float kFilterSpacing = 1.3f;
// A host without a usable tempo would stretch a synced eighth to 30 s and allocate rings for it on the
// audio thread.
bool usableTempo(float bpm)
{
    return Pavo::isUsableHostTempo(bpm);
}
} // namespace

CFXDelay::CFXDelay()
{
    engine = new (std::nothrow) libFX::libFXDelay();
    if (engine)
    {
        engine->setSampleRate(DSP::kDefaultSampleRate);
        engine->setTailLength(22050);
        engine->setBlockSize(static_cast<int>(blockSize_));
    }
    for (int row = 0; row < kDelayParamCount; ++row)
    {
        Arvo::ParameterProperty* p = properties_.CreateProperty(&kFXDelayParams[row]);
        if (!p) continue;
        if (row == kRowSynced) p->setTextHook(&renderBeat);
        if (row == kRowType) p->setTextHook(&renderDelayType);
        p->AddListener(this, false);
    }
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
}

CFXDelay::~CFXDelay()
{
    if (editor) editor->forget();
    editor = nullptr;
    delete engine;
}

// Made on the first call, which the shell makes once the effect's set-up is over: listeners that join
// during the set-up count as the effect's own and would hear the editor's changes on the audio thread.
Pavo::CFXGenericEditor* CFXDelay::getEditor()
{
    if (!editor) editor = new Pavo::CFXDelayEditor(this);
    return editor;
}

void CFXDelay::process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    if (!engine)
    {
        if (out[0] != in[0]) std::memmove(out[0], in[0], sizeof(float) * static_cast<size_t>(frames));
        if (out[1] != in[1]) std::memmove(out[1], in[1], sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    // A host without a transport reports no usable tempo: keep the last real one.
    if (usableTempo(time.tempo) && time.tempo != tempo_)
    {
        tempo_ = time.tempo;
        engine->setTempo(tempo_);
    }
    // The engine counts frames in int.
    DSP::forEachPiece(frames, 1L << 20,
                      [&](long done, long n)
                      {
                          float* inPart[2] = {in[0] + done, in[1] + done};
                          float* outPart[2] = {out[0] + done, out[1] + done};
                          engine->process(inPart, outPart, static_cast<int>(n),
                                          time.samplePosition + static_cast<double>(done));
                      });
}

bool CFXDelay::isActive() const
{
    return engine && !bypass_ && engine->isDelayLineActive();
}

void CFXDelay::resetTail()
{
    tailCounter_ = tailLength_;
    if (engine) engine->resetTail();
}

void CFXDelay::setSampleRate(float rate)
{
    if (!(rate >= 1.0f && rate <= 1.0e7f)) return;
    sampleRate_ = rate;
    if (!engine) return;
    engine->setSampleRate(rate);
    engine->setTailLength(static_cast<int>(rate * 0.5f));
}

void CFXDelay::setBlockSize(long frames)
{
    if (frames < 1) return;
    blockSize_ = frames;
    if (engine) engine->setBlockSize(static_cast<int>(std::min(frames, 1L << 20)));
}

void CFXDelay::setTempo(float bpm)
{
    if (!usableTempo(bpm)) return;
    tempo_ = bpm;
    if (engine) engine->setTempo(bpm);
}

void CFXDelay::setBypass(bool on)
{
    bypass_ = on;
    if (on) reset();
    if (engine) engine->setBypass(on);
}

void CFXDelay::reset()
{
    if (engine) engine->reset();
}

Arvo::ParameterProperty* CFXDelay::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

float* CFXDelay::getModValuePRT(int row)
{
    return row >= 0 && row < kDelayParamCount ? &modValues[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXDelay::getPPSetup(int row)
{
    return row >= 0 && row < kDelayParamCount ? &kFXDelayParams[row] : nullptr;
}

const char* const* CFXDelay::getDelayPatternDescr() const
{
    return engine ? engine->getPatternDescr() : nullptr;
}

void CFXDelay::parameterChanged(Arvo::ParameterProperty* property)
{
    if (interlock || !property || !engine) return;
    const int64_t row = property->getNumericID();
    if (row < 0 || row >= kDelayParamCount) return;
    float v = property->getCurrentValueModified(modValues[row]);
    if (row == kRowLowPass || row == kRowHighPass)
    {
        Arvo::ParameterProperty* other =
            properties_.getPropertyByID(row == kRowLowPass ? kRowHighPass : kRowLowPass);
        if (other)
        {
            const float o = other->getCurrentValue();
            v = row == kRowLowPass ? std::max(v, kFilterSpacing * o) : std::min(v, o / kFilterSpacing);
        }
        // Written back so that the other listeners (the editor) show the value the engine uses.
        interlock = true;
        property->setValue(v);
        interlock = false;
    }
    engine->setParameter(static_cast<int>(row), v);
}
