#pragma once
// The Shimmera effect: a stereo chorus of one to four voices per channel. Each voice is a short delay
// line whose delay a sine oscillator sweeps; successive voices sit a growing fixed offset apart. The
// voices of a channel are summed (not normalised) and mixed with the dry signal.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "dsp/AntiDenormal.h"
#include "dsp/SampleRates.h"
#include "effects/common/FastLFO.h"
#include "effects/common/SmoothDelayMono.h"
#include "effects/common/SyncTimes.h"
#include "widgets/editor/CFXEditorHolder.h"

#include <memory>

namespace Arvo
{
struct ParameterPropertySetup;
}

extern const Arvo::ParameterPropertySetup gChorusParams[6];

namespace Pavo
{
class CFXChorusEditor;
}

class CFXChorus : public CInsertFX, private Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kTime = 0,
        kStages,
        kOffset,
        kSpeed,
        kDepth,
        kMix,
        kNumRows
    };
    static constexpr int kVoices = 8;
    static constexpr int kLineLength = 19200;

    // One voice: a swept delay line.
    struct Voice
    {
        Voice();

        // Audio thread: one sample in, the voice's output out.
        float step(float x)
        {
            offset = static_cast<float>(offset + DSP::kAntiDenormalD + (offsetTarget - offset) * kGlide);
            time = static_cast<float>(time + DSP::kAntiDenormalD + (timeTarget - time) * kGlide);
            depth = static_cast<float>(depth + DSP::kAntiDenormalD + (depthTarget - depth) * kGlide);
            float s = static_cast<float>(lfo.getSample());
            // The sine never leaves -1 .. 1 but by rounding; the sweep is held inside it.
            if (s < -1.0f) s = -1.0f;
            if (s > 1.0f) s = 1.0f;
            const float m = static_cast<float>((s + 1.0) * 0.5 * depth) * time;
            float d = offset + time + m + 1.0f;
            const float length = static_cast<float>(line->getCapacity());
            if (d > length) d = length - 1.0f;
            lastOutput = line->step(x, d);
            return lastOutput;
        }

        std::unique_ptr<DSP::DELAY::CSmoothDelayMono> line;
        DSP::Generators::CFastLFO lfo;
        float timeTarget = 1.0f; // sweep width in samples
        float time = 1.0f;
        float depthTarget = 0.5f;
        float depth = 0.5f;
        float sampleRate = DSP::kDefaultSampleRate;
        float lastOutput = 0.0f;
        float offsetTarget = 0.0f; // fixed extra delay in samples
        float offset = 0.0f;

    private:
        static constexpr double kGlide = 0.0005;
    };

    // Main thread: all eight voices are made here; switching the count allocates nothing.
    CFXChorus();
    ~CFXChorus() override;

    // Audio thread; no allocation, no lock. in and out may be the same buffers.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return tailCounter_ < tailLength_; }
    // Set-up thread, not while processing: lines grow when the new rate needs longer ones.
    void setSampleRate(float rate) override;
    // Main thread: the editor, made on the first call and kept until the effect goes.
    Pavo::CFXGenericEditor* getEditor() override;
    // Audio thread allowed.
    void reset() override;
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "Chorus"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;

    const Voice& voice(int i) const { return *voices[i]; }
    int getVoicePairs() const { return voicePairs; }
    float getMix() const { return mix; }

private:
    // Any thread that sets a property; allocation- and lock-free, so the audio thread may run it.
    void parameterChanged(Arvo::ParameterProperty* property) override;
    void updateTimeTargets();
    void updateOffsetTargets();

    Pavo::CFXEditorHolder<Pavo::CFXChorusEditor> editor;
    std::unique_ptr<Voice> voices[kVoices];
    int voicePairs = 1;
    float mix = 0.3f;
    float mixTarget = 0.3f;
    float timeMs = 1.0f;   // "Chorus Time"
    float offsetMs = 0.0f; // "Chorus Offset"
    float modValues[kNumRows] = {};
    Pavo::CTransportStart transportStart;
};
