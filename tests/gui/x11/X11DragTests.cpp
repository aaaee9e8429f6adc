// Drops on the X11 editor from another program, under an Xvfb server of the test's own: a small XDND
// source on a second connection (as a file manager would be) owns XdndSelection, sends the client
// messages and answers the conversion; a view in the editor records what reaches it.

// GoogleTest first: Xlib defines macros (None, Bool) that its headers would meet otherwise.
#include <gtest/gtest.h>

#include "XvfbFixture.h"

#include "../DropRecorder.h"

#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "platform/ui/x11/X11Frame.h"

#include <X11/Xatom.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace X11Test;
using Pavo::CRect;

namespace
{

// Plays both ends of a drag in one thread: the fixture's host loop runs the editor, and DragSource
// acts as the other program. until() alternates the two, since each side waits for messages that
// the other handles only when its own loop runs. A test calls offer() before dragIn(), goes on
// with position(), drop() or leave(), and then compares the answers kept in the source with the
// events and items kept by the recorder.
constexpr unsigned kWidth = 400, kHeight = 300;
constexpr long kXdndVersion = 5;

class DropEditor : public Pavo::CPavoraEditor
{
public:
    DropEditor() { setSize(kWidth, kHeight); }
    void prepeareGUI(Pavo::CFrame* f) override
    {
        recorder = new GuiTest::DropRecorder(CRect(20, 20, 380, 280));
        f->addView(recorder);
    }
    GuiTest::DropRecorder* recorder = nullptr;
};

// The source side of XDND on a connection of its own.
class DragSource
{
public:
    DragSource()
    {
        dpy = XOpenDisplay(nullptr);
        window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        XSync(dpy, False);
    }
    ~DragSource()
    {
        XDestroyWindow(dpy, window);
        XCloseDisplay(dpy);
    }
    // Atoms belong to the server, not the connection, so a name interned here equals the one the
    // editor's connection gets. False creates the atom if it does not exist yet.
    Atom atom(const char* name) { return XInternAtom(dpy, name, False); }

    // The types and data on offer; owns XdndSelection with them.
    void offer(const std::vector<std::pair<std::string, std::string>>& data)
    {
        // A new offer replaces the former one completely; the last test relies on this for its
        // second drag.
        offers.clear();
        types.clear();
        for (const auto& [type, bytes] : data)
        {
            offers[atom(type.c_str())] = bytes;
            types.push_back(atom(type.c_str()));
        }
        // The target asks the owner of XdndSelection for the data, so ownership has to be in place
        // before enter() is sent.
        XSetSelectionOwner(dpy, atom("XdndSelection"), window, CurrentTime);
        // XdndEnter has room for three types only; a longer list is read from this property on the
        // source window. Format 32 makes Xlib expect an array of longs, which is the size of Atom.
        if (types.size() > 3)
            XChangeProperty(dpy, window, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
        XSync(dpy, False);
    }
    void enter(Window target)
    {
        // Slots without a type stay 0, which is None.
        long types3[3] = {};
        for (size_t i = 0; i < types.size() && i < 3; ++i) types3[i] = static_cast<long>(types[i]);
        // The version sits in the top byte and bit 0 announces XdndTypeList: four types give
        // 0x05000001, up to three give 0x05000000.
        send(target, "XdndEnter", (kXdndVersion << 24) | (types.size() > 3 ? 1 : 0), types3[0], types3[1], types3[2]);
    }
    // x, y in the target window.
    void position(Window target, int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        // XDND positions are relative to the root window, so the point is translated first.
        XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);
        // Root x goes into the high 16 bits and y into the low ones: root point (100, 100) becomes
        // 0x00640064.
        send(target, "XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
             static_cast<long>(atom("XdndActionCopy")));
    }
    void leave(Window target) { send(target, "XdndLeave", 0, 0, 0, 0); }
    void drop(Window target) { send(target, "XdndDrop", 0, CurrentTime, 0, 0); }

