#pragma once
// The multiband distortion effect of Bandgrit: three bands split by a Linkwitz-Riley tree, each driven
// through its own waveshaper with level, gain, mute and solo, summed and blended with the dry sum.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "effects/mbdistortion/MBDistortionParams.h"
#include "effects/mbdistortion/editor/CFXMBDistortionEditor.h"
#include "effects/mbdistortion/filterdesign/CrossOver4Way.h"
#include "widgets/editor/CFXEditorHolder.h"

#include <atomic>

class CFXMBDistortion : public CInsertFX, public Arvo::ParameterChangeListener
{
public:
    static constexpr int kBands = 3;

    CFXMBDistortion();
    ~CFXMBDistortion() override;

    // Audio thread; no lock. Parameter changes and resets reach it at block starts (the hand-over).
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return tailCounter_ < tailLength_; }
    // Main thread; the rate only while processing is off. A state load's changes reach the audio thread
    // together.
    void setSampleRate(float rate) override;
    bool setDataChunk(char* data, long size) override;
    void loadDefaultSettings() override;
    // The signal path's thread (the framework's resetWhenSafe hands it over while processing runs).
    void reset() override;
    // Main thread: the band editor, made on the first request and kept until the effect goes.
    Pavo::CFXGenericEditor* getEditor() override { return editor_.get(this); }
    int getParameterCount() const override { return kMBParamCount; }
    const char* getEffectName() override { return "MB Distortion"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int numericId) override;
    // The signal path's thread: the audio thread while processing runs.
    void updateParameter(long row, Arvo::ParameterProperty* property) override;
    const Arvo::ParameterPropertySetup* getPPSetup(int numericId) override;
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // What tests and the band display read.
    float getBandEnable(int band) const { return bandEnable_[band]; }
    bool isMuted(int band) const { return mute_[band]; }
    bool isSoloed(int band) const { return solo_[band]; }
    float getDrive(int band) const { return drive_[band]; }
    float getWetAmount(int band) const { return wet_[band]; }
    float getMakeUp(int band) const { return makeUp_[band]; }
    float getSmoothedSplit(int which) const { return which == 0 ? lowSplit_ : highSplit_; }
    const FilterDesign::CrossOver4Way& getCrossover() const { return crossover_; }

private:
    void applyRow(int row, Arvo::ParameterProperty* property);
    void applySoloMute(int row, bool on);
    void applySplitInterlock();
    void widenSplitRanges();
    void jumpToTargets();
    void resetNow();

    // Gone before the base's properties: the editor's views listen to them.
    Pavo::CFXEditorHolder<Pavo::CFXMBDistortionEditor> editor_;
    bool interlockGuard_ = false;
    float gain_[kBands] = {1.0f, 1.0f, 1.0f};
    float gainTarget_[kBands] = {1.0f, 1.0f, 1.0f};
    float mix_ = 0.3f;
    float mixTarget_ = 1.0f;
    float bandEnable_[kBands] = {1.0f, 1.0f, 1.0f};
    bool mute_[kBands] = {};
    bool solo_[kBands] = {};
    bool ready_ = false;
    float lowSplit_ = 0.0f;
    float lowSplitTarget_ = 0.0f;
    float highSplit_ = 0.0f;
    float highSplitTarget_ = 0.0f;
    Arvo::ParameterProperty* lowSplitProperty_ = nullptr;
    Arvo::ParameterProperty* highSplitProperty_ = nullptr;
    std::atomic<bool> restoring_{false};
    // A restore handed over to the audio thread: its switch rows are mirrored there too, until the
    // reset that ends the delivery.
    std::atomic<bool> restoreDelivery_{false};
    FilterDesign::CrossOver4Way crossover_;
    float modValues_[kMBParamCount] = {};
    float drive_[kBands] = {10.0f, 10.0f, 10.0f};
    float wet_[kBands] = {};
    float dry_[kBands] = {1.0f, 1.0f, 1.0f};
    float makeUp_[kBands] = {1.0f, 1.0f, 1.0f};
};
