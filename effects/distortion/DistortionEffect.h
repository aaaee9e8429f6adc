#pragma once
// The Crunchel effect: a stereo distortion with three algorithms (table shaper, clipper, logic clipper),
// a tone high-pass before the shaper, a symmetry control for the half-waves, a one-pole clip filter after
// it, output gain and dry/wet mix.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/InsertFX.h"
#include "effects/distortion/editor/CFXDistortionEditor.h"
#include "widgets/editor/CFXEditorHolder.h"

#include <atomic>

namespace Arvo
{
struct ParameterPropertySetup;
}

extern const Arvo::ParameterPropertySetup gDistortionParams[7];

// The process-wide shaping table, filled once by the first instance.
constexpr int kDistTableSize = 32001;
extern float gDist_tbl[kDistTableSize];
// Main thread; safe when several instances are made at once.
void fillDistortionTable();

namespace Pavo
{
// The algorithm names, in parameter order.
extern const char* const gAlgorithmMenuItems[3];
} // namespace Pavo

class CFXDistortion : public CInsertFX, public Arvo::ParameterChangeListener
{
public:
    enum Row
    {
        kLevel = 0,
        kPostGain,
        kMix,
        kTone,
        kAlgorithm,
        kSymmetry,
        kClipFilter,
        kNumRows
    };

    struct PROCESS_CONTEXT
    {
        float level = 0.0f;
        float outputGain = 0.0f;
        float mix = 0.3f;
        float symmetry = 0.0f;
        float toneCoeff = 0.0f;
        float toneState[2] = {0.0f, 0.0f};
        float clipCoeff = 1.0f;
        float clipState[2] = {0.0f, 0.0f};
        float drive = 0.0f;
        float lowerClip = 0.0f;
        float upperClip = 0.0f;
        float logicScale = 0.0f;
    };
    using Algorithm = void (*)(float** in, float** out, PROCESS_CONTEXT& context, long frames);

    static void processDigitalDistortion(float** in, float** out, PROCESS_CONTEXT& context, long frames);
    static void processClipDistortion(float** in, float** out, PROCESS_CONTEXT& context, long frames);
    static void processAlgoLogic(float** in, float** out, PROCESS_CONTEXT& context, long frames);

    // Main thread.
    CFXDistortion();
    ~CFXDistortion() override;

    // Audio thread; no allocation.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return tailCounter_ < tailLength_; }
    // Main thread, not while processing.
    void setSampleRate(float rate) override { sampleRate_ = rate; }
    // Main thread: the editor, made on the first request and kept until the effect goes.
    Pavo::CFXGenericEditor* getEditor() override { return editor_.get(this); }
    void reset() override { tailCounter_ = tailLength_; }
    int getParameterCount() const override { return kNumRows; }
    const char* getEffectName() override { return "Distortion"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;
    // Any thread that sets a property.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    static void renderAlorithmValue(float value, char* text, bool appendUnit);

    const PROCESS_CONTEXT& getContext() const { return context_; }
    Algorithm getAlgorithm() const { return algorithm_.load(std::memory_order_relaxed); }
    long getTailCounter() const { return tailCounter_; }

private:
    void updateSymmetry();

    // Gone before the base's properties: the editor's views listen to them.
    Pavo::CFXEditorHolder<Pavo::CFXDistortionEditor> editor_;
    PROCESS_CONTEXT context_;
    std::atomic<Algorithm> algorithm_{&CFXDistortion::processDigitalDistortion};
    float modValues_[kNumRows] = {};
};
