#pragma once
// The Decimora effect: bit and sample-rate reduction with a dry/wet mix, on the bitcrusher engine.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "effects/bitcrusher/BitcrusherEditor.h"
#include "widgets/editor/CFXEditorHolder.h"

namespace Arvo
{
struct ParameterPropertySetup;
}

namespace libFX
{
class libFXBitcrusher;
}

extern const Arvo::ParameterPropertySetup gCrusherParams[3];

class CFXBitcrusher : public CInsertFX, public Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kBits = 0,
        kRate,
        kMix,
        kNumRows
    };

    // Main thread.
    CFXBitcrusher();
    ~CFXBitcrusher() override;

    // Audio thread; no allocation, no lock. The hold starts afresh when the host transport starts.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    // The engine adds no tail and never counts silence: always active.
    bool isActive() const override { return tailCounter_ < tailLength_; }
    // Set-up thread, not while processing.
    void setSampleRate(float rate) override;
    // Main thread: the editor view, made on the first call.
    Pavo::CFXGenericEditor* getEditor() override { return editor.get(this); }
    // Audio thread allowed.
    void reset() override;
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "BitCrusher"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;

    // Any thread that sets a property (audio thread allowed): plain stores into the engine.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    libFX::libFXBitcrusher* getEngine() const { return engine; }

private:
    libFX::libFXBitcrusher* engine = nullptr;
    float modValues[kNumRows] = {};
    bool wasPlaying = false;
    Pavo::CFXEditorHolder<Pavo::CFXBitcrusherEditor> editor;
};
