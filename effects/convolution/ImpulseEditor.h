#pragma once
// The convolution effect's own editor view: the response as a waveform with the draggable envelope
// on top, the file name, the picker that opens the file chooser, the knobs of the other parameters,
// the low- and high-pass range slider, and the threading check box on the system page. The effect
// creates it once and keeps it for its whole life; its controls follow the effect's properties.
// Thread contract: main thread only (the effect's refresh calls come from its main-thread loads,
// edits and state restores).

#include "gui/control/CControl.h"
#include "widgets/editor/CFXGenericEditor.h"

class CFXImpulse;

namespace Pavo
{

class CFXImpulseScope;
class CFXImpulseEnvelope;
class CTextLabel;

class CFXImpulseEditor : public CFXGenericEditor, public CControlListener
{
public:
    explicit CFXImpulseEditor(CFXImpulse* effect);
    CFXImpulseEditor(const CFXImpulseEditor& other);
    ~CFXImpulseEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXImpulseEditor(*this); }
    const char* getClassName() const override { return "CFXImpulseEditor"; }
    int getNumSyspageViews() override { return 1; }
    CView* getSyspageView(int index) override;

    void valueChanged(CControl*) override {}
    void controlBeginEdit(CControl*) override {}
    void controlEndEdit(CControl* control) override;

    // From the effect after a load, an edit's rebuild or a state restore.
    void sampleDataChanged(float** data, int length);
    void sampleNameChanged(const char* name);
    // The modal error box; reason, when given, says why a chosen file was refused.
    void displayLoadError(const char* reason = nullptr);
    // Why the engine refused the file at path, in the user's words.
    static const char* refusalReason(const char* path);

    CFXImpulseScope* getScope() const { return scope; }
    CFXImpulseEnvelope* getEnvelope() const { return envelope; }
    CTextLabel* getNameLabel() const { return nameLabel; }

    // The editor's shared pictures, one reference per editor.
    static CBitmap* gLedSlider;
    static CBitmap* gSlider;
    static CBitmap* gMiniDial;
    // The names and wells drawn under the controls.
    static CBitmap* gPanel;

private:
    // A normal dial whose listener is this editor, with an opaque value box.
    void createDial(int x, int y, int labelX, int labelY, Arvo::ParameterProperty* property, bool snap);
    void buildControls();

    CFXImpulse* fx;
    CFXImpulseScope* scope = nullptr;
    CTextLabel* nameLabel = nullptr;
    CFXImpulseEnvelope* envelope = nullptr;
};

} // namespace Pavo
