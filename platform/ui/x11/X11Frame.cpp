#include "platform/ui/x11/X11Frame.h"

#include "graphics/bitmap/IOSBitmap.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/editor/TimerService.h"
#include "gui/frame/CFrame.h"
#include "platform/ui/common/DesktopFileChooser.h"
#include "platform/ui/x11/X11ErrorTrap.h"
#include "platform/ui/x11/X11Keys.h"
#include "platform/ui/x11/X11OptionMenu.h"
#include "platform/ui/x11/X11TextField.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace PlatformUI
{

using Pavo::CRect;

namespace
{

constexpr int kColourDepth = 24;
// The offscreen bitmap's memory order blue, green, red, alpha is a little-endian 0xAARRGGBB.
constexpr unsigned long kRedMask = 0xff0000, kGreenMask = 0x00ff00, kBlueMask = 0x0000ff;
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                            StructureNotifyMask;
// XEmbed: protocol version 0, the window wants to be mapped.
constexpr unsigned long kXEmbedVersion = 0, kXEmbedMapped = 1;
// X pointer buttons beyond the three main ones.
constexpr unsigned kWheelUp = 4, kWheelDown = 5, kWheelLeft = 6, kWheelRight = 7, kBack = 8, kForward = 9;

bool gSharedMemoryAllowed = true;

Pavo::IFrame* makeX11Frame(Pavo::CFrame* frame, const CRect& size, void* parentView)
{
    return new X11Frame(frame, size, reinterpret_cast<unsigned long>(parentView));
}

long buttonBits(unsigned button)
{
    switch (button)
    {
    case Button1: return Pavo::kMouseLeft;
    case Button2: return Pavo::kMouseMiddle;
    case Button3: return Pavo::kMouseRight;
    case kBack: return Pavo::kMouseButton4;
    case kForward: return Pavo::kMouseButton5;
    default: return 0;
    }
}

// The one button a drag reports, as a dragged button handler would.
long heldButton(unsigned int state)
{
    if (state & Button1Mask) return Pavo::kMouseLeft;
    if (state & Button3Mask) return Pavo::kMouseRight;
    if (state & Button2Mask) return Pavo::kMouseMiddle;
    return 0;
}

unsigned int cursorShape(Pavo::CCursorType type)
{
    switch (type)
    {
    case Pavo::kCursorHSize: return XC_sb_h_double_arrow;
    case Pavo::kCursorVSize: return XC_sb_v_double_arrow;
    case Pavo::kCursorCrosshair: return XC_crosshair;
    case Pavo::kCursorNotAllowed: return XC_X_cursor;
    case Pavo::kCursorHand: return XC_hand2;
    default: return XC_left_ptr;
    }
}

} // namespace

void X11Frame::install()
{
    Pavo::IFrame::setPlatformFactory(makeX11Frame);
    // The desktop's chooser, with the editor's window pumped while it is open.
    static DesktopFileChooser chooser([](Pavo::CFrame* frame) {
        if (auto* view = frame ? dynamic_cast<X11Frame*>(frame->getOSFrame()) : nullptr) view->pump();
    });
    Pavo::setFileChooser(&chooser);
}

void X11Frame::allowSharedMemory(bool allowed)
{
    gSharedMemoryAllowed = allowed;
}

X11Frame::X11Frame(Pavo::CFrame* f, const CRect& size, unsigned long parentWindow)
    : PlatformFrame(f, size), parent(parentWindow), rect(size)
{
    // The editor's own rectangle wins when it has one, as the host sized its window for it.
    if (frame && frame->getEditor())
    {
        CRect* editorRect = nullptr;
        if (frame->getEditor()->getRect(&editorRect) && editorRect && editorRect->width() > 0) rect = *editorRect;
    }
    viewRect = rect;
    if (!parent)
    {
        lost = true;
        return;
    }
    display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fprintf(stderr, "Zuvo Holm: cannot open the X display for the editor\n");
        lost = true;
        return;
    }
    XSetIOErrorExitHandler(display, connectionLost, this);
    X11ErrorTrap trap(display);

    XWindowAttributes parentAttributes{};
    if (!XGetWindowAttributes(display, parent, &parentAttributes) || trap.sync())
    {
        markLost();
        return;
    }
    XVisualInfo info{};
    if (!XMatchVisualInfo(display, XScreenNumberOfScreen(parentAttributes.screen), kColourDepth, TrueColor, &info) ||
        info.red_mask != kRedMask || info.green_mask != kGreenMask || info.blue_mask != kBlueMask)
    {
        std::fprintf(stderr, "Zuvo Holm: the X server offers no 24-bit RGB visual for the editor\n");
        markLost();
        return;
    }
    visual = info.visual;
    colormap = XCreateColormap(display, parentAttributes.root, visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.event_mask = kEventMask;
    const unsigned w = rect.width() >= 1 ? static_cast<unsigned>(rect.width()) : 1;
    const unsigned h = rect.height() >= 1 ? static_cast<unsigned>(rect.height()) : 1;
    window = XCreateWindow(display, parent, static_cast<int>(rect.left), static_cast<int>(rect.top), w, h, 0,
                           kColourDepth, InputOutput, visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask,
                           &attributes);
    const Atom xembed = XInternAtom(display, "_XEMBED_INFO", False);
    const unsigned long embedInfo[2] = {kXEmbedVersion, kXEmbedMapped};
    XChangeProperty(display, window, xembed, xembed, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(embedInfo), 2);
    gc = XCreateGC(display, window, 0, nullptr);
    dragTarget = std::make_unique<X11DragTarget>(*this);
    XMapWindow(display, window);
    if (trap.sync())
    {
        markLost();
        return;
    }
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shmOffered = gSharedMemoryAllowed && XShmQueryVersion(display, &major, &minor, &pixmaps) == True;

    loop = Pavo::getCurrentRunLoop();
    loop->registerFd(this, ConnectionNumber(display));
}

X11Frame::~X11Frame()
{
    // Menus and fields over the window close (and drop their grabs) before it goes.
    closeClients();
    // Nothing may call into this window once it is gone.
    if (loop) loop->unregisterFd(this);
    loop = nullptr;
    // A drop still waiting is answered while the connection is there.
    dragTarget.reset();
    if (!display || connectionDead) return;
    {
        X11ErrorTrap trap(display);
        releaseImage();
        for (Cursor& c : cursors)
            if (c) XFreeCursor(display, c);
        if (gc) XFreeGC(display, gc);
        if (window) XDestroyWindow(display, window);
        if (colormap) XFreeColormap(display, colormap);
        trap.sync();
    }
    XCloseDisplay(display);
}

void X11Frame::connectionLost(Display*, void* self)
{
    // The server went away and the window with it. Returning, instead of the default exit, leaves
    // what follows to the host; the connection is never used again.
    auto* view = static_cast<X11Frame*>(self);
    view->connectionDead = true;
    view->window = 0;
    view->markLost();
}

void X11Frame::markLost()
{
    lost = true;
    closeClients();
    if (loop) loop->unregisterFd(this);
    loop = nullptr;
}

void* X11Frame::getSystemWindow() const
{
    return reinterpret_cast<void*>(window);
}

bool X11Frame::paint()
{
    // A drop given up here may close the editor inside the call.
    remember();
    // A round trip outside the pump (an XSync after an image, a pointer query) reads events into
    // Xlib's queue, where polling the descriptor never sees them: they are handled here.
    if (display && !connectionDead && !lost && XEventsQueued(display, QueuedAlready) > 0) pump();
    if (dragTarget && !lost) dragTarget->idle(Pavo::Pavo_getTicks());
    const bool painted = PlatformFrame::paint();
    forget();
    return painted;
}

bool X11Frame::setSize(const CRect& r)
{
    rect = CRect(rect.left, rect.top, rect.left + r.width(), rect.top + r.height());
    viewRect = rect;
    if (!display || !window || lost) return false;
    X11ErrorTrap trap(display);
    XResizeWindow(display, window, r.width() >= 1 ? static_cast<unsigned>(r.width()) : 1,
                  r.height() >= 1 ? static_cast<unsigned>(r.height()) : 1);
    XFlush(display);
    return true;
}

bool X11Frame::getSize(CRect& r) const
{
    r = rect;
    return true;
}

bool X11Frame::getCurrentMousePosition(Pavo::CPoint& point) const
{
    if (!display || !window || lost) return false;
    X11ErrorTrap trap(display);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask)) return false;
    point = Pavo::CPoint(x, y);
    if (frame) frame->convertWorldToPlugin(point);
    return true;
}

