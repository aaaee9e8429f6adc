#pragma once
// Bandgrit's own editor view: the band display with the two splits and the band gains, a level knob
// per band, the large mix knob and a solo/mute pair under each band, over its panel of names. Every
// control is bound to one of the effect's parameters and follows it; the controls exist while the
// editor is in a window (CFXWindowedEditor).
// Thread contract: main thread.

#include "widgets/editor/CFXWindowedEditor.h"

class CFXMBDistortion;

namespace Pavo
{

class CMBDisplay;
class CSoloMuteControl;

class CFXMBDistortionEditor : public CFXWindowedEditor
{
public:
    static constexpr int kBands = 3;
    // The knobs' names and the display's well, over the whole window.
    static constexpr const char* kPanelName = "BandgritPanel.png";

    explicit CFXMBDistortionEditor(CFXMBDistortion* effect);
    CFXMBDistortionEditor(const CFXMBDistortionEditor& other);
    ~CFXMBDistortionEditor() override;

    bool removed(CView* parent) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXMBDistortionEditor(*this); }
    const char* getClassName() const override { return "CFXMBDistortionEditor"; }

    // Null while the editor is not in a window.
    CMBDisplay* getBandDisplay() const { return display; }
    CSoloMuteControl* getSoloMute(int band) const { return band >= 0 && band < kBands ? soloMute[band] : nullptr; }

protected:
    void buildControls() override;

private:
    CFXMBDistortion* mbEffect;
    CMBDisplay* display = nullptr;
    CSoloMuteControl* soloMute[kBands] = {};
};

// The solo and mute pictures every editor of the bundle shares.
extern CBitmap* gSoloBtn;
extern CBitmap* gMuteBtn;

} // namespace Pavo
