#include "platform/ui/x11/X11TextField.h"

#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "platform/ui/x11/X11ErrorTrap.h"
#include "platform/ui/x11/X11Frame.h"
#include "platform/ui/x11/X11PopupWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace PlatformUI
{

using Pavo::CRect;

namespace
{
constexpr long kFieldEvents = ExposureMask | KeyPressMask | FocusChangeMask | ButtonPressMask;
// A paste is read up to this many 32-bit units: far more than the field holds.
constexpr long kPasteLongs = 1024;
constexpr int kLookupBytes = 64;
constexpr double kTextInset = 2.0;
const Pavo::CColor kSelectionColour(62, 104, 168, 255);
constexpr unsigned kMiddleButton = 2;

// Latin-1 bytes (what XLookupString gives without an input method) as UTF-8.
std::string latin1ToUtf8(const char* bytes, int length)
{
    std::string out;
    for (int i = 0; i < length; ++i)
    {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}
} // namespace

X11TextField::X11TextField(X11Frame* v, Pavo::IPlatformTextEditCallback* c)
    : view(v), callback(c), edit(c ? c->textEditGetText() : nullptr)
{
    if (view) view->remember();
    open();
}

X11TextField::~X11TextField()
{
    close();
    if (view) view->forget();
}

Window X11TextField::getWindow() const
{
    return window ? window->id() : 0;
}

void X11TextField::open()
{
    if (!view || !callback || view->isWindowLost() || !view->getDisplay() || !view->getWindow()) return;
    display = view->getDisplay();
    box = callback->textEditGetSize();
    callback->convertPluginToWorld(box);
    X11ErrorTrap trap(display);
    window = std::make_unique<X11PopupWindow>(display, view->getVisual(), view->getColormap(),
                                              Pavo::TextFieldModel::windowRect(box), kFieldEvents, view->getWindow());
    if (!window->valid())
    {
        window.reset();
        return;
    }
    pasteProperty = XInternAtom(display, "ZUVO_HOLM_PASTE", False);
    utf8String = XInternAtom(display, "UTF8_STRING", False);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    // An input method where the desktop has one; plain keysyms otherwise.
    inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    if (inputMethod)
    {
        inputContext = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                                 window->id(), XNFocusWindow, window->id(), nullptr);
        if (inputContext) XSetICFocus(inputContext);
    }
    view->addEventClient(this);
    XSync(display, False);
    XSetInputFocus(display, window->id(), RevertToParent, CurrentTime);
    draw();
    trap.sync();
}

void X11TextField::close()
{
    if (view) view->removeEventClient(this);
    if (!display) return;
    X11ErrorTrap trap(display);
    if (inputContext) XDestroyIC(inputContext);
    if (inputMethod) XCloseIM(inputMethod);
    inputContext = nullptr;
    inputMethod = nullptr;
    if (window)
    {
        // The keys go back to the editor's window, as they came from there.
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == window->id() && view && view->getWindow())
            XSetInputFocus(display, view->getWindow(), RevertToParent, CurrentTime);
    }
    window.reset();
    trap.sync();
    display = nullptr;
}

void X11TextField::frameClosing()
{
    if (view && view->isConnectionDead())
    {
        if (window) window->abandon();
        inputContext = nullptr;
        inputMethod = nullptr;
        window.reset();
        display = nullptr;
    }
    close();
    callback = nullptr;
}

const char* X11TextField::getText()
{
    std::memcpy(returned, edit.text().c_str(), edit.text().size() + 1);
    return returned;
}

void X11TextField::updateSize()
{
    if (!window || !callback) return;
    // A new place needs a new window of that size: the text and caret stay.
    close();
    open();
}

void X11TextField::draw()
{
    if (!window || !callback) return;
    Pavo::CDrawContext* c = window->drawContext();
    const CRect windowRect = Pavo::TextFieldModel::windowRect(box);
    const CRect field = Pavo::TextFieldModel::fieldRect(box);
    // The field in the window's coordinates: 2 pixels of it lie outside on every side.
    const CRect local(field.left - windowRect.left, field.top - windowRect.top, field.right - windowRect.left,
                      field.bottom - windowRect.top);
    Pavo::CColor back = callback->textEditGetBackColor();
    back.alpha = 255;
    c->setFillColor(back);
    c->drawRect(CRect(0, 0, windowRect.width(), windowRect.height()), Pavo::kDrawFilled);
    c->setFont(Pavo::kNormalFont, callback->textEditGetEditFontSize() + 1);

    const std::string& text = edit.text();
    const double width = c->getStringWidth(text.c_str());
    const CRect inner(local.left + kTextInset + 2, local.top, local.right - kTextInset - 2, local.bottom);
    const double room = inner.width();
    double x = inner.left;
    switch (callback->textEditGetHoriTxtAlign())
    {
    case Pavo::kCenterText: x = inner.left + (room - width) / 2; break;
    case Pavo::kRightText: x = inner.right - width; break;
    default: break;
    }
    auto widthTo = [&](size_t bytes) { return c->getStringWidth(text.substr(0, bytes).c_str()); };
    // Scrolled so that the caret stays in view when the text is wider than the field.
    if (width > room)
    {
        const double caretX = widthTo(edit.caret());
        if (caretX - scroll > room) scroll = caretX - room;
        if (caretX - scroll < 0) scroll = caretX;
        x = inner.left - scroll;
    }
    else
    {
        scroll = 0;
    }
    if (edit.hasSelection())
    {
        c->setFillColor(kSelectionColour);
        c->drawRect(CRect(x + widthTo(edit.selectionStart()), inner.top + 2, x + widthTo(edit.selectionEnd()),
                          inner.bottom - 2),
                    Pavo::kDrawFilled);
    }
    const Pavo::CColor ink = callback->textEditGetFontColor();
    c->setFontColor(ink);
    c->drawString(text.c_str(), CRect(x, inner.top, x + width + 1, inner.bottom), true, Pavo::kLeftText);
    const double caretX = std::floor(x + widthTo(edit.caret())) + 0.5;
    c->setFrameColor(ink);
    c->setLineWidth(1);
    c->line(caretX, inner.top + 3, caretX, inner.bottom - 3);
    window->present();
}