bool X11Frame::setMouseCursor(Pavo::CCursorType type)
{
    if (!display || !window || lost) return false;
    const int slot = type >= 0 && type < 10 ? type : 0;
    X11ErrorTrap trap(display);
    if (!cursors[slot]) cursors[slot] = XCreateFontCursor(display, cursorShape(type));
    XDefineCursor(display, window, cursors[slot]);
    XFlush(display);
    return true;
}

// Images -------------------------------------------------------------------------------------------------

void X11Frame::releaseImage()
{
    if (!image) return;
    if (shmReady)
    {
        XShmDetach(display, &shm);
        XSync(display, False);
        shmdt(shm.shmaddr);
        XDestroyImage(image);
        shmReady = false;
    }
    else
    {
        // The pixels belong to the frame's bitmap.
        image->data = nullptr;
        XDestroyImage(image);
    }
    image = nullptr;
    imageWidth = imageHeight = 0;
}

bool X11Frame::prepareImage(uint32_t width, uint32_t height)
{
    Pavo::IOSBitmap* bitmap = frame ? frame->getDrawFrameBitmap() : nullptr;
    if (!bitmap || !bitmap->getPixelPtr()) return false;
    if (image && imageWidth == width && imageHeight == height &&
        (shmReady || image->data == reinterpret_cast<char*>(bitmap->getPixelPtr())))
        return true;
    releaseImage();
    if (shmOffered)
    {
        image = XShmCreateImage(display, visual, kColourDepth, ZPixmap, nullptr, &shm, width, height);
        if (image)
        {
            shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
            shm.shmaddr = shm.shmid >= 0 ? static_cast<char*>(shmat(shm.shmid, nullptr, 0)) : reinterpret_cast<char*>(-1);
            bool attached = false;
            if (shm.shmaddr != reinterpret_cast<char*>(-1))
            {
                image->data = shm.shmaddr;
                shm.readOnly = False;
                X11ErrorTrap trap(display);
                attached = XShmAttach(display, &shm) && !trap.sync();
            }
            // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
            if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, nullptr);
            if (attached)
            {
                shmReady = true;
            }
            else
            {
                // A remote server cannot share our memory: plain images from here on.
                if (shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
                image->data = nullptr;
                XDestroyImage(image);
                image = nullptr;
                shmOffered = false;
            }
        }
        else
        {
            shmOffered = false;
        }
    }
    if (!image)
    {
        image = XCreateImage(display, visual, kColourDepth, ZPixmap, 0, reinterpret_cast<char*>(bitmap->getPixelPtr()),
                             width, height, 32, static_cast<int>(bitmap->getBytesPerRow()));
        if (!image) return false;
        image->byte_order = LSBFirst;
    }
    imageWidth = width;
    imageHeight = height;
    return true;
}

