/*
 * Connects the compressor engine to the host's parameters, audio buffers and editor. The
 * constructor creates a property for each table row and listens to it, and parameterChanged()
 * turns a change into an engine setting. process() copies the input to the output, meters the
 * signal that drives the compression and lets the engine work in place on the output. The meter
 * gathers peaks until getInputLevel() collects them.
 */
#include "effects/compressor/CompressorEffect.h"
#include "dsp/SampleRates.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/text/Format.h"
#include "effects/compressor/CompressorEditor.h"

#include <cstring>

// getPPSetup() finds a row by its position, while the properties are looked up by the ID in the
// last field, so position and ID have to agree.
const Arvo::ParameterPropertySetup gCompressorParams[7] = {
    {"#FX#kPad%iFX%iComprssorThreshold", "Compressor Threshold", "CmpsrTrhsld", 0.0f, 1.0f, 1.0f, 1.0f, true,
     0.0f, 3, CFXCompressor::kThreshold},
    {"#FX#kPad%iFX%iComprssorAttack", "Compressor Attack", "CmpsrAtk", 0.0f, 125.0f, 25.0f, 25.0f, true,
     10.0f, 0, CFXCompressor::kAttack},
    {"#FX#kPad%iFX%iComprssorRelease", "Compressor Release", "CmpsrRls", 24.0f, 500.0f, 90.0f, 90.0f, true,
     10.0f, 0, CFXCompressor::kRelease},
    {"#FX#kPad%iFX%iComprssorRatio", "Compressor Ratio", "CmpsrRatio", 1.0f, 10.0f, 2.0f, 2.0f, true, 0.0f,
     14, CFXCompressor::kRatio},
    {"#FX#kPad%iFX%iComprssorAutoGain", "Compressor AutoGain", "CmpsrAuGn", 0.0f, 1.0f, 0.0f, 0.0f, true,
     0.0f, 8, CFXCompressor::kAutoGain},
    {"#FX#kPad%iFX%iCompressorMix", "Mix", "Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, CFXCompressor::kMix},
    {"#FX#kPad%iFX%iCompressorSidechain", "Compressor Sidechain", "CmpsrSC", 0.0f, 1.0f, 0.0f, 0.0f, true,
     0.0f, 8, CFXCompressor::kSidechain},
};

// The limit of 25 is the one parameterChanged() uses to switch auto release on. The range starts
// at 24, so its lowest millisecond is the "Auto" position.
void render_autorelease(float value, char* text, bool withUnit)
{
    if (!text) return;
    if (value < 25.0f)
        Core::copyText(text, Arvo::kParameterTextSize, "Auto");
    else
        Core::formatText(text, Arvo::kParameterTextSize, withUnit ? "%.2fms" : "%.2f", value);
}

CFXCompressor::CFXCompressor()
{
    engine_.setBlockSize(88);
    engine_.setLookAheadSamples(static_cast<long>(sampleRate_ * 0.0025));
    sampleRate_ = DSP::kDefaultSampleRate;
    engine_.setSampleRate(DSP::kDefaultSampleRate);
    engine_.setLookAheadSamples(110);
    for (const auto& row : gCompressorParams)
    {
        Arvo::ParameterProperty* p = properties_.CreateProperty(&row);
        if (!p) continue;
        if (row.numericId == kRelease) p->setTextHook(render_autorelease);
        // Told at once, so the engine runs the values the host shows from the first block on.
        p->AddListener(this, true);
    }
    attachParameterToSlot(0, 0);
}

CFXCompressor::~CFXCompressor()
{
    // Its controls listen to the properties, which go after this body.
    if (editor_) editor_->forget();
    editor_ = nullptr;
    // Keeps the properties from calling parameterChanged() on an object that is being destroyed.
    for (int row = 0; row < kNumRows; ++row)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->ForgetListener(this);
}

Pavo::CFXGenericEditor* CFXCompressor::getEditor()
{
    // Made on first demand and then reused until the destructor gives it up.
    if (!editor_) editor_ = new Pavo::CFXCompressorEditor(this);
    return editor_;
}

void CFXCompressor::process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames)
{
    // Without a separate side chain the input itself takes that place.
    process(in, in, out, time, frames);
}

