#pragma once
// An effect editor whose controls live while it is in a window and whose meters a toolkit timer
// refreshes. Closed, nothing of it listens to the parameters, so their changes on other threads (state
// loads, the audio thread's automation) never reach a view; and no timer is left behind on the host's
// run loop. While hidden (the system page shows) it skips its ticks.
// Thread contract: main thread only.

#include "gui/editor/TimerService.h"
#include "widgets/editor/CFXGenericEditor.h"

namespace Pavo
{

class CFXTimedEditor : public CFXGenericEditor, public CTimerObject
{
public:
    CFXTimedEditor(CInsertFX* effect, int intervalMs) : CFXGenericEditor(effect), interval(intervalMs) {}
    ~CFXTimedEditor() override { RemoveTimerObject(this); }

    bool attached(CView* parent) override
    {
        if (!built) buildControls();
        built = true;
        const bool answer = CFXGenericEditor::attached(parent);
        RegisterTimerObject(this, interval, true);
        return answer;
    }
    bool removed(CView* parent) override
    {
        RemoveTimerObject(this);
        const bool answer = CFXGenericEditor::removed(parent);
        removeAll(true);
        built = false;
        controlsReleased();
        return answer;
    }
    void onTimer(int) override
    {
        if (built && getVisibleFlag()) refreshMeters();
    }

protected:
    // Adds the editor's controls; called as the editor joins a window.
    virtual void buildControls() = 0;
    // The controls are gone: drop the pointers kept to them.
    virtual void controlsReleased() = 0;
    // Hands the meters what the audio thread published last.
    virtual void refreshMeters() = 0;

private:
    int interval;
    bool built = false;
};

} // namespace Pavo
