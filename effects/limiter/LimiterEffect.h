#pragma once
// The Capstop effect: the look-ahead peak limiter with its release control. The bundle's shell runs
// no output limiter of its own, so this is the only limiter in the path. The effect makes its editor
// on first request and keeps it.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "dsp/FXLimiter.h"

namespace Arvo
{
struct ParameterPropertySetup;
}

extern const Arvo::ParameterPropertySetup gLimiterParams[1];

class CFXLimiter : public CInsertFX, public Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kRelease = 0,
        kNumRows
    };
    static constexpr float kLookAheadMs = 2.0f;

    // Main thread.
    CFXLimiter();
    ~CFXLimiter() override;

    // Audio thread; no allocation.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return true; }
    // Main thread, not while processing.
    void setSampleRate(float rate) override;
    void setBlockSize(long frames) override;
    // Main thread: made on the first call, deleted with the effect.
    Pavo::CFXGenericEditor* getEditor() override;
    void reset() override;
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "Limiter"; }
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;
    // Any thread that sets a property.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // Any thread, without a lock: the gain factor applied last (1.0 = no reduction).
    float getGainFactor() const { return limiter_.getLastGain(); }
    FXLimiter& getLimiter() { return limiter_; }

private:
    Pavo::CFXGenericEditor* editor_ = nullptr;
    float modValue_ = 0.0f;
    FXLimiter limiter_;
};