void X11TextField::finish(bool commit)
{
    // The box deletes this field inside the call: nothing of it may be touched afterwards.
    Pavo::IPlatformTextEditCallback* c = callback;
    if (c) c->textEditLooseFocus(commit);
}

void X11TextField::requestPaste(Atom selection, Time time)
{
    pendingSelection = selection;
    triedPlainString = false;
    XConvertSelection(display, selection, utf8String, pasteProperty, window->id(), time);
    XFlush(display);
}

void X11TextField::receivePaste(const XSelectionEvent& event)
{
    if (event.property == 0)
    {
        // The owner has no UTF-8 form: ask once for the plain (Latin-1) string.
        if (!triedPlainString && pendingSelection)
        {
            triedPlainString = true;
            XConvertSelection(display, pendingSelection, XA_STRING, pasteProperty, window->id(), event.time);
            XFlush(display);
        }
        return;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    X11ErrorTrap trap(display);
    if (XGetWindowProperty(display, window->id(), pasteProperty, 0, kPasteLongs, True, AnyPropertyType, &type, &format,
                           &count, &remaining, &data) != Success)
        return;
    // Only text is taken, in 8-bit units; an incremental transfer is far longer than a field holds.
    if (data && format == 8 && (type == utf8String || type == XA_STRING))
    {
        const char* bytes = reinterpret_cast<const char*>(data);
        if (type == XA_STRING)
        {
            const std::string converted = latin1ToUtf8(bytes, static_cast<int>(count));
            edit.insert(converted.data(), converted.size());
        }
        else
        {
            edit.insert(bytes, count);
        }
        draw();
    }
    if (data) XFree(data);
    pendingSelection = 0;
}

bool X11TextField::key(XKeyEvent& event)
{
    char bytes[kLookupBytes];
    KeySym sym = 0;
    std::string typed;
    if (inputContext)
    {
        Status status = 0;
        const int n = Xutf8LookupString(inputContext, &event, bytes, sizeof(bytes), &sym, &status);
        if (status == XLookupChars || status == XLookupBoth) typed.assign(bytes, static_cast<size_t>(n));
        if (status == XLookupChars) sym = XLookupKeysym(&event, 0);
        if (status == XLookupNone || status == XBufferOverflow) sym = 0;
    }
    else
    {
        const int n = XLookupString(&event, bytes, sizeof(bytes), &sym, nullptr);
        typed = latin1ToUtf8(bytes, n);
    }
    const bool shift = event.state & ShiftMask;
    const bool control = event.state & ControlMask;
    switch (sym)
    {
    case XK_Return:
    case XK_KP_Enter: finish(true); return true;
    case XK_Escape: finish(false); return true;
    case XK_BackSpace: edit.backspace(); break;
    case XK_Delete:
    case XK_KP_Delete: edit.deleteForward(); break;
    case XK_Left:
    case XK_KP_Left: edit.moveLeft(shift); break;
    case XK_Right:
    case XK_KP_Right: edit.moveRight(shift); break;
    case XK_Home:
    case XK_KP_Home: edit.moveHome(shift); break;
    case XK_End:
    case XK_KP_End: edit.moveEnd(shift); break;
    case XK_Insert:
        if (shift) requestPaste(XA_PRIMARY, event.time);
        break;
    default:
        if (control)
        {
            const KeySym plain = XLookupKeysym(&event, 0);
            if (plain == XK_v) requestPaste(clipboard, event.time);
            if (plain == XK_a) edit.selectAll();
        }
        else if (!typed.empty())
        {
            // Cleaned and bounded by the model: control bytes from the lookup never enter the text.
            edit.insert(typed.data(), typed.size());
        }
        break;
    }
    draw();
    return false;
}

bool X11TextField::handleX11Event(XEvent& event)
{
    if (!window) return false;
    // Typing tools and layout switches remap keys on the fly; the lookup must see the new map.
    if (event.type == MappingNotify)
    {
        XRefreshKeyboardMapping(&event.xmapping);
        return false;
    }
    if (event.xany.window != window->id()) return false;
    if (inputContext && XFilterEvent(&event, None)) return true;
    switch (event.type)
    {
    case Expose:
        if (event.xexpose.count == 0) window->present();
        break;
    case KeyPress:
        // A closing key may have deleted this field: nothing of it is touched after.
        if (key(event.xkey)) return true;
        break;
    case ButtonPress:
        if (event.xbutton.button == kMiddleButton) requestPaste(XA_PRIMARY, event.xbutton.time);
        break;
    case SelectionNotify: receivePaste(event.xselection); break;
    case FocusOut:
        // The focus went elsewhere (not a grab of a menu, not into our own window): closed, not applied.
        if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
            event.xfocus.detail != NotifyPointer)
            finish(false);
        break;
    default: break;
    }
    return true;
}

} // namespace PlatformUI
