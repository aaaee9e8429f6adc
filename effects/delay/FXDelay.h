#pragma once
// The Echora effect: twelve parameters over the delay engine. Parameter changes reach it on the audio
// thread while processing runs (the framework's hand-over), and the rings are sized at set-up for
// the longest time the parameters and the tempo allow, so no block waits or allocates. The effect
// makes its editor view once, when first asked, and keeps it for its whole life.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "effects/delay/DelayParams.h"

namespace libFX
{
class libFXDelay;
}
namespace Pavo
{
class CFXDelayEditor;
}

class CFXDelay : public CInsertFX, public Arvo::ParameterChangeListener
{
public:
    // Main thread: builds the engine, registers the parameters and loads the defaults.
    CFXDelay();
    ~CFXDelay() override;

    // Audio thread: no lock, no allocation; a host tempo change is applied here.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override;
    void resetTail() override;
    // Set-up thread, not while processing.
    void setSampleRate(float rate) override;
    void setBlockSize(long frames) override;
    // Main thread; the first call makes the view.
    Pavo::CFXGenericEditor* getEditor() override;
    // Audio thread at the start of a block: the shell passes its bypass on there (or the set-up thread
    // while no block runs).
    void setBypass(bool bypass) override;
    void reset() override;
    int getParameterCount() const override { return kDelayParamCount; }
    const char* getEffectName() override { return "Delay"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;
    // Parameter thread.
    void setTempo(float bpm) override;

    // Audio thread while processing runs, else the setting thread; keeps the low-pass at least 1.3
    // times the high-pass.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // The pattern names (null without an engine).
    const char* const* getDelayPatternDescr() const;
    libFX::libFXDelay* getEngine() const { return engine; }

private:
    libFX::libFXDelay* engine = nullptr;
    Pavo::CFXDelayEditor* editor = nullptr;
    float modValues[kDelayParamCount] = {};
    bool interlock = false;
};
