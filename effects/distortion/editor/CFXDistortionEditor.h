#pragma once
// Crunchel's own editor view: knobs for level, tone, symmetry, clip filter and gain, the large mix
// knob and the algorithm menu, each bound to one of the effect's parameters. The effect makes it once
// and keeps it across window closes; the controls exist only while it is in a window, so a closed
// editor's views never meet the changes the audio thread and state loads make.
// Thread contract: main thread, except parameterChanged (any thread; it does nothing).

#include "core/params/ParameterChangeListener.h"
#include "widgets/editor/CFXGenericEditor.h"

class CFXDistortion;

namespace Pavo
{

class COptionMenu;

class CFXDistortionEditor : public CFXGenericEditor, public Arvo::ParameterChangeListener
{
public:
    // The knobs and value boxes carry this plus their parameter's row as their tag.
    static constexpr long kTagBase = 1413564208;

    explicit CFXDistortionEditor(CFXDistortion* effect);
    CFXDistortionEditor(const CFXDistortionEditor& other);
    ~CFXDistortionEditor() override;

    bool attached(CView* parent) override;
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

private:
    void buildControls();

    CFXDistortion* distortion;
    COptionMenu* algorithmMenu = nullptr;
    Arvo::ParameterProperty* algorithmProperty = nullptr;
};

// The knobs' names and the menu's well, shared by every editor of the bundle.
extern CBitmap* gCrunchelPanel;

} // namespace Pavo
