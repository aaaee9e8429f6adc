#pragma once
// Bandgrit's own editor view: the band display with the two splits and the band gains, a level knob
// per band, the large mix knob and a solo/mute pair under each band. Every control is bound to one of
// the effect's parameters and follows it. The effect makes it once and keeps it across window closes;
// the controls exist only while it is in a window, so a closed editor listens to nothing and the
// changes the audio thread and state loads make never meet a view.
// Thread contract: main thread.

#include "widgets/editor/CFXGenericEditor.h"

class CFXMBDistortion;

namespace Pavo
{

class CMBDisplay;
class CSoloMuteControl;

class CFXMBDistortionEditor : public CFXGenericEditor
{
public:
    explicit CFXMBDistortionEditor(CFXMBDistortion* effect);
    CFXMBDistortionEditor(const CFXMBDistortionEditor& other);
    ~CFXMBDistortionEditor() override;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXMBDistortionEditor(*this); }
    const char* getClassName() const override { return "CFXMBDistortionEditor"; }

    // Null while the editor is not in a window.
    CMBDisplay* getBandDisplay() const { return display; }
    CSoloMuteControl* getSoloMute(int band) const { return band >= 0 && band < 3 ? soloMute[band] : nullptr; }

private:
    void buildControls();
    void dropControls();

    CFXMBDistortion* mbEffect;
    CMBDisplay* display = nullptr;
    CSoloMuteControl* soloMute[3] = {};
};

// The solo and mute pictures every editor of the bundle shares.
extern CBitmap* gSoloBtn;
extern CBitmap* gMuteBtn;
// The knobs' names and the display's well.
extern CBitmap* gBandgritPanel;

} // namespace Pavo
