#pragma once
// An override-redirect window on the screen of an X11 frame, drawn with our canvas into a bitmap of
// its own and copied with XPutImage: what our menus and text fields show themselves in.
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
    // rect in screen coordinates; the window is mapped raised and takes the given events.
    X11PopupWindow(Display* display, Visual* visual, Colormap colormap, const Pavo::CRect& rect, long eventMask);
    ~X11PopupWindow();
    X11PopupWindow(const X11PopupWindow&) = delete;
    X11PopupWindow& operator=(const X11PopupWindow&) = delete;

    bool valid() const { return window != 0 && context != nullptr; }
    Window id() const { return window; }
    const Pavo::CRect& screenRect() const { return rect; }
    // The context to draw with, in window coordinates; present() shows what was drawn.
    Pavo::CDrawContext* drawContext() const { return context; }
    void present();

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
