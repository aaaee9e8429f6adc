#pragma once
// An effect editor that refreshes its meters from a toolkit timer. The timer runs only while the
// editor is in a window, on that window's run loop: a closed editor leaves no timer behind on the
// host's loop, and a hidden one (the system page shows) skips its ticks.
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
        const bool answer = CFXGenericEditor::attached(parent);
        RegisterTimerObject(this, interval, true);
        return answer;
    }
    bool removed(CView* parent) override
    {
        RemoveTimerObject(this);
        return CFXGenericEditor::removed(parent);
    }
    void onTimer(int) override
    {
        if (getVisibleFlag()) refreshMeters();
    }

protected:
    // Hands the meters what the audio thread published last.
    virtual void refreshMeters() = 0;

private:
    int interval;
};

} // namespace Pavo
