/*
 * Receives drags from other X11 clients and turns them into drag calls on the view. An enter
 * message picks the data type, the first position or an early drop requests the data, and the
 * answer arrives later as a SelectionNotify event. The data state links these steps: Pending is
 * left through received() or, on timeout, through idle(), and a drop that came meanwhile is
 * finished from there. The source is told of the outcome before reset() clears the state for the
 * next drag.
 */
#include "platform/ui/x11/X11DragTarget.h"

#include "gui/editor/TimerService.h"
#include "platform/ui/common/DroppedData.h"
#include "platform/ui/x11/X11ErrorTrap.h"
#include "platform/ui/x11/X11Frame.h"

#include <X11/Xatom.h>

#include <string>
#include <vector>

namespace PlatformUI
{

namespace
{
// The oldest protocol version whose messages carry what we read.
constexpr long kOldestVersion = 3;
// The enter message packs two things in l[1]: the version in the top byte and, in bit 0, whether
// the type list is in a property. 0x05000001 means version 5 with a list.
constexpr int kVersionShift = 24;
constexpr long kMoreThanThreeTypes = 1;
constexpr long kStatusAccept = 1, kStatusWantPositions = 2;
constexpr long kFinishedAccepted = 1;
// A type list longer than this is no honest offer; the first ones are read.
constexpr long kMaxOfferedTypes = 64;
// Root coordinates share one value, x in the high 16 bits and y in the low: 6553650 is 100 * 65536
// + 50, so x is 100 and y is 50.
constexpr int kCoordinateShift = 16;
constexpr long kCoordinateMask = 0xffff;
} // namespace

X11DragTarget::X11DragTarget(X11Frame& v) : view(v), display(v.getDisplay()), window(v.getWindow())
{
    // Names and slots are matched by position. The assertion compares just their lengths, so a new
    // atom must go to the same place in both lists. One XInternAtoms call saves a round trip for
    // each name.
    const char* names[] = {"XdndAware",     "XdndEnter",     "XdndPosition", "XdndStatus",
                           "XdndLeave",     "XdndDrop",      "XdndFinished", "XdndSelection",
                           "XdndTypeList",  "XdndActionCopy", "text/uri-list", "UTF8_STRING",
                           "text/plain;charset=utf-8", "text/plain", "INCR", "ZH_XDND_DATA"};
    Atom* slots[] = {&xdndAware,    &xdndEnter,      &xdndPosition, &xdndStatus, &xdndLeave,  &xdndDrop,
                     &xdndFinished, &xdndSelection,  &xdndTypeList, &xdndActionCopy, &uriList, &utf8String,
                     &textUtf8,     &textPlain,      &incr,         &property};
    static_assert(sizeof(names) / sizeof(names[0]) == sizeof(slots) / sizeof(slots[0]));
    Atom atoms[sizeof(names) / sizeof(names[0])] = {};
    XInternAtoms(display, const_cast<char**>(names), static_cast<int>(sizeof(names) / sizeof(names[0])), False, atoms);
    for (size_t i = 0; i < sizeof(slots) / sizeof(slots[0]); ++i) *slots[i] = atoms[i];
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the version
    // must not be passed as a 32-bit integer.
    const unsigned long version = kVersion;
    XChangeProperty(display, window, xdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

X11DragTarget::~X11DragTarget()
{
    // The window goes with a drop still waiting: the source learns it failed.
    if (dropPending && !view.isConnectionDead()) sendFinished(false);
    // The frame is going: the view tree is not called any more.
    entered = false;
    reset();
}

bool X11DragTarget::handle(const XEvent& event)
{
    if (event.type == SelectionNotify)
    {
        // Answers for another selection, such as a clipboard paste, are left to whoever asked for
        // them.
        if (event.xselection.requestor != window || event.xselection.selection != xdndSelection) return false;
        received(event.xselection);
        return true;
    }
    if (event.type != ClientMessage || event.xclient.format != 32) return false;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == xdndEnter)
    {
        enter(message);
        return true;
    }
    // Messages of a drag that was not taken up are still consumed below, without an answer, as
    // they concern nobody else in the frame.
    const bool known = message.message_type == xdndPosition || message.message_type == xdndLeave ||
                       message.message_type == xdndDrop;
    if (!known) return false;
    // Only the source of the drag in progress may move, leave or drop it.
    if (!source || static_cast<Window>(message.data.l[0]) != source) return true;
    if (message.message_type == xdndPosition)
        position(message);
    else if (message.message_type == xdndLeave)
        leave();
    else
        drop(message);
    return true;
}

void X11DragTarget::enter(const XClientMessageEvent& message)
{
    const auto from = static_cast<Window>(message.data.l[0]);
    const long version = (message.data.l[1] >> kVersionShift) & 0xff;
    // An enter without a source window or with too old a version is ignored before anything
    // changes, so a drag in progress goes on.
    if (!from || version < kOldestVersion) return;
    // A new enter ends a drag whose source never left.
    if (source) leave();
    source = from;
    // The lower of both versions counts: a source offering 4 gives 4, one offering 7 gives 5.
    sourceVersion = version < kVersion ? version : kVersion;

    std::vector<Atom> offered;
    if (message.data.l[1] & kMoreThanThreeTypes)
    {
        // The list is read from a window of another program, which may vanish at any moment.
        X11ErrorTrap trap(display);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* bytes = nullptr;
        if (XGetWindowProperty(display, source, xdndTypeList, 0, kMaxOfferedTypes, False, XA_ATOM, &type, &format,
                               &count, &remaining, &bytes) == Success &&
            bytes && type == XA_ATOM && format == 32)
        {
            // Format 32 properties come back as an array of long, not of 32-bit integers.
            const auto* list = reinterpret_cast<const unsigned long*>(bytes);
            offered.assign(list, list + count);
        }
        if (bytes) XFree(bytes);
    }
    else
    {
        // Up to three types travel in the message itself; a zero marks an unused place.
        for (int i = 2; i <= 4; ++i)
            if (message.data.l[i]) offered.push_back(static_cast<Atom>(message.data.l[i]));
    }
    auto offers = [&](Atom wanted) {
        for (Atom a : offered)
            if (a == wanted) return true;
        return false;
    };
    if (offers(uriList))
    {
        chosenType = uriList;
        kind = DragItemContainer::Kind::Files;
        return;
    }
    // The encodings are tried in order of preference, with plain text of no stated charset last.
    // If nothing matches, kind stays Empty: no data is requested and each position is answered
    // with a refusal.
    for (Atom text : {utf8String, textUtf8, textPlain})
        if (offers(text))
        {
            chosenType = text;
            kind = DragItemContainer::Kind::Text;
            return;
        }
}

void X11DragTarget::position(const XClientMessageEvent& message)
{
    const int rootX = static_cast<int>((message.data.l[2] >> kCoordinateShift) & kCoordinateMask);
    const int rootY = static_cast<int>(message.data.l[2] & kCoordinateMask);
    int x = 0, y = 0;
    Window child = 0;
    bool inside = false;
    {
        X11ErrorTrap trap(display);
        XWindowAttributes attributes{};
        // Position and size are asked afresh each time, as the window may have moved between
        // messages. If either call fails, inside stays false and the position is refused.
        if (XGetWindowAttributes(display, window, &attributes) &&
            XTranslateCoordinates(display, attributes.root, window, rootX, rootY, &x, &y, &child))
            inside = x >= 0 && y >= 0 && x < attributes.width && y < attributes.height;
    }
    last = Pavo::CPoint(x, y);
    // This happens once per drag, since request() leaves NotAsked. The source's own timestamp goes
    // along, so that the selection owner can tell which ownership is meant.
    if (data == Data::NotAsked && kind != DragItemContainer::Kind::Empty)
        request(static_cast<Time>(message.data.l[3]));
    if (data == Data::Ready)
    {
        // A view that refused is asked again on each later position. The enter call carries the
        // point itself, so no move follows it here.
        if (!entered)
            entered = enterView();
        else
            view.deliverDragMove(last);
    }
    // While the data is on its way the drag is accepted provisionally, or the source would not let
    // the user drop yet. Once it is there, the view's own answer decides; a failed conversion
    // refuses.
    const bool usable = data == Data::Pending || (data == Data::Ready && entered);
    sendStatus(inside && usable);
}

void X11DragTarget::leave()
{
    if (entered) view.deliverDragLeave(last);
    reset();
}

void X11DragTarget::drop(const XClientMessageEvent& message)
{
    // Set before the state is looked at: received() and idle() check it to know that a drop is
    // waiting for them.
    dropPending = true;
    // A drop may come without any position before it, so the data is requested here too; in this
    // message the timestamp is in l[2].
    if (data == Data::NotAsked && kind != DragItemContainer::Kind::Empty)
        request(static_cast<Time>(message.data.l[2]));
    if (data == Data::Pending) return;
    finishDrop();
}

void X11DragTarget::finishDrop()
{
    bool result = false;
    if (data == Data::Ready)
    {
        // Data that arrived after the button was released has not been shown to the view yet, and
        // a drop must follow an enter.
        if (!entered) entered = enterView();
        if (entered)
        {
            // Cleared first, so that reset() does not send a leave after the drop.
            entered = false;
            result = view.deliverDrop(last);
        }
    }
    else if (entered)
    {
        entered = false;
        view.deliverDragLeave(last);
    }
    // The answer has to go out before reset(), which clears the source it is addressed to.
    sendFinished(result);
    reset();
}

void X11DragTarget::request(Time time)
{
    X11ErrorTrap trap(display);
    // Removes leftovers of an earlier transfer, so that what is read later comes from this
    // request.
    XDeleteProperty(display, window, property);
    XConvertSelection(display, xdndSelection, chosenType, property, window, time);
    // Nothing here waits for a reply, so without the flush the request could sit in Xlib's output
    // buffer.
    XFlush(display);
    data = Data::Pending;
    requestedAt = Pavo::Pavo_getTicks();
}

void X11DragTarget::received(const XSelectionEvent& event)
{
    // An answer that comes late, or to a question we did not ask, is dropped with its data.
    const bool ours = data == Data::Pending && event.target == chosenType;
    // A property of None means the source could not convert the data.
    if (event.property == 0)
    {
        if (ours) data = Data::Failed;
    }
    else
    {
        X11ErrorTrap trap(display);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* bytes = nullptr;
        // The length counts 32-bit units, hence the division by 4. With deletion requested, the
        // server removes the property only if it was read to the end, so a cut transfer is deleted
        // separately.
        const bool read = XGetWindowProperty(display, window, event.property, 0,
                                             static_cast<long>(kMaxDropBytes / 4), True, AnyPropertyType, &type,
                                             &format, &count, &remaining, &bytes) == Success;
        // Only a whole transfer in one piece is taken: a cut list could name a different file.
        if (remaining > 0) XDeleteProperty(display, window, event.property);
        if (ours)
        {
            // Failure is assumed until usable items exist, so an incremental transfer, a wrong
            // format, a cut read or an empty result all end in a refusal.
            data = Data::Failed;
            if (read && bytes && format == 8 && type != incr && remaining == 0)
            {
                const char* text = reinterpret_cast<const char*>(bytes);
                std::vector<std::string> items;
                if (kind == DragItemContainer::Kind::Files)
                {
                    items = fileNamesFromUriList(text, count, localHostName());
                }
                else
                {
                    std::string cleaned = textFromDrop(text, count);
                    if (!cleaned.empty()) items.push_back(std::move(cleaned));
                }
                if (!items.empty())
                {
                    container = new DragItemContainer(kind, std::move(items));
                    data = Data::Ready;
                }
            }
        }
        if (bytes) XFree(bytes);
    }
    if (!ours) return;
    // A waiting drop is finished on success and failure alike, as the source needs its answer.
    // Otherwise the view learns of the drag at once, at the last known point, without waiting for
    // the next position.
    if (dropPending)
        finishDrop();
    else if (data == Data::Ready)
        entered = enterView();
}

bool X11DragTarget::enterView()
{
    return container && view.deliverDragEnter(container, last);
}

void X11DragTarget::idle(long nowMs)
{
    // nowMs must come from the same clock as requestedAt. A request made at 10000 still waits at
    // 11499 and is given up at 11500; an answer after that is no longer ours.
    if (data != Data::Pending || nowMs - requestedAt < kConversionTimeoutMs) return;
    // The source never answered: the drag is refused from here on, and a waiting drop fails.
    data = Data::Failed;
    if (dropPending) finishDrop();
}

void X11DragTarget::sendStatus(bool accept)
{
    // Accepting sends 1 | 2 = 3, refusing sends 2. The two zeros are an empty rectangle, so the
    // source keeps reporting every move.
    sendToSource(xdndStatus, (accept ? kStatusAccept : 0) | kStatusWantPositions, 0, 0,
                 accept ? static_cast<long>(xdndActionCopy) : 0);
}

void X11DragTarget::sendFinished(bool accepted)
{
    sendToSource(xdndFinished, accepted ? kFinishedAccepted : 0, accepted ? static_cast<long>(xdndActionCopy) : 0, 0,
                 0);
}

void X11DragTarget::sendToSource(Atom type, long l1, long l2, long l3, long l4)
{
    if (!source || view.isConnectionDead()) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    // The event is addressed to the source's window, so ours goes in l[0] to tell the source who
    // is answering.
    event.xclient.data.l[0] = static_cast<long>(window);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // The source may have gone; the trap keeps its BadWindow from us.
    X11ErrorTrap trap(display);
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, source, False, NoEventMask, &event);
    XFlush(display);
}

void X11DragTarget::reset()
{
    if (entered) view.deliverDragLeave(last);
    entered = false;
    source = 0;
    sourceVersion = 0;
    chosenType = 0;
    kind = DragItemContainer::Kind::Empty;
    // Until a new request is made, a late answer is no longer ours: received() takes it off the
    // window and does not use it.
    data = Data::NotAsked;
    dropPending = false;
    // Gives up the reference that received() obtained with new.
    if (container) container->forget();
    container = nullptr;
}

} // namespace PlatformUI
