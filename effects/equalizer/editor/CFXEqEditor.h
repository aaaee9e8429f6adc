#pragma once
// The equalizer's own editor view: the curve display with its draggable bands, one on/off button and
// the frequency, gain and Q boxes and type menu of each band, and the spectrum of the effect's output
// drawn behind the curve. A right click on the curve opens "Flip EQ" and "Reset EQ".
// Created once by the effect and kept for its whole life; the editor shell adds it to the window on
// every open and takes it out on close.
// Thread contract: main thread, except requestRedraw (any thread: it only sets a flag). The audio
// thread never reaches this view: it publishes spectrum snapshots in the effect's feed, and the
// view's 25 ms timer takes them, moves band values into the curve and asks for redraws.

#include "gui/editor/TimerService.h"
#include "widgets/editor/CFXGenericEditor.h"

#include <atomic>
#include <memory>
#include <vector>

class CFXEqualizer;

namespace Pavo
{

class CEQDisplay;
class CFFTRenderer;
class COptionMenu;

class CFXEqEditor : public CFXGenericEditor, public CTimerObject
{
public:
    static constexpr int kTimerMs = 25;
    // Without a new snapshot for this long the audio has stopped and the spectrum sinks away.
    static constexpr int kStaleMs = 300;

    explicit CFXEqEditor(CFXEqualizer* effect);
    ~CFXEqEditor() override;
    CFXEqEditor(const CFXEqEditor&) = delete;
    CFXEqEditor& operator=(const CFXEqEditor&) = delete;

    long onMouseDown(const CPoint& where, long buttons) override;
    void setFrame(CFrame* frame) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CFXEqEditor"; }
    void onTimer(int elapsedMs) override;

    // Any thread: the whole window redraws on the next tick (a band was switched on or off).
    void requestRedraw() { redrawAll.store(true, std::memory_order_relaxed); }

    static const CRect& curveArea();
    CEQDisplay* getDisplay() const { return display; }
    CFFTRenderer* getAnalyser() const { return analyser.get(); }
    COptionMenu* getEditorMenu() const { return menu; }

private:
    void prepareControls();
    // The buttons, boxes and menus exist only while the editor is in a window: closed, nothing of them
    // listens to the bands, so automation and state loads on other threads never reach a view. The
    // curve display stays: its listener only stores into atomics.
    void addBandControls();
    void removeBandControls();

    CFXEqualizer* eqEffect;
    CEQDisplay* display = nullptr;
    std::unique_ptr<CFFTRenderer> analyser;
    std::vector<CView*> bandControls;
    COptionMenu* menu = nullptr;
    std::atomic<bool> redrawAll{false};
    long lastSnapshots = -1;
    int quietMs = 0;
    bool timerOn = false;
};

} // namespace Pavo