void X11Frame::present(const CRect* areas, int count)
{
    if (!display || !window || lost || !frame) return;
    Pavo::IOSBitmap* bitmap = frame->getDrawFrameBitmap();
    if (!bitmap) return;
    X11ErrorTrap trap(display);
    if (!prepareImage(bitmap->getWidth(), bitmap->getHeight())) return;
    const uint8_t* pixels = bitmap->getPixelPtr();
    const size_t stride = bitmap->getBytesPerRow();
    for (int i = 0; i < count; ++i)
    {
        const int x = static_cast<int>(areas[i].left), y = static_cast<int>(areas[i].top);
        const unsigned w = static_cast<unsigned>(areas[i].width()), h = static_cast<unsigned>(areas[i].height());
        if (shmReady)
        {
            for (unsigned row = 0; row < h; ++row)
                std::memcpy(image->data + static_cast<size_t>(y + row) * image->bytes_per_line + static_cast<size_t>(x) * 4,
                            pixels + static_cast<size_t>(y + row) * stride + static_cast<size_t>(x) * 4,
                            static_cast<size_t>(w) * 4);
            XShmPutImage(display, window, gc, image, x, y, x, y, w, h, False);
        }
        else
        {
            XPutImage(display, window, gc, image, x, y, x, y, w, h);
        }
    }
    // The shared segment is written again on the next paint: the server must be done with it first.
    if (shmReady)
        XSync(display, False);
    else
        XFlush(display);
    if (trap.error() == BadWindow || trap.error() == BadDrawable) markLost();
}

void X11Frame::sync()
{
    if (display) XSync(display, False);
}

// Events -------------------------------------------------------------------------------------------------

void X11Frame::pump()
{
    if (!display || connectionDead) return;
    remember();
    {
        X11ErrorTrap trap(display);
        while (!lost && XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (!offerToClients(event)) handle(event);
        }
        showDamage();
    }
    forget();
}

