#pragma once
// The Spreadly effect: each channel delayed by its own time (up to 25 ms), then split into mid and side,
// each scaled (0 to 200 %) and recombined, then a dry/wet mix. The editor view is made when first asked for
// and lives as long as the effect.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "effects/stereomatrix/SmoothStereoDelay.h"

namespace Arvo
{
struct ParameterPropertySetup;
}

namespace Pavo
{
class CFXStereoMatrixEditor;
}

extern const Arvo::ParameterPropertySetup gStMatrixParams[5];

class CFXStereoMatrix : public CInsertFX, private Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kDelayLeft = 0,
        kDelayRight,
        kMonoLevel,
        kStereoLevel,
        kMatrixMix,
        kNumRows
    };
    static constexpr int kDelayLength = 5760;

    // Main thread.
    CFXStereoMatrix();
    ~CFXStereoMatrix() override;

    // Audio thread; no allocation. in and out must be different buffers.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return true; }
    // Main thread; the first call (the shell's, once the set-up is over) makes the view.
    Pavo::CFXGenericEditor* getEditor() override;
    // Main thread, not while processing: the smoothed values jump to their targets.
    void reset() override;
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "Stereo Matrix"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;

    double getLeftDelay() const { return leftDelay; }
    double getRightDelay() const { return rightDelay; }
    float getMidLevel() const { return midLevel; }
    float getSideLevel() const { return sideLevel; }
    float getMix() const { return mix; }

private:
    // Any thread that sets a property.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    double leftTime = 0.0;
    double leftDelay = 0.0;
    double rightTime = 0.0;
    double rightDelay = 0.0;
    float midLevel = 0.0f;
    float midTarget = 0.0f;
    float sideLevel = 0.0f;
    float sideTarget = 0.0f;
    float mix = 0.0f;
    float mixTarget = 0.0f;
    DSP::DELAY::CSmoothStereoDelay delay{kDelayLength};
    float modValues_[kNumRows] = {};
    Pavo::CFXStereoMatrixEditor* editor_ = nullptr;
};
