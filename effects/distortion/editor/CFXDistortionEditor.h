#pragma once
// Crunchel's own editor view: knobs for level, tone, symmetry, clip filter and gain, the large mix
// knob and the algorithm menu, over its panel of names, each bound to one of the effect's parameters;
// the controls exist while the editor is in a window (CFXWindowedEditor).
// Thread contract: main thread, except parameterChanged (any thread; it does nothing).

#include "core/params/ParameterChangeListener.h"
#include "widgets/editor/CFXWindowedEditor.h"

class CFXDistortion;

namespace Pavo
{

class COptionMenu;

class CFXDistortionEditor : public CFXWindowedEditor, public Arvo::ParameterChangeListener
{
public:
    // The knobs and value boxes carry this plus their parameter's row as their tag.
    static constexpr long kTagBase = 1413564208;
    // The knobs' names and the menu's well, over the whole window.
    static constexpr const char* kPanelName = "CrunchelPanel.png";

    explicit CFXDistortionEditor(CFXDistortion* effect);
    CFXDistortionEditor(const CFXDistortionEditor& other);
    ~CFXDistortionEditor() override;

    bool removed(CView* parent) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXDistortionEditor(*this); }
    const char* getClassName() const override { return "CFXDistortionEditor"; }
    void parameterChanged(Arvo::ParameterProperty*) override {}

    // Null while the editor is not in a window.
    COptionMenu* getAlgorithmMenu() const { return algorithmMenu; }

    // A small knob with a value box that shades itself when disabled; both tagged kTagBase + tagIndex.
    void createDial(int x, int y, int valueX, int valueY, Arvo::ParameterProperty* property, bool snap,
                    int tagIndex);

protected:
    void buildControls() override;

private:
    CFXDistortion* distortion;
    COptionMenu* algorithmMenu = nullptr;
    Arvo::ParameterProperty* algorithmProperty = nullptr;
};

} // namespace Pavo
