#pragma once
// The Jetsweep editor: the speed dial, four dials and the big mix dial, the sync switch with its phase
// mini knob, and the two phase switches (feedback and output). The speed dial edits the free LFO speed
// or, while "Flanger Sync" is on, the synced note value; the phase knob works only while synced. The
// output gain has no control here. The controls exist while the editor is in a window.
// Thread contract: main thread, except parameterChanged (any thread; see CSyncedRateDial).

#include "core/params/ParameterChangeListener.h"
#include "widgets/editor/CFXWindowedEditor.h"
#include "widgets/editor/CSyncedRateDial.h"

class CFXFlanger;

namespace Pavo
{

class Pavo_ActionButton;

class CFXFlangerEditor : public CFXWindowedEditor, private Arvo::ParameterChangeListener
{
public:
    explicit CFXFlangerEditor(CFXFlanger* effect);
    CFXFlangerEditor(const CFXFlangerEditor& other);
    ~CFXFlangerEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXFlangerEditor(*this); }
    const char* getClassName() const override { return "CFXFlangerEditor"; }
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    Pavo_AnimKnob* getSpeedKnob() const { return speed.getRateKnob(); }
    Pavo_TextEdit* getSpeedText() const { return speed.getRateText(); }
    Pavo_AnimKnob* getPhaseKnob() const { return speed.getPhaseKnob(); }

    static constexpr const char* kPanelName = "JetsweepPanel.png";

protected:
    void buildControls() override;

private:
    void parameterChanged(Arvo::ParameterProperty* property) override;
    void shareBitmaps();
    Pavo_ActionButton* addSwitch(double x, double y, Arvo::ParameterProperty* property);

    CFXFlanger* fx;
    Arvo::ParameterProperty* syncProperty;
    CSyncedRateDial speed;
};

} // namespace Pavo
