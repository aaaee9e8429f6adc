#pragma once
// The X11 form of the platform text field: our own one-line field in a child window over its box
// (the box grown by 3, the field drawn 2 pixels larger and clipped by it), drawn with our canvas.
// UTF-8 comes through Xutf8LookupString and an input method where one is there (plain keysyms
// otherwise); caret, selection, Backspace, Delete, the arrows, Home, End, and the clipboard and
// primary selection pasted as text. Return commits, Escape cancels, and the focus moving elsewhere
// closes it without applying. It closes quietly when the frame's window goes.
// Thread contract: main (GUI) thread only.

#include "gui/text/IPlatformTextEdit.h"
#include "gui/text/TextFieldModel.h"
#include "platform/ui/x11/X11EventClient.h"

#include <memory>

namespace PlatformUI
{

class X11Frame;
class X11PopupWindow;

class X11TextField : public Pavo::IPlatformTextEdit, private IX11EventClient
{
public:
    X11TextField(X11Frame* view, Pavo::IPlatformTextEditCallback* callback);
    ~X11TextField() override;

    const char* getText() override;
    void updateSize() override;

    // Tests: the field's window (0 once closed) and its editing state.
    Window getWindow() const;
    const Pavo::TextFieldModel& model() const { return edit; }

private:
    bool handleX11Event(XEvent& event) override;
    void frameClosing() override;

    void open();
    void close();
    void draw();
    // Answers true when the field closed (and this object may be gone).
    bool key(XKeyEvent& event);
    void requestPaste(Atom selection, Time time);
    void receivePaste(const XSelectionEvent& event);
    void finish(bool commit);

    X11Frame* view;
    Pavo::IPlatformTextEditCallback* callback;
    Display* display = nullptr;
    std::unique_ptr<X11PopupWindow> window;
    Pavo::CRect box;
    XIM inputMethod = nullptr;
    XIC inputContext = nullptr;
    Atom pasteProperty = 0;
    Atom utf8String = 0;
    Atom clipboard = 0;
    Atom pendingSelection = 0;
    bool triedPlainString = false;
    double scroll = 0;
    Pavo::TextFieldModel edit;
    char returned[Pavo::TextFieldModel::kMaxBytes + 2] = {};
};

} // namespace PlatformUI
