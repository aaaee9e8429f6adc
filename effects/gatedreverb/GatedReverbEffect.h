#pragma once
// The Snaproom effect: a short, dense room (the plain reverb model) whose pre-delay is 0.9 of a note
// value at the host tempo, so the room answers each hit a fixed fraction of a beat later. Runs the model
// at 44100 Hz whatever the host rate. The editor view is not part of this build yet.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "effects/reverbmodel/InternalRateStage.h"
#include "effects/reverbmodel/ReverbModel.h"

namespace Arvo
{
struct ParameterPropertySetup;
}

extern const Arvo::ParameterPropertySetup gGatedReverbParams[4];

class CFXGatedReverb : public CInsertFX, public Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kTime = 0,
        kDamp,
        kColour,
        kMix,
        kNumRows
    };
    static constexpr int kNumNoteValues = 12;
    static constexpr long kPreDelayCapacity = 44100;

    // Main thread.
    CFXGatedReverb();
    ~CFXGatedReverb() override;

    // Audio thread; no allocation, no lock. When the host transport starts the room starts empty, so a
    // passage renders the same every time. Follows the host tempo when the host has one.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return model.hasTail(); }
    void resetTail() override { model.endTail(); }
    // Set-up thread, not while processing (allocates).
    void setSampleRate(float rate) override;
    void setBlockSize(long frames) override;
    Pavo::CFXGenericEditor* getEditor() override { return nullptr; }
    // Audio thread allowed: the tail ends, the room is emptied.
    void reset() override;
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "Gated Reverb"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;
    // Any thread that sets parameters (audio thread allowed).
    void setTempo(float bpm) override;

    // Any thread that sets a property (audio thread allowed): plain stores into the model.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // The value text of row 0: the note value of index int(value + 0.02), empty outside 0 .. 11.
    static void renderBeat(float value, char* text, bool appendUnit);
    // Pre-delay samples at 44100 Hz for a note value at a tempo (0 counts as 1 bpm).
    static long preDelaySamples(long index, float bpm);

    const CReverbModel& getModel() const { return model; }
    long getSyncIndex() const { return syncIndex; }
    long getInternalBlock() const { return stage.getInternalBlock(); }

private:
    void updatePreDelay();

    CReverbModel model{kPreDelayCapacity, CReverbModel::kPlain};
    long syncIndex = 0;
    float modValues[kNumRows] = {};
    CInternalRateStage stage;
    bool wasPlaying = false;
};
