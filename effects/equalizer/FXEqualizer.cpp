/*
 * Builds four bands with their properties, runs the audio through the enabled ones in series and
 * feeds the result to the analyser. Bypass is expressed through the bands' Enable properties:
 * setBypass remembers them and switches them off, and getBypass reports true once all are off.
 * State saving therefore swaps the remembered Enables in for the moment of the snapshot. A count
 * of silent output samples decides, against a tail of two seconds, whether the effect still counts
 * as active.
 */
#include "effects/equalizer/FXEqualizer.h"

#include "core/params/ParameterProperty.h"
#include "effects/equalizer/FXEQBand.h"
#include "effects/equalizer/editor/CFXEqEditor.h"

#include <cstring>

// Creates a band's five properties first, then registers the band on them and marks it constructed
// last, so the values delivered during registration do not trigger editor redraws.
CFXEqualizer::CFXEqualizer()
{
    for (int b = 0; b < kEQBands; ++b)
    {
        Arvo::ParameterProperty* props[kEQRolesPerBand];
        for (int k = 0; k < kEQRolesPerBand; ++k)
            props[k] = properties_.CreateProperty(&gEQParams[b * kEQRolesPerBand + k]);
        auto* band = new CFXEQ_Band(this);
        for (int k = 0; k < kEQRolesPerBand; ++k)
        {
            band->properties[k] = props[k];
            if (props[k]) props[k]->AddListener(band, true);
        }
        band->clearState();
        // The table points into the band's own modValues, so a value written through
        // getModValuePRT(7) lands in band 1's Q slot without a copy.
        for (int k = 0; k < kEQRolesPerBand; ++k)
            modTable_[b * kEQRolesPerBand + k] = &band->modValues[k];
        rememberedEnable_[b] = true;
        bands_[b] = band;
        band->setConstructed();
    }
    // The bands are the effect's own listeners; the editor's controls, registered from here on, are
    // told at once on the thread that changes a value instead of waiting for the next audio block.
    properties_.handOver().endEffectSetUp();
    editor_ = new Pavo::CFXEqEditor(this);
    attachParameterToSlot(0, 0);
}

// Each band is taken off its properties before it is deleted; otherwise a later value change would
// call a dead listener.
CFXEqualizer::~CFXEqualizer()
{
    for (CFXEQ_Band*& band : bands_)
    {
        for (Arvo::ParameterProperty* p : band->properties)
            if (p) p->ForgetListener(band);
        delete band;
        band = nullptr;
    }
    if (editor_) editor_->forget();
    editor_ = nullptr;
}

Pavo::CFXGenericEditor* CFXEqualizer::getEditor()
{
    return editor_;
}

void CFXEqualizer::bandEnableChanged()
{
    if (editor_) editor_->requestRedraw();
}

Arvo::ParameterProperty* CFXEqualizer::enableProperty(int b) const
{
    return bands_[b] ? bands_[b]->properties[kEQEnable] : nullptr;
}

// The bands overwrite the input buffers, and the result is copied to the output only where the two
// differ. Calls with no frames leave the tail count and the analyser untouched.
void CFXEqualizer::process(float** in, float** out, Arvo::CHostTimeInfo&, long frames)
{
    if (frames <= 0) return;
    const size_t bytes = sizeof(float) * static_cast<size_t>(frames);
    if (getBypass())
    {
        // memmove rather than memcpy, so partly overlapping host buffers still copy correctly.
        for (int c = 0; c < 2; ++c)
            if (out[c] != in[c]) std::memmove(out[c], in[c], bytes);
    }
    else
    {
        for (CFXEQ_Band* band : bands_)
            if (band->isEnabled()) band->process(in[0], in[1], frames);
        for (int c = 0; c < 2; ++c)
            if (out[c] != in[c]) std::memmove(out[c], in[c], bytes);

        // The scan stops at the first sample above 1e-10, about -200 dB, in either channel.
        bool audible = false;
        for (long i = 0; i < frames && !audible; ++i)
            audible = out[0][i] > 1e-10f || out[0][i] < -1e-10f || out[1][i] > 1e-10f || out[1][i] < -1e-10f;
        // Silence counts in whole blocks. At 44100 Hz the tail is 88200 samples, so blocks of 512
        // end it after 173 silent ones.
        if (audible)
            tailCounter_ = 0;
        else
            tailCounter_ += frames;
    }

    if (!isAnalyserVisible()) return;
    for (long i = 0; i < frames; ++i)
    {
        analyser_[writePosition_++] = 0.5f * (out[0][i] + out[1][i]);
        // Wrapping inside the loop lets a block of any length fill the buffer several times, with
        // one hand-over for each 1024 samples.
        if (writePosition_ >= kAnalyserSize)
        {
            writePosition_ = 0;
            updateFFT();
        }
    }
}

