// The value box's text field as the X11 editor shows it, under an Xvfb server of the test's own:
// opened by a double click, typed into with xdotool (UTF-8 included), committed with Return,
// cancelled with Escape and by a click elsewhere, and closed quietly when the host's window goes.
// The open field is written to the build folder.

// GoogleTest first: Xlib defines macros (None, Bool) that its headers would meet otherwise.
#include <gtest/gtest.h>

#include "XvfbFixture.h"

#include "gui/runloop/RunLoop.h"

#include <X11/keysym.h>
#include <unistd.h>

#include "core/params/ParameterProperty.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "gui/text/Pavo_TextEdit.h"
#include "platform/ui/x11/X11Frame.h"

#include <memory>
#include <string>
#include <vector>

using namespace X11Test;
using Pavo::CRect;

namespace
{

constexpr unsigned kWidth = 400, kHeight = 300;

struct Listener : Pavo::CControlListener
{
    void valueChanged(Pavo::CControl*) override { ++changes; }
    int changes = 0;
};

class FieldEditor : public Pavo::CPavoraEditor
{
public:
    FieldEditor()
    {
        setSize(kWidth, kHeight);
        Arvo::ParameterPropertySetup row{"kTime", "Time", "Tm", 0, 100, 25, 50, true, 0.f, Arvo::kUnitPlain, 1};
        property.setup(&row);
    }
    void prepeareGUI(Pavo::CFrame* f) override
    {
        f->setBackgroundColor(Pavo::CColor(28, 30, 34, 255));
        Pavo_TextEdit::CInfo info;
        info.rect = CRect(60, 40, 200, 60);
        info.valueProperty = &property;
        info.editFontSize = 11;
        info.backColor = Pavo::CColor(236, 238, 242, 255);
        info.fontColor = Pavo::CColor(20, 20, 24, 255);
        box = static_cast<Pavo_TextEdit*>(info.createObject());
        box->setListener(&listener);
        f->addView(box);
        name = new Pavo_TextEdit(CRect(60, 120, 260, 140), 0, "preset", nullptr, 0, nullptr);
        name->setListener(&listener);
        f->addView(name);
    }
    using Pavo_TextEdit = Pavo::Pavo_TextEdit;
    Arvo::ParameterProperty property;
    Listener listener;
    Pavo_TextEdit* box = nullptr;
    Pavo_TextEdit* name = nullptr;
};

// Puts each keysym on a keycode that has none.
bool mapSpareKeys(Display* dpy, const std::vector<KeySym>& syms)
{
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(dpy, &first, &last);
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(first), last - first + 1, &perCode);
    if (!map) return false;
    size_t next = 0;
    for (int code = last; code >= first && next < syms.size(); --code)
    {
        bool empty = true;
        for (int i = 0; i < perCode; ++i) empty = empty && map[(code - first) * perCode + i] == NoSymbol;
        if (!empty) continue;
        KeySym both[2] = {syms[next], syms[next]};
        XChangeKeyboardMapping(dpy, code, 2, both, 1);
        ++next;
    }
    XFree(map);
    XSync(dpy, False);
    return next == syms.size();
}

// The host owns a selection with this text and answers requests for it as UTF8_STRING while it
// runs the editor for ms milliseconds.
void serveSelection(Host& host, Window owner, const char* selectionName, const std::string& text, int ms)
{
    Display* dpy = host.display();
    const Atom selection = XInternAtom(dpy, selectionName, False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XSetSelectionOwner(dpy, selection, owner, CurrentTime);
    XSync(dpy, False);
    for (int waited = 0; waited < ms; waited += 5)
    {
        while (XPending(dpy) > 0)
        {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type != SelectionRequest) continue;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.display = dpy;
            reply.requestor = e.xselectionrequest.requestor;
            reply.selection = e.xselectionrequest.selection;
            reply.target = e.xselectionrequest.target;
            reply.time = e.xselectionrequest.time;
            reply.property = 0;
            if (e.xselectionrequest.target == utf8)
            {
                XChangeProperty(dpy, reply.requestor, e.xselectionrequest.property, utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
                reply.property = e.xselectionrequest.property;
            }
            XSendEvent(dpy, reply.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
            XFlush(dpy);
        }
        Pavo::pumpEditorIdle();
        usleep(5000);
    }
}

} // namespace

class X11Field : public EditorInXvfb<FieldEditor, kWidth, kHeight>
{
protected:
    void doubleClick(int x, int y)
    {
        ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(parent), std::to_string(x), std::to_string(y)}));
        ASSERT_TRUE(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
        host->run(kSettleMs);
    }
    void keys(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{"key", "--delay", "20"};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_TRUE(xdotool(all));
        host->run(kSettleMs);
    }
    void type(const std::string& text)
    {
        ASSERT_TRUE(xdotool({"type", "--delay", "20", text}));
        host->run(kSettleMs);
    }

};

