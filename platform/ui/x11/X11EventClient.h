#pragma once
// What an X11 frame's menus and text fields see of it: every event of the frame's connection is
// offered to them before the frame takes it, and they are told first when the frame's window goes
// away, so they close (and release their grabs) before anything under them is destroyed.
// Thread contract: main (GUI) thread only.

#include <X11/Xlib.h>

namespace PlatformUI
{

class IX11EventClient
{
public:
    // True when the event was the client's (the frame then does not see it).
    virtual bool handleX11Event(XEvent& event) = 0;
    // The frame's window is lost or the frame is being destroyed: close now, never call back.
    virtual void frameClosing() = 0;

protected:
    ~IX11EventClient() = default;
};

} // namespace PlatformUI