void CFXEqualizer::updateFFT()
{
    int n = 0;
    const float* data = getFFTData(n);
    feed_.copyData(data, n);
}

void CFXEqualizer::setSampleRate(float fs)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!(fs > 0.0f)) return;
    for (CFXEQ_Band* band : bands_)
        band->setSampleRate(fs);
    tailLength_ = static_cast<long>(2.0f * fs);
}

// While bypassed, the live Enables are off. They are replaced by the remembered ones before the
// chunk is taken and put back afterwards, so the saved state holds the user's switches rather than
// the bypass.
void CFXEqualizer::getDataChunk(char** out, long& size)
{
    properties_.beginSetProgram();
    bool live[kEQBands] = {};
    if (bypass_)
    {
        for (int b = 0; b < kEQBands; ++b)
            if (Arvo::ParameterProperty* p = enableProperty(b))
            {
                live[b] = p->getCurrentValue() >= 0.5f;
                p->setValue(rememberedEnable_[b] ? 1.0f : 0.0f);
            }
    }
    char* chunk = nullptr;
    size = properties_.getChunk(&chunk);
    // An empty chunk is reported as a null pointer with its size.
    if (out) *out = size > 0 ? chunk : nullptr;
    if (bypass_)
    {
        for (int b = 0; b < kEQBands; ++b)
            if (Arvo::ParameterProperty* p = enableProperty(b)) p->setValue(live[b] ? 1.0f : 0.0f);
    }
    properties_.endSetProgram();
}

bool CFXEqualizer::setDataChunk(char* data, long size)
{
    // A chunk the base refuses changed nothing, so the remembered Enables stay too.
    if (!CInsertFX::setDataChunk(data, size)) return false;
    for (std::atomic<bool>& e : rememberedEnable_)
        e = true;
    return true;
}

// Only a real change touches the Enables. Bypassing twice must not store them again, since they
// are already off and the user's settings would be lost.
void CFXEqualizer::setBypass(bool bypass)
{
    const bool old = bypass_;
    bypass_ = bypass;
    if (bypass)
    {
        reset();
        if (old == bypass) return;
        for (int b = 0; b < kEQBands; ++b)
            if (Arvo::ParameterProperty* p = enableProperty(b))
            {
                rememberedEnable_[b] = p->getCurrentValue() >= 0.5f;
                p->setValue(0.0f);
            }
    }
    else if (old)
    {
        for (int b = 0; b < kEQBands; ++b)
            if (Arvo::ParameterProperty* p = enableProperty(b))
                p->setValue(rememberedEnable_[b] ? 1.0f : 0.0f);
    }
}

// Reads the Enables and not bypass_, so switching off all four bands by hand counts as bypass too.
bool CFXEqualizer::getBypass() const
{
    for (int b = 0; b < kEQBands; ++b)
    {
        const Arvo::ParameterProperty* p = bands_[b] ? bands_[b]->properties[kEQEnable] : nullptr;
        if (p && p->getCurrentValue() >= 0.5f) return false;
    }
    return true;
}

void CFXEqualizer::reset()
{
    for (CFXEQ_Band* band : bands_)
        if (band) band->clearState();
    std::memset(analyser_, 0, sizeof analyser_);
    // Puts the count at its limit, so isActive() turns false at once instead of after two silent
    // seconds.
    tailCounter_ = tailLength_;
}

Arvo::ParameterProperty* CFXEqualizer::getParameterProperty(int position)
{
    return properties_.getProperty(position);
}

float* CFXEqualizer::getModValuePRT(int row)
{
    return row >= 0 && row < kEQParamCount ? modTable_[row] : nullptr;
}

// Integer division picks the band: row 13 is band 13 / 5 = 2. The role comes from the property's
// own id, so row and property must belong together.
void CFXEqualizer::updateParameter(long row, Arvo::ParameterProperty* property)
{
    if (row >= 0 && row < kEQParamCount && bands_[row / kEQRolesPerBand])
        bands_[row / kEQRolesPerBand]->parameterChanged(property);
}

const Arvo::ParameterPropertySetup* CFXEqualizer::getPPSetup(int row)
{
    return row >= 0 && row < kEQParamCount ? &gEQParams[row] : nullptr;
}
