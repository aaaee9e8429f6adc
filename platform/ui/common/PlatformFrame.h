#pragma once
// What every platform view under a frame shares: the damage list of areas to show again, the paint
// cycle (draw the dirty parts into the offscreen bitmap, then show what changed), and the delivery of
// translated mouse, wheel and key events to the frame, as the X11 window and the headless window
// both feed them. Thread contract: main thread only.

#include "gui/frame/CDirtyRectHelper.h"
#include "gui/frame/IFrame.h"
#include "gui/view/CDragContainer.h"

namespace PlatformUI
{

// Two presses of one button this close in time and place make a double click.
constexpr long kDoubleClickMs = 400;
constexpr double kDoubleClickDistance = 4.0;

class PlatformFrame : public Pavo::IFrame
{
public:
    explicit PlatformFrame(Pavo::CFrame* frame, const Pavo::CRect& viewRect);
    ~PlatformFrame() override;

    bool invalidRect(const Pavo::CRect& rect) override;
    bool paint() override;
    void detachFrame() override { frame = nullptr; }
    bool getGlobalPosition(Pavo::CPoint&) const override { return false; }
    bool getCurrentMouseButtons(long&) const override { return false; }

    // Event delivery in window coordinates. buttons hold the button bits; modifiers the kMod... bits.
    void deliverMouseDown(Pavo::CPoint where, long buttons, long modifiers, long timeMs);
    void deliverMouseUp(Pavo::CPoint where, long buttons, long modifiers);
    void deliverMouseMoved(Pavo::CPoint where, long buttons, long modifiers);
    void deliverMouseExited(Pavo::CPoint where, long modifiers);
    // Positive dy scrolls up, positive dx scrolls left; a call with both makes two, horizontal first.
    void deliverWheel(Pavo::CPoint where, float dx, float dy, long modifiers);
    // True when the view tree used the key.
    bool deliverKeyDown(const Pavo::PavoKeyCode& key);
    bool deliverKeyUp(const Pavo::PavoKeyCode& key);
    // A drag over the window, window coordinates. One drag is in progress in the bundle at a time:
    // enter answers false (and keeps nothing) while another view has one. The view keeps a
    // reference to the container until the drag leaves or drops; both reset the cursor to the arrow.
    bool deliverDragEnter(Pavo::CDragContainer* drag, Pavo::CPoint where);
    void deliverDragMove(Pavo::CPoint where);
    void deliverDragLeave(Pavo::CPoint where);
    // The view tree's answer; false without a drag in progress.
    bool deliverDrop(Pavo::CPoint where);
    bool isDragging() const { return drag != nullptr; }

    Pavo::CFrame* getFrame() const { return frame; }
    const Pavo::CRect& getViewRect() const { return viewRect; }
    // Shows the damaged areas now; the paint cycle and exposures call it.
    void showDamage();

protected:
    // Copies these areas of the offscreen bitmap (window coordinates, clipped to it) to the window.
    virtual void present(const Pavo::CRect* areas, int count) = 0;
    void damageAll();

    Pavo::CFrame* frame;
    Pavo::CRect viewRect;
    Pavo::CDirtyRectHelper damage;
    bool damageWhole = false;

private:
    void endDrag();

    Pavo::CDragContainer* drag = nullptr;
    long lastPressTime = -1;
    long lastPressButton = 0;
    Pavo::CPoint lastPressPoint;
    int clickCount = 0;
};

} // namespace PlatformUI
