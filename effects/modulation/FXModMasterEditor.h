#pragma once
// The Wobblix editor: the mode, LFO shape and LFO sync menus, six dials, the LFO offset mini knob and
// the big mix dial, each bound to its parameter, so the controls follow automation and state loads by
// themselves. "Mod LFO Rtgr" has no control here. The controls exist while the editor is in a window.
// Thread contract: main thread.

#include "widgets/editor/CFXWindowedEditor.h"

class CFXModMaster;

namespace Pavo
{

class COptionMenu;

class CFXModMasterEditor : public CFXWindowedEditor
{
public:
    explicit CFXModMasterEditor(CFXModMaster* effect);
    CFXModMasterEditor(const CFXModMasterEditor& other);
    ~CFXModMasterEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXModMasterEditor(*this); }
    const char* getClassName() const override { return "CFXModMasterEditor"; }

    static constexpr const char* kPanelName = "WobblixPanel.png";

protected:
    // Builds the controls, as the editor enters a window.
    void buildControls() override;

private:
    void shareBitmaps();
    void addMenu(double x, double y, int row, const char* const* texts, int count, long perColumn);

    CFXModMaster* fx;
};

} // namespace Pavo
