#pragma once
// Capstop's editor: the big release dial and the gain-reduction bar under it, which a 30 ms timer
// feeds with the gain the limiter applied last.
// Thread contract: main thread only (construction, the window, the timer).

#include "widgets/editor/CFXTimedEditor.h"

class CFXLimiter;

namespace Pavo
{

class Pavo_SimpleLED_VU2;

class CFXLimiterEditor : public CFXTimedEditor
{
public:
    static constexpr int kTimerMs = 30;
    static constexpr float kReductionRangeDb = 12.0f;

    explicit CFXLimiterEditor(CFXLimiter* effect);
    ~CFXLimiterEditor() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CFXLimiterEditor"; }

    // While the editor is in a window (null otherwise).
    Pavo_SimpleLED_VU2* getMeter() const { return meter; }

protected:
    void buildControls() override;
    void controlsReleased() override;
    void refreshMeters() override;

private:
    CFXLimiter* limiter;
    Pavo_SimpleLED_VU2* meter = nullptr;
};

} // namespace Pavo
