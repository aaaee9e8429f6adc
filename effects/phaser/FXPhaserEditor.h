#pragma once
// The Swirlet editor: six dials and the big mix dial, the sync switch with its phase mini knob, and
// the range slider of the sweep's minimum and maximum. The rate dial edits the free rate or, while
// "Phaser Sync" is on, the synced note value; the phase knob works only while synced. The controls
// exist while the editor is in a window.
// Thread contract: main thread, except parameterChanged (any thread; see CSyncedRateDial).

#include "core/params/ParameterChangeListener.h"
#include "widgets/editor/CFXWindowedEditor.h"
#include "widgets/editor/CSyncedRateDial.h"

class CFXPhaser;

namespace Pavo
{

class CDualSlider;
class Pavo_ActionButton;

class CFXPhaserEditor : public CFXWindowedEditor, private Arvo::ParameterChangeListener
{
public:
    explicit CFXPhaserEditor(CFXPhaser* effect);
    CFXPhaserEditor(const CFXPhaserEditor& other);
    ~CFXPhaserEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXPhaserEditor(*this); }
    const char* getClassName() const override { return "CFXPhaserEditor"; }
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    // A dial as createDial builds it, handing back its knob and its plain value box.
    void createDial_(int x, int y, int labelX, int labelY, Arvo::ParameterProperty* property, bool snap,
                     Pavo_AnimKnob** knob, Pavo_TextEdit** text);

    Pavo_AnimKnob* getRateKnob() const { return rate.getRateKnob(); }
    Pavo_TextEdit* getRateText() const { return rate.getRateText(); }
    Pavo_AnimKnob* getPhaseKnob() const { return rate.getPhaseKnob(); }
    Pavo_ActionButton* getSyncButton() const { return syncButton; }
    CDualSlider* getRangeSlider() const { return rangeSlider; }

    static constexpr const char* kPanelName = "SwirletPanel.png";

protected:
    void buildControls() override;

private:
    void parameterChanged(Arvo::ParameterProperty* property) override;
    void shareBitmaps();

    CFXPhaser* fx;
    Arvo::ParameterProperty* syncProperty;
    CSyncedRateDial rate;
    Pavo_ActionButton* syncButton = nullptr;
    CDualSlider* rangeSlider = nullptr;
};

} // namespace Pavo
