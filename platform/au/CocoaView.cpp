#include "platform/au/CocoaView.h"

#include "platform/ui/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace AUPlatform
{
namespace
{
// A window of no size does not exist on X11: the smallest one stands for it.
unsigned side(CGFloat length)
{
    return length >= 1.0 ? static_cast<unsigned>(length) : 1u;
}
} // namespace

struct NSView::Connection
{
    Display* display = nullptr;
};

bool NSView::initWithFrame(const NSRect& frame)
{
    frameRect = frame;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    connection = new Connection{display};
    PlatformUI::X11ErrorTrap trap(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.override_redirect = True; // never a window manager's while it waits outside a host window
    own = XCreateWindow(display, DefaultRootWindow(display), static_cast<int>(frame.origin.x),
                        static_cast<int>(frame.origin.y), side(frame.size.width), side(frame.size.height), 0,
                        CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    // Children made on other connections need the window on the server first.
    if (trap.sync()) own = 0;
    return own != 0;
}

NSView::~NSView()
{
    if (connection == nullptr) return;
    Display* display = connection->display;
    {
        PlatformUI::X11ErrorTrap trap(display);
        // The host's window may have taken ours down with it already.
        if (own) XDestroyWindow(display, own);
        trap.sync();
    }
    XCloseDisplay(display);
    delete connection;
}

void NSView::retain()
{
    ++references;
}

void NSView::release()
{
    if (--references == 0) delete this;
}

void NSView::setFrame(const NSRect& frame)
{
    frameRect = frame;
    if (connection == nullptr || own == 0) return;
    PlatformUI::X11ErrorTrap trap(connection->display);
    XMoveResizeWindow(connection->display, own, static_cast<int>(frame.origin.x), static_cast<int>(frame.origin.y),
                      side(frame.size.width), side(frame.size.height));
    trap.sync();
}

void NSView::moveToSuperview(NSWindowID superview)
{
    if (superview == parent) return;
    if (connection != nullptr && own != 0)
    {
        Display* display = connection->display;
        PlatformUI::X11ErrorTrap trap(display);
        const int x = static_cast<int>(frameRect.origin.x), y = static_cast<int>(frameRect.origin.y);
        if (superview != 0)
        {
            XReparentWindow(display, own, superview, x, y);
            XMapWindow(display, own);
        }
        else
        {
            XUnmapWindow(display, own);
            XReparentWindow(display, own, DefaultRootWindow(display), x, y);
        }
        // A host window that is gone leaves the view outside any window.
        if (trap.sync() && superview != 0) superview = 0;
    }
    parent = superview;
    viewDidMoveToSuperview();
}

void NSView::display()
{
    if (connection != nullptr) XFlush(connection->display);
}
} // namespace AUPlatform
