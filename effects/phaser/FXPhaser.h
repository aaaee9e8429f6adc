#pragma once
// The Swirlet effect: per channel a chain of first-order all-pass stages whose common coefficient a
// triangle oscillator sweeps between a minimum and a maximum, fed back into its input and mixed with
// the dry signal. Each channel has its own oscillator; "Spread" and "Phase" set their start phases.
// The rate is free (Hz) or one of 30 synced note values.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "dsp/AntiDenormal.h"
#include "dsp/SampleRates.h"
#include "effects/common/FastLFO.h"
#include "effects/common/SyncTimes.h"
#include "widgets/editor/CFXEditorHolder.h"

#include <cmath>

namespace Arvo
{
struct ParameterPropertySetup;
}

extern const Arvo::ParameterPropertySetup gPhaserParams[13];

namespace Pavo
{
class CFXPhaserEditor;
}

class CFXPhaser : public CInsertFX, private Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kTime = 0,
        kDepth,
        kStages,
        kSpread,
        kFeedback,
        kMix,
        kMin,
        kMax,
        kGain,
        kOffset,
        kSync,
        kPhase,
        kTimeSynced,
        kNumRows
    };

    // One channel: the oscillator, the all-pass chain and its feedback.
    class CFXPhaser_AP
    {
    public:
        static constexpr int kMaxStages = 24;
        // The coefficient follows the oscillator once per this many samples.
        static constexpr long kUpdateInterval = 20;

        CFXPhaser_AP();

        // Stage states, counter, coefficient and feedback memory to 0; the oscillator restarts at its
        // start phase.
        void clear();
        // The oscillator restarts at the phase of a host position and the next sample takes its
        // coefficient.
        void restartSweep(double position)
        {
            lfo.restartAtPosition(position);
            updateCounter = kUpdateInterval - 1;
        }

        // Audio thread: one sample of both channels' chains (before the dry/wet mix); they share the
        // stage count, and their stages interleave so that the two dependency chains overlap.
        static void processPair(CFXPhaser_AP& l, CFXPhaser_AP& r, float& inOutL, float& inOutR)
        {
            float xl = l.begin(inOutL), xr = r.begin(inOutR);
            const float al = l.coefficient, ar = r.coefficient;
            for (int k = 0; k < l.stages; ++k)
            {
                xl = stage(xl, al, l.state[k]);
                xr = stage(xr, ar, r.state[k]);
            }
            inOutL = l.end(xl);
            inOutR = r.end(xr);
        }

        DSP::Generators::CFastLFO lfo;
        float sampleRate = DSP::kDefaultSampleRate;
        float rate = 1.0f;
        float startPhase = 0.0f;
        float feedback = 0.0f;
        float depth = 0.3f;
        int stages = 16;
        long updateCounter = 0;
        float state[kMaxStages + 1] = {};
        float coefficient = 0.0f;
        float lastOutput = 0.0f;
        float minimum = 0.1f;
        float maximum = 0.9f;
        float curve = 1.0f; // exponent scale of the sweep
        float offset = 0.0f;
        float lfoAmount = 1.0f;

    private:
        static constexpr float kFiniteLimit = 1e30f;

        // The feedback sum and the oscillator's step, with the coefficient every kUpdateInterval samples.
        float begin(float input)
        {
            const float x = input + lastOutput * feedback;
            const float l = static_cast<float>(lfo.getSample());
            if (++updateCounter >= kUpdateInterval)
            {
                updateCounter = 0;
                updateCoefficient(l);
            }
            return x;
        }
        // One first-order all-pass stage.
        static float stage(float x, float a, float& s)
        {
            const float w = x + a * s + DSP::kAntiDenormal;
            const float y = s - a * w;
            s = w;
            return y;
        }
        float end(float x)
        {
            // A non-finite input would circulate in the stages and the feedback for ever.
            if (!(std::fabs(x) <= kFiniteLimit))
            {
                flush();
                x = 0.0f;
            }
            lastOutput = x;
            return x;
        }

        void updateCoefficient(float l);
        void flush();
    };

    // Main thread.
    CFXPhaser();
    ~CFXPhaser() override;

    // Audio thread; no allocation, no lock. in and out may be the same buffers.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return tailCounter_ < tailLength_; }
    // Set-up thread, not while processing: clears both channels.
    void setSampleRate(float rate) override;
    // Main thread: the editor, made on the first call and kept until the effect goes.
    Pavo::CFXGenericEditor* getEditor() override;
    // Audio thread allowed.
    void reset() override;
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "Phaser"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;
    // Audio thread allowed: a synced rate follows the tempo.
    void setTempo(float bpm) override;

    const CFXPhaser_AP& channel(int c) const { return c == 0 ? channel1 : channel2; }
    bool isSynced() const { return synced; }
    float getMix() const { return mix; }
    float getGain() const { return gain; }
    long getSamplesToBoundary() const { return samplesToBoundary; }

private:
    // Any thread that sets a property; allocation- and lock-free, so the audio thread may run it.
    void parameterChanged(Arvo::ParameterProperty* property) override;
    void applyRow(int row);
    void applyRate();
    void updateStartPhases();
    void clearChannels();

    Pavo::CFXEditorHolder<Pavo::CFXPhaserEditor> editor;
    float modValues[kNumRows] = {};
    float mix = 0.0f;
    float gain = 1.0f;
    float gainTarget = 1.0f;
    bool synced = false;
    float phaseAngle = 0.0f;  // radians
    float spreadAngle = 0.0f; // radians
    int syncedIndex = 0;
    float freeRate = 0.0f;
    long samplesToBoundary = -1;
    Pavo::CTransportStart transportStart;
    CFXPhaser_AP channel1;
    CFXPhaser_AP channel2;
};