void X11Frame::handle(XEvent& event)
{
    if (event.xany.window != window) return;
    switch (event.type)
    {
    case Expose:
        // The bitmap already holds the picture: exposure only copies it again.
        invalidRect(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                          event.xexpose.y + event.xexpose.height));
        break;
    case ButtonPress:
    {
        const Pavo::CPoint where(event.xbutton.x, event.xbutton.y);
        const long modifiers = x11MouseModifiers(event.xbutton.state);
        switch (event.xbutton.button)
        {
        case kWheelUp: deliverWheel(where, 0.f, 1.f, modifiers); break;
        case kWheelDown: deliverWheel(where, 0.f, -1.f, modifiers); break;
        case kWheelLeft: deliverWheel(where, 1.f, 0.f, modifiers); break;
        case kWheelRight: deliverWheel(where, -1.f, 0.f, modifiers); break;
        default:
            // Keys follow the click, as a clicked view becomes the first responder.
            XSetInputFocus(display, window, RevertToParent, event.xbutton.time);
            deliverMouseDown(where, buttonBits(event.xbutton.button), modifiers, static_cast<long>(event.xbutton.time));
        }
        break;
    }
    case ButtonRelease:
        if (event.xbutton.button >= kWheelUp && event.xbutton.button <= kWheelRight) break;
        deliverMouseUp(Pavo::CPoint(event.xbutton.x, event.xbutton.y), buttonBits(event.xbutton.button),
                       x11MouseModifiers(event.xbutton.state));
        break;
    case MotionNotify:
    {
        // Only the latest position of a burst of moves matters.
        while (XCheckTypedWindowEvent(display, window, MotionNotify, &event)) {}
        deliverMouseMoved(Pavo::CPoint(event.xmotion.x, event.xmotion.y), heldButton(event.xmotion.state),
                          x11MouseModifiers(event.xmotion.state));
        break;
    }
    case LeaveNotify:
        deliverMouseExited(Pavo::CPoint(event.xcrossing.x, event.xcrossing.y), x11MouseModifiers(event.xcrossing.state));
        break;
    case ClientMessage:
    case SelectionNotify:
        if (dragTarget) dragTarget->handle(event);
        break;
    case KeyPress: handleKey(event.xkey, true); break;
    case KeyRelease: handleKey(event.xkey, false); break;
    case DestroyNotify:
        // The host destroyed its window and ours with it: a close.
        window = 0;
        markLost();
        break;
    default: break;
    }
}

void X11Frame::handleKey(XKeyEvent& event, bool press)
{
    // The character as Shift makes it; Control and the others do not turn it into a control code.
    XKeyEvent plain = event;
    plain.state &= ShiftMask | LockMask | Mod2Mask;
    char text[8];
    KeySym keysym = 0;
    XLookupString(&plain, text, sizeof(text), &keysym, nullptr);
    // Modifier keys alone are no key presses of the editor (they only change the state).
    const bool modifierOnly = IsModifierKey(keysym);
    const KeySym second = XLookupKeysym(&event, 1);
    const Pavo::PavoKeyCode key = translateX11Key(keysym, second, event.state);
    const bool used = !modifierOnly && (press ? deliverKeyDown(key) : deliverKeyUp(key));
    if (used || lost || !window) return;
    // Keys the editor does not use belong to the host (transport, shortcuts).
    XEvent forward{};
    forward.xkey = event;
    forward.xkey.window = parent;
    forward.xkey.subwindow = None;
    XSendEvent(display, parent, True, press ? KeyPressMask : KeyReleaseMask, &forward);
    XFlush(display);
}

// Menus and text fields -----------------------------------------------------------------------------------

Pavo::IPlatformOptionMenu* X11Frame::createOptionMenu(Pavo::CFrame* f)
{
    if (!display || !window || lost) return nullptr;
    return new X11OptionMenu(f, this);
}

Pavo::IPlatformTextEdit* X11Frame::createPlatformTextEdit(Pavo::CFrame*, Pavo::IPlatformTextEditCallback* callback,
                                                          Pavo::CView*)
{
    if (!display || !window || lost || !callback) return nullptr;
    return new X11TextField(this, callback);
}

void X11Frame::addEventClient(IX11EventClient* client)
{
    if (client && std::find(clients.begin(), clients.end(), client) == clients.end()) clients.push_back(client);
}

void X11Frame::removeEventClient(IX11EventClient* client)
{
    clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
}

bool X11Frame::offerToClients(XEvent& event)
{
    // A client may remove itself while it handles the event.
    const std::vector<IX11EventClient*> current = clients;
    for (IX11EventClient* client : current)
        if (std::find(clients.begin(), clients.end(), client) != clients.end() && client->handleX11Event(event))
            return true;
    return false;
}

void X11Frame::closeClients()
{
    std::vector<IX11EventClient*> closing;
    closing.swap(clients);
    for (IX11EventClient* client : closing) client->frameClosing();
}

} // namespace PlatformUI
