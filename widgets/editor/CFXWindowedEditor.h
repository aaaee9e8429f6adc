#pragma once
// An effect's own editor whose controls exist only while it is in a window: built as it is attached,
// released as it is removed (the editor itself lives as long as its effect). Closed, nothing of it
// listens to the parameters, so their changes on other threads (state loads, the audio thread) never
// reach a view, and every window shows the settings as they are when it opens.
// Thread contract: main thread.

#include "widgets/editor/CFXGenericEditor.h"

namespace Pavo
{

class CFXWindowedEditor : public CFXGenericEditor
{
public:
    explicit CFXWindowedEditor(CInsertFX* effect) : CFXGenericEditor(effect) {}
    // A copy makes its own controls when it is in a window.
    CFXWindowedEditor(const CFXWindowedEditor& other);

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* name) const override;

protected:
    // Adds the controls, as the editor enters a window.
    virtual void prepareControls() = 0;
    // The controls are about to be released: forget every pointer to them.
    virtual void controlsReleased() {}
};

} // namespace Pavo
