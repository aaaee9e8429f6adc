#pragma once
// The Snaproom effect: a short, dense room (the plain reverb model) whose pre-delay is 0.9 of a note
// value at the host tempo, so the room answers each hit a fixed fraction of a beat later. Runs the model
// at 44100 Hz whatever the host rate.

#include "effects/gatedreverb/GatedReverbEditor.h"
#include "effects/reverbmodel/ReverbEffectBase.h"
#include "widgets/editor/CFXEditorHolder.h"

extern const Arvo::ParameterPropertySetup gGatedReverbParams[4];

class CFXGatedReverb : public CReverbEffectBase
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

    // Main thread.
    CFXGatedReverb();

    // Audio thread allowed: the tail ends, the room is emptied.
    void reset() override;
    const char* getEffectName() override { return "Gated Reverb"; }
    // Main thread: the editor view, made on the first call.
    Pavo::CFXGenericEditor* getEditor() override { return editor.get(this); }
    // Any thread that sets parameters (audio thread allowed).
    void setTempo(float bpm) override;

    // Any thread that sets a property (audio thread allowed): plain stores into the model.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // The value text of row 0: the note value of index int(value + 0.02), empty outside 0 .. 11.
    static void renderBeat(float value, char* text, bool appendUnit);
    // Pre-delay samples at 44100 Hz for a note value at a tempo (0 counts as 1 bpm).
    static long preDelaySamples(long index, float bpm);
    // The twelve note-value texts in index order (the editor's menu entries).
    static const char** noteValueTexts();

    long getSyncIndex() const { return syncIndex; }

private:
    // Follows the host tempo when the host has one.
    void beforeBlock(const Arvo::CHostTimeInfo& time) override;
    void updatePreDelay();

    long syncIndex = 0;
    Pavo::CFXEditorHolder<Pavo::CFXGatedReverbEditor> editor;
};