TEST_F(X11Field, TypedValueIsCommittedWithReturn)
{
    doubleClick(100, 50);
    ASSERT_TRUE(editor.box->isFieldOpen());
    // The field's window is the box grown by 3, a child of the editor's window.
    auto* view = static_cast<PlatformUI::X11Frame*>(editor.getFrame()->getOSFrame());
    const std::vector<Window> kids = host->children(view->getWindow());
    ASSERT_EQ(kids.size(), 1u);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(host->display(), kids[0], &a));
    EXPECT_EQ(a.x, 57);
    EXPECT_EQ(a.y, 37);
    EXPECT_EQ(a.width, 146);
    EXPECT_EQ(a.height, 26);
    type("75.5");
    EXPECT_TRUE(host->writePNG(parent, "x11_field_open.png"));
    keys({"BackSpace", "Return"});
    EXPECT_FALSE(editor.box->isFieldOpen());
    EXPECT_FLOAT_EQ(editor.property.getCurrentValue(), 75.f);
    EXPECT_EQ(editor.listener.changes, 1);
    EXPECT_TRUE(host->children(view->getWindow()).empty());
}

TEST_F(X11Field, EscapeAndAClickElsewhereKeepTheOldValue)
{
    doubleClick(100, 50);
    type("90");
    keys({"Escape"});
    EXPECT_FALSE(editor.box->isFieldOpen());
    doubleClick(100, 50);
    type("91");
    ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(parent), "300", "250", "click", "1"}));
    host->run(kSettleMs);
    EXPECT_FALSE(editor.box->isFieldOpen());
    EXPECT_FLOAT_EQ(editor.property.getCurrentValue(), 25.f);
    EXPECT_EQ(editor.listener.changes, 0);
}

TEST_F(X11Field, Utf8TextAndTheCaretKeys)
{
    doubleClick(100, 130);
    ASSERT_TRUE(editor.name->isFieldOpen());
    // xdotool maps a character it finds on no key for a moment only; keys of their own make the
    // lookup independent of that timing.
    ASSERT_TRUE(mapSpareKeys(host->display(), {XK_udiaeresis, XK_ssharp}));
    // All selected: typing replaces; Home, Delete and End edit by character.
    type("Grüße");
    keys({"Home", "Delete", "End", "BackSpace", "Left", "shift+Left", "BackSpace"});
    keys({"Return"});
    EXPECT_STREQ(editor.name->getText(), "r\xc3\x9f"); // "rß"
    EXPECT_EQ(editor.listener.changes, 1);
}

TEST_F(X11Field, ClipboardAndPrimaryArePastedAsCleanedText)
{
    doubleClick(100, 130);
    ASSERT_TRUE(editor.name->isFieldOpen());
    ASSERT_TRUE(xdotool({"key", "ctrl+v"}));
    serveSelection(*host, parent, "CLIPBOARD", "Big\x1b[31m Hall\nTail\xff", kSettleMs * 2);
    ASSERT_TRUE(xdotool({"key", "End", "shift+Insert"}));
    serveSelection(*host, parent, "PRIMARY", " 2", kSettleMs * 2);
    keys({"Return"});
    EXPECT_STREQ(editor.name->getText(), "Big[31m Hall Tail 2");
}

TEST_F(X11Field, TheHostClosingItsWindowClosesTheFieldQuietly)
{
    doubleClick(100, 50);
    type("60");
    ASSERT_TRUE(editor.box->isFieldOpen());
    host->destroyWindow(parent);
    host->run(kSettleMs);
    editor.close();
    EXPECT_FLOAT_EQ(editor.property.getCurrentValue(), 25.f);
    EXPECT_EQ(editor.listener.changes, 0);
}