void CFXCompressor::process(float** in, float** sideChain, float** out, Arvo::CHostTimeInfo&, long frames)
{
    if (!in || !out || frames < 1) return;
    // From here on the signal is in the output, so a bypassed effect can return with the plain
    // copy. Channels processed in place need no copy.
    for (int c = 0; c < 2; ++c)
        if (in[c] != out[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
    if (bypass_) return;
    float* sc[2] = {sideChain ? sideChain[0] : nullptr, sideChain ? sideChain[1] : nullptr};
    // Has to run before the engine, while the output still holds the uncompressed input.
    inputMeter_.processReplaceMinMax(useSidechain_ ? sc : out, frames);
    // The dry signal is the input itself; it must not be the output buffer.
    const bool separate = in[0] != out[0] && in[1] != out[1];
    // When either channel is processed in place both dry pointers are null, because the input is
    // overwritten.
    engine_.process(out[0], out[1], sc[0], sc[1], separate ? in[0] : nullptr, separate ? in[1] : nullptr,
                    frames);
}

void CFXCompressor::setSampleRate(float rate)
{
    // Zero, negative and NaN rates leave the former rate in force.
    if (!(rate > 0.0f)) return;
    sampleRate_ = rate;
    engine_.setSampleRate(rate);
    // A look-ahead of 2.5 ms, 120 samples at 48000 Hz. getLatencySamples() computes the same
    // length, and the two have to stay equal.
    engine_.setLookAheadSamples(static_cast<long>(rate * 2.5 * 0.001));
}

long CFXCompressor::getLatencySamples() const
{
    return static_cast<long>(sampleRate_ * 0.001 * 2.5);
}

void CFXCompressor::setBlockSize(long frames)
{
    blockSize_ = frames;
    engine_.setBlockSize(frames);
}

void CFXCompressor::reset()
{
    // The input meter is not touched; its peaks stay until getInputLevel() reads them.
    engine_.reset();
}

float* CFXCompressor::getModValuePRT(int row)
{
    // A value written through this pointer is read in parameterChanged(), so it takes effect only
    // when that runs for the row.
    return row >= 0 && row < kNumRows ? &modValues_[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXCompressor::getPPSetup(int row)
{
    return row >= 0 && row < kNumRows ? &gCompressorParams[row] : nullptr;
}

void CFXCompressor::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    const int64_t row = property->getNumericID();
    // The ID indexes modValues_ below, so it is checked first.
    if (row < 0 || row >= kNumRows) return;
    const float v = property->getCurrentValueModified(modValues_[row]);
    switch (row)
    {
    case kThreshold:
        engine_.setParameter(FXCompressor::kParamThreshold, v);
        break;
    case kAttack:
        engine_.setParameter(FXCompressor::kParamAttack, v);
        break;
    case kRelease:
        engine_.setParameter(FXCompressor::kParamRelease, v);
        engine_.setAutoRelease(v < 25.0f);
        break;
    case kRatio:
        engine_.setParameter(FXCompressor::kParamRatio, v);
        break;
    case kAutoGain:
        // Switches arrive as floats; above 0.5 is on.
        engine_.setUseAutogain(v > 0.5f);
        break;
    case kMix:
        engine_.setParameter(FXCompressor::kParamMix, v);
        break;
    case kSidechain:
        // Kept here as well because process() chooses the metered signal by it.
        useSidechain_ = v > 0.5f;
        engine_.setUseSidechain(useSidechain_);
        break;
    default:
        break;
    }
}

void CFXCompressor::getInputLevel(float& left, float& right)
{
    float minL, minR;
    inputMeter_.getAbsMin(minL, minR);
    inputMeter_.getAbsMax(left, right);
    // The larger of the two readings is the peak: 0.8 from the minimum and 0.5 from the maximum
    // give 0.8.
    left = left > minL ? left : minL;
    right = right > minR ? right : minR;
    // Starts a new span, so each call reports the peaks since the one before; a second caller
    // would take them from the first.
    inputMeter_.resetMinMax();
}
