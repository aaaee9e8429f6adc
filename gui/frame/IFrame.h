#pragma once
// The platform view under a frame: the window the editor lives in, whatever shows it (an X11 child
// window of the host's window, or the headless window of the tests). The frame owns one reference.
// Thread contract: main thread only.

#include "graphics/base/CBaseObject.h"
#include "graphics/base/CPoint.h"
#include "graphics/base/CRect.h"
#include "gui/view/ViewTypes.h"

namespace Pavo
{

class CFrame;
class CView;
class IPlatformOptionMenu;
class IPlatformTextEdit;
class IPlatformTextEditCallback;

class IFrame : public CBaseObject
{
public:
    // Screen position of the window; false when the platform cannot tell.
    virtual bool getGlobalPosition(CPoint& point) const = 0;
    virtual bool setSize(const CRect& rect) = 0;
    virtual bool getSize(CRect& rect) const = 0;
    virtual bool getCurrentMousePosition(CPoint& point) const = 0;
    // false: the platform cannot tell; the frame then uses the buttons of the last event.
    virtual bool getCurrentMouseButtons(long& buttons) const = 0;
    virtual bool setMouseCursor(CCursorType type) = 0;
    // The area of the offscreen bitmap (frame coordinates) to show again in the window.
    virtual bool invalidRect(const CRect& rect) = 0;
    virtual IPlatformTextEdit* createPlatformTextEdit(CFrame* frame, IPlatformTextEditCallback* callback,
                                                      CView* view);
    virtual IPlatformOptionMenu* createOptionMenu(CFrame* frame);
    virtual void* getSystemWindow() const = 0;
    // Draws the frame's dirty parts into its offscreen bitmap and shows what changed.
    virtual bool paint() = 0;
    // The frame is going away: nothing may reach it from here on.
    virtual void detachFrame() {}
    // True once the window is gone under the editor (the host destroyed its parent): the editor closes.
    virtual bool isWindowLost() const { return false; }

    // Makes the platform view for a new frame with the factory the host adapter chose (null: none,
    // and the frame draws into its bitmap without showing it anywhere).
    static IFrame* createPlatformFrame(CFrame* frame, const CRect& size, void* parentView);
    using Factory = IFrame* (*)(CFrame* frame, const CRect& size, void* parentView);
    // Main thread, before an editor opens: an X11 host window id or the headless test window.
    static void setPlatformFactory(Factory factory);
    static Factory getPlatformFactory();

    // Milliseconds of the toolkit clock (the same as Pavo_getTicks).
    static long getTicks();
};

} // namespace Pavo
