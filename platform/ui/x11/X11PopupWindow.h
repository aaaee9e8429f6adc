#pragma once
// A window of our own beside an X11 frame's, drawn with our canvas into a bitmap of its own and
// copied with XPutImage: an override-redirect window on the screen (menus) or a child of the
// frame's window (text fields).
// Thread contract: main (GUI) thread only.

#include "graphics/base/CRect.h"

#include <X11/Xlib.h>

class QuarnAGG;

namespace Pavo
{
class CDrawContext;
class CMACBitmap;
} // namespace Pavo

namespace PlatformUI
{

class X11PopupWindow
{
public:
    // Without a parent: an override-redirect window, rect in screen coordinates. With one: its child,
    // rect in the parent's coordinates. Mapped raised, taking the given events.
    X11PopupWindow(Display* display, Visual* visual, Colormap colormap, const Pavo::CRect& rect, long eventMask,
                   Window parent = 0);
    ~X11PopupWindow();
    X11PopupWindow(const X11PopupWindow&) = delete;
    X11PopupWindow& operator=(const X11PopupWindow&) = delete;

    bool valid() const { return window != 0 && context != nullptr; }
    Window id() const { return window; }
    const Pavo::CRect& screenRect() const { return rect; }
    // The context to draw with, in window coordinates; present() shows what was drawn.
    Pavo::CDrawContext* drawContext() const { return context; }
    void present();
    // The connection died: the window is gone with it and no X call may be made any more.
    void abandon() { display = nullptr; }

private:
    Display* display;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual;
    Pavo::CRect rect;
    Pavo::CMACBitmap* bitmap = nullptr;
    QuarnAGG* renderer = nullptr;
    Pavo::CDrawContext* context = nullptr;
};

} // namespace PlatformUI
