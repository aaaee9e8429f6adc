/*
 * Creates an X window and a bitmap of the same size, with a renderer and a drawing context working
 * on that bitmap. Callers draw through the context, which changes only memory; present() then
 * copies the whole bitmap to the window. The pixels stay between calls, so an Expose can be
 * answered by present() alone.
 */
#include "platform/ui/x11/X11PopupWindow.h"

#include "graphics/bitmap/CMACBitmap.h"
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"
#include "platform/ui/x11/X11ErrorTrap.h"

#include <X11/Xutil.h>

namespace PlatformUI
{

namespace
{
constexpr int kColourDepth = 24;
constexpr int kBitsPerPixel = 32;
} // namespace

X11PopupWindow::X11PopupWindow(Display* d, Visual* v, Colormap colormap, const Pavo::CRect& r, long eventMask,
                               Window parent)
    : display(d), visual(v), rect(r)
{
    if (!display || !visual) return;
    // X refuses a zero-sized window, so an empty rect still gets 1 by 1; a width of 120.6 becomes
    // 120.
    const unsigned w = rect.width() >= 1 ? static_cast<unsigned>(rect.width()) : 1;
    const unsigned h = rect.height() >= 1 ? static_cast<unsigned>(rect.height()) : 1;
    X11ErrorTrap trap(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = parent ? False : True;
    attributes.save_under = True;
    // A visual other than the parent's needs its own colormap and border pixel, or creation fails
    // with BadMatch.
    attributes.colormap = colormap;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.event_mask = eventMask;
    window = XCreateWindow(display, parent ? parent : DefaultRootWindow(display), static_cast<int>(rect.left),
                           static_cast<int>(rect.top), w, h, 0, kColourDepth, InputOutput, visual,
                           CWOverrideRedirect | CWSaveUnder | CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask,
                           &attributes);
    if (trap.sync() || !window)
    {
        window = 0;
        return;
    }
    gc = XCreateGC(display, window, 0, nullptr);
    XMapRaised(display, window);
    bitmap = new Pavo::CMACBitmap();
    bitmap->setSize(w, h);
    renderer = new QuarnAGG();
    renderer->attach(bitmap->getPixelPtr(), bitmap->getWidth(), bitmap->getHeight(),
                     static_cast<int32_t>(bitmap->getBytesPerRow()));
    context = new Pavo::CDrawContext(renderer, bitmap);
    // An error here leaves the window id set but no context: valid() is false, and the destructor
    // still destroys the window.
    if (trap.sync()) context->forget(), context = nullptr;
}

X11PopupWindow::~X11PopupWindow()
{
    // The context goes first, as it was built on the renderer and bitmap. After abandon() these
    // are still freed, but the X calls below are skipped.
    if (context) context->forget();
    delete renderer;
    delete bitmap;
    if (!display || !window) return;
    X11ErrorTrap trap(display);
    if (gc) XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XFlush(display);
}

void X11PopupWindow::present()
{
    if (!valid()) return;
    X11ErrorTrap trap(display);
    XImage* image = XCreateImage(display, visual, kColourDepth, ZPixmap, 0,
                                 reinterpret_cast<char*>(bitmap->getPixelPtr()), bitmap->getWidth(),
                                 bitmap->getHeight(), kBitsPerPixel, static_cast<int>(bitmap->getBytesPerRow()));
    if (!image) return;
    image->byte_order = LSBFirst;
    XPutImage(display, window, gc, image, 0, 0, 0, 0, bitmap->getWidth(), bitmap->getHeight());
    // The pixels are the bitmap's: the image must not free them.
    image->data = nullptr;
    XDestroyImage(image);
    XFlush(display);
}

} // namespace PlatformUI
