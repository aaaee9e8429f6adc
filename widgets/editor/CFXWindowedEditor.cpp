/*
 * Loads an optional panel picture at construction and keeps it for the editor's lifetime, while
 * the views come and go with the window. Joining a window adds the picture's view first and then
 * the subclass's controls; leaving removes them all and clears the built flag so the next opening
 * starts afresh.
 */
#include "widgets/editor/CFXWindowedEditor.h"

#include "graphics/png/CBitmap.h"

namespace Pavo
{

CFXWindowedEditor::CFXWindowedEditor(CInsertFX* fx, const char* panelName, const CRect& rect)
    : CFXGenericEditor(fx), panelRect(rect)
{
    setMouseEnabled(true);
    if (!panelName) return;
    openResources();
    panel = getCBitmap(panelName);
    closeResources();
    // A bundle without the picture shows the controls on the window's own background.
    if (!panel->isLoaded())
    {
        panel->forget();
        panel = nullptr;
    }
}

CFXWindowedEditor::CFXWindowedEditor(const CFXWindowedEditor& other)
    : CFXGenericEditor(other), panel(other.panel), panelRect(other.panelRect), built(other.built)
{
    // Each copy holds its own reference on the shared picture, which its destructor gives back.
    if (panel) panel->remember();
}

CFXWindowedEditor::~CFXWindowedEditor()
{
    removeAll(true);
    if (panel) panel->forget();
}

bool CFXWindowedEditor::attached(CView* parent)
{
    if (!built)
    {
        built = true;
        if (panel)
        {
            CView* back = new CView(panelRect);
            back->setBackground(panel);
            back->setTransparency(true);
            back->setMouseEnabled(false);
            addView(back);
        }
        buildControls();
    }
    return CFXGenericEditor::attached(parent);
}

bool CFXWindowedEditor::removed(CView* parent)
{
    // The base class handles the removal while the children still exist; they are dropped
    // afterwards.
    const bool answer = CFXGenericEditor::removed(parent);
    removeAll(true);
    built = false;
    return answer;
}

} // namespace Pavo
