#pragma once
// Catches the X errors of our own Display connection around a block of our Xlib calls, so that a
// host window that vanished (BadWindow, BadMatch) never reaches Xlib's default handler, which ends
// the process. Errors of other connections go on to the handler that was installed before.
// Thread contract: the host's GUI thread; traps nest.

#include <X11/Xlib.h>

namespace PlatformUI
{

class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Makes the server report what it has so far; true when an error of ours arrived.
    bool sync();
    // The first error code caught (0: none).
    int error() const { return code; }

private:
    static int handler(Display* display, XErrorEvent* event);

    Display* display;
    XErrorHandler previous;
    X11ErrorTrap* outer;
    int code = 0;
};

} // namespace PlatformUI
