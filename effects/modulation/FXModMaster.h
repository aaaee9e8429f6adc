#pragma once
// The Wobblix effect: a stereo signal modulated in one of four modes ("RingMod", "AutoPan", "FreqMod",
// "FrqM.Nasty"), whose frequency and strength a slow modulation oscillator moves. That oscillator runs
// free or synced to the host tempo, restarts on the bar grid while the transport plays and synced, and
// can restart on MIDI notes. A dry/wet mix follows.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "effects/common/FastLFO.h"
#include "effects/common/RingMod.h"
#include "effects/common/SyncTimes.h"
#include "effects/common/Vibrato.h"
#include "widgets/editor/CFXEditorHolder.h"

#include <memory>

namespace Arvo
{
struct ParameterPropertySetup;
}

extern const Arvo::ParameterPropertySetup kRingModParams[12];
// The mode and shape menu texts, in parameter order.
extern const char* const mode_items[4];
extern const char* const shape_items[6];
extern const char* const sync_items[2];

// "Mod LFO Shape" value text: "Sine" ... "RandomSqr"; the empty text from 7 on.
void renderLFOShapeText_with_ramp(float value, char* text, bool appendUnit);

namespace Pavo
{
class CFXModMasterEditor;
}

class CFXModMaster : public CInsertFX, private Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kFrequency = 0,
        kStrength,
        kLfoToRate,
        kLfoToStrength,
        kMode,
        kLfoShape,
        kLfoPhase,
        kLfoRate,
        kLfoSync,
        kLfoRetrigger,
        kMix,
        kLfoOffset,
        kNumRows
    };
    enum Mode
    {
        kRingMod = 0,
        kAutoPan,
        kFreqMod,
        kFreqModNasty
    };
    static constexpr int kSyncNotes = 24;
    // Mode targets follow the modulation oscillator once per chunk of this many samples.
    static constexpr long kChunk = 44;

    // The sync note of a "Mod LFO Rate" value: 23 times the knob position of its curve-50 row.
    static int syncIndex(float rate);
    // "Mod LFO Rate" value text: Hz while free, the note while synced; data is the sync property.
    static void render_sync_speed(const Arvo::ParameterProperty* property, char* text, bool appendUnit,
                                  void* data, float value);

    // Main thread.
    CFXModMaster();
    ~CFXModMaster() override;

    // Audio thread; no allocation, no lock. in and out may be the same buffers.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return tailCounter_ < tailLength_; }
    // Set-up thread, not while processing.
    void setSampleRate(float rate) override;
    // Main thread: the editor, made on the first call and kept until the effect goes.
    Pavo::CFXGenericEditor* getEditor() override;
    // Audio thread allowed.
    void reset() override;
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "Wobblix"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;
    // Audio thread: a note restarts the modulation oscillator at its sample of the next block.
    void processMidiNoteEvent(bool noteOn, char note, float velocity, long sampleOffset) override;

    int getMode() const { return mode; }
    float getLfoValue() const { return lfoValue; }
    int getRetriggerCountdown() const { return retriggerCountdown; }
    int getHeldNotes() const { return heldNotes; }
    float getPanGate() const { return panGate; }
    float getPanDepth() const { return panDepth; }
    const DSP::Generators::CFastLFO& getModLFO() const { return modLFO; }
    const DSP::Generators::CFastLFO& getPanLFO() const { return panLFO; }
    const DSP::FX::CFXRingMod& getRingMod() const { return ringMod; }
    const DSP::FX::CVibrato& getVibrato() const { return *vibrato; }

private:
    // Any thread that sets a property; allocation- and lock-free, so the audio thread may run it.
    void parameterChanged(Arvo::ParameterProperty* property) override;
    void applyFrequencyTarget();
    void applyStrengthTarget();
    void applyLfoRate();
    void updateBarGrid(const Arvo::CHostTimeInfo& time);
    // One chunk of samples in the current mode, then the dry/wet mix.
    void processChunk(const float* inL, const float* inR, float* outL, float* outR, long n);

    Pavo::CFXEditorHolder<Pavo::CFXModMasterEditor> editor;
    DSP::FX::CFXRingMod ringMod;
    DSP::Generators::CFastLFO modLFO;
    // 2 x 64k floats of lines: kept off the effect object.
    std::unique_ptr<DSP::FX::CVibrato> vibrato;
    int lfoShape = 0;
    float rate = 1.0f;
    float lfoValue = 0.0f;
    float lfoToRate = 1.0f;
    float lfoToStrength = 0.0f;
    float strength = 1.0f;
    bool sync = false;
    float frequency = 1.0f;
    float mix = 0.0f;
    float modValues[kNumRows] = {};
    float lfoOffset = 0.0f;
    float lfoScale = 1.0f;
    float panGate = 1.0f;
    float panGateTarget = 1.0f;
    int mode = kFreqMod;
    int heldNotes = 0;
    int retriggerMode = 0;
    int retriggerCountdown = -1;
    double lastResyncPosition = -100.0;
    bool syncedBefore = false;
    DSP::Generators::CFastLFO panLFO;
    float panDepth = 0.0f;
    Arvo::ParameterProperty* rateProperty = nullptr;
    Pavo::CTransportStart transportStart;
};
