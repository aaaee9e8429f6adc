#pragma once
// Capstop's editor: the big release dial and the gain-reduction bar under it, which a 30 ms timer
// feeds with the gain the limiter applied last.
// Thread contract: main thread only (construction, the window, the timer).

#include "gui/editor/TimerService.h"
#include "widgets/editor/CFXGenericEditor.h"

class CFXLimiter;

namespace Pavo
{

class Pavo_SimpleLED_VU2;

class CFXLimiterEditor : public CFXGenericEditor, public CTimerObject
{
public:
    static constexpr int kTimerMs = 30;
    static constexpr float kReductionRangeDb = 12.0f;

    explicit CFXLimiterEditor(CFXLimiter* effect);
    ~CFXLimiterEditor() override;

    // The timer runs while the editor is in a window, on that window's run loop.
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void onTimer(int elapsedMs) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CFXLimiterEditor"; }

    Pavo_SimpleLED_VU2* getMeter() const { return meter; }

private:
    CFXLimiter* limiter;
    Pavo_SimpleLED_VU2* meter = nullptr;
};

} // namespace Pavo
