#pragma once
// The Echora effect: twelve parameters over the delay engine. Every block runs under the effect's
// process lock, which delay-time, pattern, tempo and sample-rate changes also take while they switch
// the rings. The editor view is not part of this build yet.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "effects/delay/DelayParams.h"

namespace libFX
{
class libFXDelay;
}

class CFXDelay : public CInsertFX, public Arvo::ParameterChangeListener
{
public:
    // Main thread: builds the engine, registers the parameters and loads the defaults.
    CFXDelay();
    ~CFXDelay() override;

    // Audio thread: holds the process lock for the block; a host tempo change is applied inside it.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override;
    void resetTail() override;
    // Set-up thread, not while processing.
    void setSampleRate(float rate) override;
    void setBlockSize(long frames) override;
    Pavo::CFXGenericEditor* getEditor() override { return nullptr; }
    // Main thread.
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

    // Any thread that sets a property; keeps the low-pass at least 1.3 times the high-pass.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // The pattern names (null without an engine).
    const char* const* getDelayPatternDescr() const;
    libFX::libFXDelay* getEngine() const { return engine; }

private:
    libFX::libFXDelay* engine = nullptr;
    float modValues[kDelayParamCount] = {};
    bool interlock = false;
};
