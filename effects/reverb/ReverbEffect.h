#pragma once
// The Grimehall effect: a room reverb on the modulated reverb model, whose comb and all-pass loops are
// lengthened by slowly swept delay lines. Runs the model at 44100 Hz whatever the host rate. The editor
// view is not part of this build yet.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "effects/reverbmodel/InternalRateStage.h"
#include "effects/reverbmodel/ReverbModel.h"

namespace Arvo
{
struct ParameterPropertySetup;
}

extern const Arvo::ParameterPropertySetup gReverbParams[7];

class CFXReverb : public CInsertFX, public Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kTime = 0,
        kPreDelay,
        kDamp,
        kColour,
        kModulation,
        kWidth,
        kMix,
        kNumRows
    };
    static constexpr long kPreDelayCapacity = 44100;
    // The modulated elements' phase offsets: element i starts at trunc(i * this) samples of the sweep.
    static constexpr float kModOffset = 30208.5f;

    // Main thread.
    CFXReverb();
    ~CFXReverb() override;

    // Audio thread; no allocation, no lock. When the host transport starts the room starts empty, so a
    // passage renders the same every time.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return model.hasTail(); }
    void resetTail() override { model.endTail(); }
    // Set-up thread, not while processing (allocates).
    void setSampleRate(float rate) override;
    void setBlockSize(long frames) override;
    Pavo::CFXGenericEditor* getEditor() override { return nullptr; }
    // Audio thread allowed: the room is emptied; the tail count runs on.
    void reset() override;
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "Grimehall"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;

    // Any thread that sets a property (audio thread allowed): plain stores into the model.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // The room size setting (0 .. 1, steep at first) for a decay time value.
    static float roomSetting(float time);

    const CReverbModel& getModel() const { return model; }
    long getInternalBlock() const { return stage.getInternalBlock(); }

private:
    CReverbModel model{kPreDelayCapacity, CReverbModel::kModulated};
    float modValues[kNumRows] = {};
    CInternalRateStage stage;
    bool wasPlaying = false;
};
