#pragma once
// Drops from other programs on the editor window, through the freedesktop XDND protocol (version 5):
// the window advertises XdndAware; a source's enter, position, leave and drop messages become the
// frame's drag calls with a DragItemContainer. The data is asked for through XdndSelection on the
// first position, without waiting: the view tree sees the drag once it has arrived, a drop waits for
// it, and a conversion that never arrives is given up on the editor's idle. A URI list wins over a
// text, as file managers offer their file lists as text too.
// Thread contract: main (GUI) thread only, called from the frame's event pump and idle.

#include "graphics/base/CPoint.h"
#include "platform/ui/common/DragItemContainer.h"

#include <X11/Xlib.h>

namespace PlatformUI
{

class X11Frame;

class X11DragTarget
{
public:
    // Protocol version we speak, and how long a conversion may take before the drag is refused.
    static constexpr long kVersion = 5;
    static constexpr long kConversionTimeoutMs = 1500;

    explicit X11DragTarget(X11Frame& view);
    ~X11DragTarget();
    X11DragTarget(const X11DragTarget&) = delete;
    X11DragTarget& operator=(const X11DragTarget&) = delete;

    // True when the event was part of a drag (a client message or the data of one).
    bool handle(const XEvent& event);
    // The editor's idle: a conversion overdue is given up.
    void idle(long nowMs);

private:
    enum class Data
    {
        NotAsked,
        Pending,
        Ready,
        Failed
    };

    void enter(const XClientMessageEvent& message);
    void position(const XClientMessageEvent& message);
    void leave();
    void drop(const XClientMessageEvent& message);
    void received(const XSelectionEvent& event);
    void request(Time time);
    bool enterView();
    void finishDrop();
    void sendStatus(bool accept);
    void sendFinished(bool accepted);
    void sendToSource(Atom type, long l1, long l2, long l3, long l4);
    void reset();

    X11Frame& view;
    Display* display;
    Window window;
    Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished, xdndSelection,
        xdndTypeList, xdndActionCopy, uriList, utf8String, textUtf8, textPlain, incr, property;

    Window source = 0;
    long sourceVersion = 0;
    Atom chosenType = 0;
    DragItemContainer::Kind kind = DragItemContainer::Kind::Empty;
    Data data = Data::NotAsked;
    long requestedAt = 0;
    bool dropPending = false;
    bool entered = false;
    Pavo::CPoint last;
    DragItemContainer* container = nullptr;
};

} // namespace PlatformUI
