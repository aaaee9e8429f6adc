#pragma once
// The Grimehall effect: a room reverb on the modulated reverb model, whose comb and all-pass loops are
// lengthened by slowly swept delay lines. Runs the model at 44100 Hz whatever the host rate.

#include "effects/reverb/ReverbEditor.h"
#include "effects/reverbmodel/ReverbEffectBase.h"
#include "widgets/editor/CFXEditorHolder.h"

extern const Arvo::ParameterPropertySetup gReverbParams[7];

class CFXReverb : public CReverbEffectBase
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
    // The modulated elements' phase offsets: element i starts at trunc(i * this) samples of the sweep.
    static constexpr float kModOffset = 30208.5f;

    // Main thread.
    CFXReverb();

    // Audio thread allowed: the room is emptied; the tail count runs on.
    void reset() override;
    const char* getEffectName() override { return "Grimehall"; }
    // Main thread: the editor view, made on the first call.
    Pavo::CFXGenericEditor* getEditor() override { return editor.get(this); }

    // Any thread that sets a property (audio thread allowed): plain stores into the model.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // The room size setting (0 .. 1, steep at first) for a decay time value.
    static float roomSetting(float time);

private:
    Pavo::CFXEditorHolder<Pavo::CFXReverbEditor> editor;
};
