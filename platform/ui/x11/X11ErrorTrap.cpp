/*
 * Nested traps form a chain for each thread, and the shared handler walks it from the innermost
 * outwards to the first trap of the failing connection, which keeps the error code.
 */
#include "platform/ui/x11/X11ErrorTrap.h"

namespace PlatformUI
{

namespace
{
thread_local X11ErrorTrap* gInnermost = nullptr;
thread_local XErrorHandler gOutsideHandler = nullptr;
} // namespace

X11ErrorTrap::X11ErrorTrap(Display* d) : display(d), previous(nullptr), outer(gInnermost)
{
    previous = XSetErrorHandler(handler);
    // An inner trap finds our own handler as the previous one; passing errors on to that would
    // recurse without end.
    if (!outer) gOutsideHandler = previous;
    gInnermost = this;
}

X11ErrorTrap::~X11ErrorTrap()
{
    gInnermost = outer;
    XSetErrorHandler(previous);
}

bool X11ErrorTrap::sync()
{
    // Errors arrive asynchronously, so this round trip collects those of earlier requests while
    // the trap is still in place.
    if (display) XSync(display, False);
    return code != 0;
}

int X11ErrorTrap::handler(Display* d, XErrorEvent* event)
{
    for (X11ErrorTrap* trap = gInnermost; trap; trap = trap->outer)
        if (trap->display == d)
        {
            if (trap->code == 0) trap->code = event->error_code;
            return 0;
        }
    return gOutsideHandler ? gOutsideHandler(d, event) : 0;
}

} // namespace PlatformUI
