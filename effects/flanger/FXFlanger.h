#pragma once
// The Jetsweep effect: a stereo flanger, one delay line per channel swept by a sine oscillator, with
// feedback, a stereo spread that mirrors the right channel's sweep, phase switches for the right
// channel's feedback and the wet signal, a free or synced rate with a phase, dry/wet mix and output
// gain. States saved under the older layout's parameter ids are read into the rows they meant.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "core/text/String.h"
#include "effects/common/FastLFO.h"
#include "effects/common/SyncTimes.h"
#include "effects/common/Waveguide.h"
#include "widgets/editor/CFXEditorHolder.h"

namespace Arvo
{
struct ParameterPropertySetup;
}

extern const Arvo::ParameterPropertySetup gFlangerParams[12];
// The synced-time texts of this bundle, filled by each flanger's constructor.
extern bAudio::String gFlangerSyncTimeStrings[30];

namespace Pavo
{
class CFXFlangerEditor;
}

class CFXFlanger : public CInsertFX, private Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kTime = 0,
        kFeedback,
        kSpeed,
        kDepth,
        kSpread,
        kMix,
        kPhaseFeedback,
        kPhaseOutput,
        kGain,
        kSync,
        kPhase,
        kSpeedSynced,
        kNumRows
    };
    static constexpr int kLineLength = 44100;
    static constexpr float kMaxDelay = 22050.0f; // samples

    // Maps the ids of the older layout onto the rows they stand for today.
    class CFlangerFXPPIDConverter : public CInsertFX::CInserFXPPIDConverter
    {
    public:
        CFlangerFXPPIDConverter(int index, int slot, bool presetLoad)
            : CInserFXPPIDConverter(index, slot, presetLoad), index_(index), slot_(slot)
        {
        }
        const char* convertID(const char* storedId) override;

    private:
        char mapped_[128] = {};
        int index_;
        int slot_;
    };

    // Main thread.
    CFXFlanger();
    ~CFXFlanger() override;

    // Audio thread; no allocation, no lock. in and out may be the same buffers.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return tailCounter_ < tailLength_; }
    // Set-up thread, not while processing.
    void setSampleRate(float rate) override;
    // Main thread: the older layout's ids are converted; the lines are cleared at the end.
    bool setDataChunk(char* data, long size) override;
    // Main thread: the editor, made on the first call and kept until the effect goes.
    Pavo::CFXGenericEditor* getEditor() override;
    // Audio thread allowed.
    void reset() override;
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "Flanger"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;
    // Audio thread allowed: a synced rate follows the tempo.
    void setTempo(float bpm) override;

    double getDelayTime() const { return delayTime; }
    float getFeedback() const { return feedback; }
    float getDepth() const { return depth; }
    float getSpread() const { return spread; }
    float getMix() const { return mix; }
    float getGain() const { return gain; }
    bool isSynced() const { return sync; }
    bool getPhaseFeedback() const { return phaseFeedback; }
    bool getPhaseOutput() const { return phaseOutput; }
    const DSP::Generators::CFastLFO& getLFO() const { return lfo; }

private:
    // Any thread that sets a property; allocation- and lock-free, so the audio thread may run it.
    void parameterChanged(Arvo::ParameterProperty* property) override;
    void applyRow(int row);
    void applyRate();
    double startPhase() const;

    Pavo::CFXEditorHolder<Pavo::CFXFlangerEditor> editor;
    DSP::DELAY::cwaveguide left;
    DSP::DELAY::cwaveguide right;
    DSP::Generators::CFastLFO lfo;
    double delayTime = 1.0; // ms
    float feedback = 0.1f;
    float depth = 1.0f;
    float spread = 1.0f;
    float mix = 0.1f;
    float gain = 0.0f;
    bool phaseFeedback = false;
    bool phaseOutput = false;
    float modValues[kNumRows] = {};
    bool sync = false;
    float phaseAngle = 0.0f; // radians
    int syncIndex = 0;
    float freeSpeed = 0.0f; // Hz
    Pavo::CTransportStart transportStart;
};
