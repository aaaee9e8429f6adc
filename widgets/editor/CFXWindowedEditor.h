#pragma once
// An effect's own editor whose controls exist only while it is in a window: the subclass lays them
// out in buildControls each time the editor joins a window, and leaving the window drops them all.
// Closed, nothing of it listens to the parameters, so their changes on other threads (state loads, the
// audio thread) reach no view, and every opening shows the values the effect holds at that moment.
// An optional picture of the editor's own (labels, wells) lies behind the controls.
// Thread contract: main thread.

#include "widgets/editor/CFXGenericEditor.h"

namespace Pavo
{

class CFXWindowedEditor : public CFXGenericEditor
{
public:
    // panelName: a picture of the bundle's store drawn at panelRect (editor coordinates), or null.
    CFXWindowedEditor(CInsertFX* effect, const char* panelName, const CRect& panelRect);
    CFXWindowedEditor(const CFXWindowedEditor& other);
    ~CFXWindowedEditor() override;
    CFXWindowedEditor& operator=(const CFXWindowedEditor&) = delete;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    CBitmap* getPanel() const { return panel; }
    const CRect& getPanelRect() const { return panelRect; }

protected:
    // Adds the controls; the panel is already in place beneath them.
    virtual void buildControls() = 0;

private:
    CBitmap* panel = nullptr;
    CRect panelRect;
    bool built = false;
};

} // namespace Pavo