    // Handles what reached the source: conversions (unless silent) and the target's answers.
    void serve()
    {
        // XPending does not block, so serve() returns as soon as the queue is empty and until()
        // can go back to the host.
        while (XPending(dpy) > 0)
        {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == SelectionRequest)
                answer(e.xselectionrequest);
            else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus"))
                statuses.push_back({(e.xclient.data.l[1] & 1) != 0, static_cast<Atom>(e.xclient.data.l[4])});
            else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished"))
            {
                ++finished;
                finishedAccepted = (e.xclient.data.l[1] & 1) != 0;
                finishedAction = static_cast<Atom>(e.xclient.data.l[2]);
            }
        }
    }

    // Answers the conversions kept back while hold was set.
    void release()
    {
        // Must be cleared before the loop: answer() would otherwise push each request back into
        // the vector being iterated.
        hold = false;
        for (const XSelectionRequestEvent& request : held) answer(request);
        held.clear();
    }

    struct Answer
    {
        bool accept;
        Atom action;
    };
    Display* dpy = nullptr;
    Window window = 0;
    // While set, requests are counted but get no reply at all.
    bool silent = false;
    bool hold = false;
    std::vector<XSelectionRequestEvent> held;
    // Counts calls of answer(), so a silent request counts once and a held one twice, on arrival
    // and on release.
    int conversions = 0;
    std::vector<Answer> statuses;
    // Nothing resets this between drags, so a test with a second drop needs another sign that it
    // has ended.
    int finished = 0;
    bool finishedAccepted = false;
    Atom finishedAction = 0;

private:
    void send(Window target, const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        // The first long of these messages names the source window, which tells the target whose
        // drag it belongs to.
        e.xclient.data.l[0] = static_cast<long>(window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        // With an empty event mask the server delivers the event to the client that created the
        // target window. The flush is needed because Xlib buffers requests.
        XSendEvent(dpy, target, False, NoEventMask, &e);
        XFlush(dpy);
    }
    void answer(const XSelectionRequestEvent& request)
    {
        ++conversions;
        if (silent) return;
        if (hold)
        {
            held.push_back(request);
            return;
        }
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // A type that was not offered is refused with property None (0), as the selection protocol
        // asks.
        const auto found = offers.find(request.target);
        if (found == offers.end())
        {
            reply.xselection.property = 0;
        }
        else
        {
            // The data has to be in the requestor's property before SelectionNotify goes out,
            // because the requestor reads it on that event. Format 8 makes the length a byte
            // count, so the bytes may include zeros.
            XChangeProperty(dpy, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(found->second.data()),
                            static_cast<int>(found->second.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(dpy, request.requestor, False, NoEventMask, &reply);
        XFlush(dpy);
    }

    std::map<Atom, std::string> offers;
    std::vector<Atom> types;
};

class X11Drag : public EditorInXvfb<DropEditor, kWidth, kHeight>
{
protected:
    Window editorWindow()
    {
        auto* view = dynamic_cast<PlatformUI::X11Frame*>(editor.getFrame()->getOSFrame());
        return view ? view->getWindow() : 0;
    }
    // Runs the host's loop and the source's until done() holds; false after timeoutMs.
    bool until(const std::function<bool()>& done, int timeoutMs = 3000)
    {
        // Uses the steady clock so that a change of system time cannot stretch or cut the wait.
        // done() is checked only after both loops have had a turn.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            host->run(10);
            source.serve();
            if (done()) return true;
        }
        return false;
    }
    GuiTest::DropRecorder& view() { return *editor.recorder; }
    // Enter and one position in the view, until the target has answered.
    void dragIn(Window target)
    {
        source.enter(target);
        source.position(target, 100, 100);
        // Any status already in the list ends this wait at once, so a second drag in the same test
        // has to clear statuses first. A failed ASSERT here leaves only dragIn(), not the calling
        // test.
        ASSERT_TRUE(until([&] { return !source.statuses.empty(); }));
    }

    DragSource source;
};

} // namespace

TEST_F(X11Drag, AFileListIsDroppedAsLocalFileNamesAndTheSourceHearsItWorked)
{
    const Window target = editorWindow();
    ASSERT_NE(target, 0u);
    // The editor window tells sources it speaks XDND 5.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* bytes = nullptr;
    ASSERT_EQ(XGetWindowProperty(source.dpy, target, source.atom("XdndAware"), 0, 1, False, XA_ATOM, &type, &format,
                                 &count, &remaining, &bytes),
              Success);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(count, 1u);
    // Xlib returns format 32 data as an array of longs, even where a long has 64 bits.
    EXPECT_EQ(*reinterpret_cast<unsigned long*>(bytes), static_cast<unsigned long>(kXdndVersion));
    XFree(bytes);

    // As file managers do, the list is offered as text as well: the files win.
    source.offer({{"text/plain", "file:///tmp/x"},
                  {"text/uri-list", "file:///tmp/a%20b.wav\r\nfile://far.example/x\r\nhttp://e.com/y\r\n"
                                    "file:///bad%zz\r\nfile://localhost/tmp/c.txt\r\n"}});
    dragIn(target);
    // The first status can arrive before the data, and the view hears of the drag only once the
    // data is there, so this needs a wait of its own.
    ASSERT_TRUE(until([&] { return view().saw("enter"); }));
    source.position(target, 120, 110);
    ASSERT_TRUE(until([&] { return view().saw("move"); }));
    for (const auto& status : source.statuses)
    {
        EXPECT_TRUE(status.accept);
        EXPECT_EQ(status.action, source.atom("XdndActionCopy"));
    }
    source.drop(target);
    ASSERT_TRUE(until([&] { return source.finished > 0; }));
    EXPECT_EQ(view().events.back(), "leave");
    EXPECT_TRUE(view().saw("drop"));
    // Of five lines two survive: %20 is decoded to a space, and localhost counts as this machine.
    // The foreign host, the http address and the malformed %zz are left out.
    EXPECT_EQ(view().items, (std::vector<std::pair<long, std::string>>{{0, "/tmp/a b.wav"}, {0, "/tmp/c.txt"}}));
    EXPECT_TRUE(source.finishedAccepted);
    EXPECT_EQ(source.finishedAction, source.atom("XdndActionCopy"));
    // One conversion shows that the text was never asked for and that the second position did not
    // fetch the list again.
    EXPECT_EQ(source.conversions, 1);
}

TEST_F(X11Drag, ATextOfferedAmongManyTypesIsDroppedCleaned)
{
    const Window target = editorWindow();
    // Four types push UTF8_STRING, the one used here, out of the message and into XdndTypeList, so
    // the target has to read the property to find it.
    source.offer({{"application/x-unknown", "?"},
                  {"image/png", "\x89PNG"},
                  {"text/x-moz-url", "x"},
                  {"UTF8_STRING", "h\xc3\xa9llo\tworld\x01\xff"}});
    dragIn(target);
    ASSERT_TRUE(until([&] { return view().saw("enter"); }));
    source.position(target, 100, 100);
    source.drop(target);
    ASSERT_TRUE(until([&] { return source.finished > 0; }));
    // The tab becomes a space, the control byte 0x01 and the invalid byte 0xff disappear, and the
    // two-byte é stays whole.
    EXPECT_EQ(view().items, (std::vector<std::pair<long, std::string>>{{2, "h\xc3\xa9llo world"}}));
    EXPECT_TRUE(source.finishedAccepted);
}

TEST_F(X11Drag, ADropBeforeItsDataArrivesWaitsForIt)
{
    const Window target = editorWindow();
    source.hold = true;
    source.offer({{"text/uri-list", "file:///tmp/late.wav\r\n"}});
    dragIn(target);
    source.drop(target);
    // Gives the target time to act too early; with the request still held it must neither finish
    // nor tell the view anything.
    host->run(100);
    source.serve();
    EXPECT_EQ(source.finished, 0);
    EXPECT_TRUE(view().events.empty());
    source.release();
    ASSERT_TRUE(until([&] { return source.finished > 0; }));
    EXPECT_TRUE(source.finishedAccepted);
    // There is no "move": the only position came before the data, so the view gets the whole
    // sequence once the data arrives.
    EXPECT_EQ(view().events, (std::vector<std::string>{"enter", "drop", "leave"}));
    EXPECT_EQ(view().items, (std::vector<std::pair<long, std::string>>{{0, "/tmp/late.wav"}}));
}

TEST_F(X11Drag, LeavingWithoutADropEndsTheDragQuietly)
{
    const Window target = editorWindow();
    source.offer({{"text/plain;charset=utf-8", "words"}});
    dragIn(target);
    ASSERT_TRUE(until([&] { return view().saw("enter"); }));
    source.leave(target);
    ASSERT_TRUE(until([&] { return view().saw("leave"); }));
    // Runs on after the leave so that a late event or a wrong XdndFinished would still be seen.
    host->run(50);
    source.serve();
    EXPECT_EQ(view().events, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(source.finished, 0);
    // Messages of the ended drag are ignored; a stranger's position gets no answer.
    const size_t answered = source.statuses.size();
    source.position(target, 100, 100);
    source.drop(target);
    host->run(100);
    source.serve();
    EXPECT_EQ(source.statuses.size(), answered);
    EXPECT_EQ(source.finished, 0);
    EXPECT_FALSE(view().saw("drop"));
}

TEST_F(X11Drag, AListWithNoLocalFileIsRefusedAndTheDropFails)
{
    const Window target = editorWindow();
    // Each line fails for its own reason: a foreign host, an encoded zero byte, an encoded newline
    // and a scheme other than file.
    source.offer({{"text/uri-list", "file://far.example/etc/passwd\r\nfile:///x%00y\r\nfile:///new%0Aline\r\n"
                                    "ftp://host/f\r\n"}});
    dragIn(target);
    ASSERT_TRUE(until([&] { return source.conversions > 0; }));
    // The status dragIn() waited for may have been sent before the data was known, so the verdict
    // is taken from the answer to a new position.
    source.statuses.clear();
    source.position(target, 100, 100);
    ASSERT_TRUE(until([&] { return !source.statuses.empty(); }));
    EXPECT_FALSE(source.statuses.back().accept);
    EXPECT_EQ(source.statuses.back().action, 0u);
    source.drop(target);
    ASSERT_TRUE(until([&] { return source.finished > 0; }));
    EXPECT_FALSE(source.finishedAccepted);
    // With nothing usable in the list the view is not even told that a drag came in.
    EXPECT_TRUE(view().events.empty());
}

TEST_F(X11Drag, ASourceThatNeverAnswersFailsTheDropWithoutHangingTheEditor)
{
    const Window target = editorWindow();
    source.silent = true;
    source.offer({{"UTF8_STRING", "never sent"}});
    dragIn(target);
    // The target has to give up on the data by itself. The wait below allows 4000 ms instead of
    // the usual 3000 to leave room for that.
    source.drop(target);
    // The host's loop keeps running in short steps all the while; the drop fails on an idle.
    ASSERT_TRUE(until([&] { return source.finished > 0; }, 4000));
    EXPECT_FALSE(source.finishedAccepted);
    EXPECT_EQ(source.conversions, 1);
    EXPECT_TRUE(view().events.empty());

    // The next drag works as ever.
    source.silent = false;
    source.statuses.clear();
    source.offer({{"UTF8_STRING", "second"}});
    dragIn(target);
    source.drop(target);
    // finished is still above 0 from the failed drop, so the wait also needs finishedAccepted,
    // which only the second drop can turn true.
    ASSERT_TRUE(until([&] { return source.finished > 0 && source.finishedAccepted; }));
    EXPECT_EQ(view().items, (std::vector<std::pair<long, std::string>>{{2, "second"}}));
}
