#include "effects/limiter/LimiterEffect.h"
#include "dsp/SampleRates.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/plugin/VerdanPlugin.h"
#include "effects/limiter/LimiterEditor.h"

#include <cstring>

const Arvo::ParameterPropertySetup gLimiterParams[1] = {
    // "LimterRelease" is the short name hosts show and store, spelled as it is.
    {"#FX#kPad%iFX%iLimiterRelease", "Limiter Release", "LimterRelease", 0.9f, 1000.0f, 90.0f, 90.0f, true,
     10.0f, 0, CFXLimiter::kRelease},
};

CFXLimiter::CFXLimiter()
{
    limiter_.setBlocksize(88);
    limiter_.setLookAhead(kLookAheadMs);
    sampleRate_ = DSP::kDefaultSampleRate;
    limiter_.setSampleRate(DSP::kDefaultSampleRate);
    if (Arvo::ParameterProperty* p = properties_.CreateProperty(&gLimiterParams[0]))
    {
        p->setTextHook(renderLimiterRelease);
        // Told at once, so the limiter runs the release the host shows from the first block on.
        p->AddListener(this, true);
    }
    attachParameterToSlot(0, 0);
}

CFXLimiter::~CFXLimiter()
{
    // Its dial listens to the release property, which goes after this body.
    if (editor_) editor_->forget();
    editor_ = nullptr;
    if (Arvo::ParameterProperty* p = properties_.getPropertyByID(kRelease)) p->ForgetListener(this);
}

Pavo::CFXGenericEditor* CFXLimiter::getEditor()
{
    if (!editor_) editor_ = new Pavo::CFXLimiterEditor(this);
    return editor_;
}

void CFXLimiter::process(float** in, float** out, Arvo::CHostTimeInfo&, long frames)
{
    if (!in || !out || frames < 1) return;
    for (int c = 0; c < 2; ++c)
        if (in[c] != out[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
    if (!bypass_) limiter_.process(out[0], out[1], frames);
}

void CFXLimiter::setSampleRate(float rate)
{
    if (!(rate > 0.0f)) return;
    sampleRate_ = rate;
    limiter_.setSampleRate(rate);
    // The same look-ahead as the shell's bypass delay at every rate, so bypass never shifts the signal.
    limiter_.setLookAhead(kLookAheadMs);
}

void CFXLimiter::setBlockSize(long frames)
{
    blockSize_ = frames;
    limiter_.setBlocksize(frames);
}

void CFXLimiter::reset()
{
    limiter_.reset();
}

float* CFXLimiter::getModValuePRT(int row)
{
    return row == kRelease ? &modValue_ : nullptr;
}

const Arvo::ParameterPropertySetup* CFXLimiter::getPPSetup(int row)
{
    return row == kRelease ? &gLimiterParams[0] : nullptr;
}

void CFXLimiter::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property || property->getNumericID() != kRelease) return;
    limiter_.setParameter(FXLimiter::kParamRelease, property->getCurrentValueModified(modValue_));
}
