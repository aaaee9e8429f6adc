#pragma once
// What the gated reverb and the reverb share around their reverb model: the parameter rows and their
// modulation offsets, the model run at 44100 Hz between the host's rate and back, the tail, the dry/wet
// mix, and a room that starts empty when the host transport starts (a passage renders the same every
// time). Each effect adds its own rows' meaning.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "effects/reverbmodel/InternalRateStage.h"
#include "effects/reverbmodel/ReverbModel.h"

namespace Arvo
{
struct ParameterPropertySetup;
}

class CReverbEffectBase : public CInsertFX, public Arvo::ParameterChangeListener
{
public:
    static constexpr long kPreDelayCapacity = 44100;
    static constexpr int kMaxRows = 8;

    ~CReverbEffectBase() override;

    // Audio thread; no allocation, no lock.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return model.hasTail(); }
    void resetTail() override { model.endTail(); }
    // Set-up thread, not while processing (allocates).
    void setSampleRate(float rate) override;
    void setBlockSize(long frames) override;
    Pavo::CFXGenericEditor* getEditor() override { return nullptr; }
    int getParameterCount() const override { return rowCount; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;

    const CReverbModel& getModel() const { return model; }
    long getInternalBlock() const { return stage.getInternalBlock(); }

protected:
    // Main thread: the model and the buffers for 1024-frame blocks; the rows come with registerRows.
    CReverbEffectBase(CReverbModel::Variant variant, const Arvo::ParameterPropertySetup* rows, int count);
    // Main thread: one property per row, each listened to by the effect.
    void registerRows();
    // Audio thread, before each block (the gated reverb follows the host tempo here).
    virtual void beforeBlock(const Arvo::CHostTimeInfo&) {}
    // The row's value with its modulation offset; null properties and foreign rows give -1.
    int64_t rowOf(const Arvo::ParameterProperty* property) const;
    float valueOf(const Arvo::ParameterProperty* property, int64_t row) const;
    // Mix 0 .. 1: full dry up to 0.5, full wet from 0.5.
    void setMix(float mix);

    CReverbModel model;
    CInternalRateStage stage;

private:
    const Arvo::ParameterPropertySetup* table;
    int rowCount;
    float modValues[kMaxRows] = {};
    bool wasPlaying = false;
};
