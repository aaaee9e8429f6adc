// The editor in a real X window under an Xvfb server of the test's own, driven with xdotool as a
// user would: the window's pixels against the offscreen bitmap, clicks, drags, wheel and keys,
// resizing, closing and reopening, two editors at once, and a host window that vanishes.
// Screenshots go to the build folder.

// GoogleTest first: Xlib defines macros (None, Bool) that its headers would meet otherwise.
#include <gtest/gtest.h>

#include "XvfbFixture.h"

#include "graphics/bitmap/IOSBitmap.h"
#include "graphics/context/CDrawContext.h"
#include "gui/control/CControl.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/editor/IdleList.h"
#include "gui/frame/CFrame.h"
#include "gui/runloop/RunLoop.h"
#include "gui/text/CParamDisplay.h"
#include "gui/editor/TimerService.h"
#include "platform/ui/x11/X11Frame.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace X11Test;
using Pavo::CPoint;
using Pavo::CRect;

namespace
{

constexpr unsigned kWidth = 700, kHeight = 500;
// Time for an event to travel from xdotool through the server to our connection and be drawn.
constexpr int kSettleMs = 120;

// A pad that shows its value as a colour and records what reaches it.
class Pad : public Pavo::CControl
{
public:
    Pad(const CRect& r, std::vector<std::string>* journal) : CControl(r), log(journal) { setWantsFocus(true); }
    void draw(Pavo::CDrawContext* c) override
    {
        const float v = getValue();
        c->setFillColor(Pavo::CColor(static_cast<uint8_t>(40 + 200 * v), static_cast<uint8_t>(60 + 100 * v), 200, 255));
        c->drawRect(size, Pavo::kDrawFilled);
        setDirty(false);
    }
    long onMouseDown(const CPoint& p, long buttons) override
    {
        note("down", p, buttons);
        if (!checkDefaultValue(buttons)) setValue(valueAt(p));
        setDirty(true);
        return Pavo::kMouseHandled;
    }
    long onMouseMoved(const CPoint& p, long buttons) override
    {
        if (buttons & Pavo::kMouseLeft)
        {
            note("drag", p, buttons);
            setValue(valueAt(p));
            setDirty(true);
        }
        return CControl::onMouseMoved(p, buttons);
    }
    long onMouseUp(const CPoint& p, long buttons) override
    {
        note("up", p, buttons);
        return Pavo::kMouseHandled;
    }
    bool onWheel(const CPoint& p, float distance, long buttons) override
    {
        note(distance > 0 ? "wheel+" : "wheel-", p, buttons);
        return true;
    }
    long onKeyDown(Pavo::PavoKeyCode& key) override
    {
        if (log) log->push_back("key " + std::to_string(key.character) + " " + std::to_string(key.virt) + " " +
                                std::to_string(key.modifier));
        return key.virt == Pavo::VKEY_ESCAPE ? Pavo::kKeyNotHandled : Pavo::kKeyHandled;
    }
    CView* newCopy() const override { return nullptr; }

private:
    float valueAt(const CPoint& p) const
    {
        const float v = static_cast<float>((size.bottom - p.y) / size.height());
        return v < 0 ? 0 : (v > 1 ? 1 : v);
    }
    void note(const char* what, const CPoint& p, long buttons)
    {
        if (!log) return;
        std::string line(what);
        line += ' ';
        line += std::to_string(static_cast<int>(p.x));
        line += ',';
        line += std::to_string(static_cast<int>(p.y));
        line += ' ';
        line += std::to_string(buttons);
        log->push_back(line);
    }
    std::vector<std::string>* log;
};

class TestEditor : public Pavo::CPavoraEditor
{
public:
    TestEditor() { setSize(kWidth, kHeight); }
    void prepeareGUI(Pavo::CFrame* f) override
    {
        f->setBackgroundColor(Pavo::CColor(28, 30, 34, 255));
        pad = new Pad(CRect(100, 100, 300, 400), &journal);
        f->addView(pad);
        auto* label = new Pavo::CParamDisplay(CRect(350, 100, 650, 130), nullptr, Pavo::kNoFrame);
        label->setBackColor(Pavo::CColor(50, 50, 60, 255));
        label->setValue(0.75f);
        f->addView(label);
        auto* swatch = new Pavo::CViewContainer(CRect(350, 200, 650, 400), f);
        swatch->setBackgroundColor(Pavo::CColor(220, 120, 40, 255));
        f->addView(swatch);
    }
    std::vector<std::string> journal;
    Pad* pad = nullptr;
};

// Share of pixels of the window that equal the editor's offscreen bitmap.
double matchWithBitmap(Host& host, Window w, Pavo::CFrame* frame)
{
    unsigned width = 0, height = 0;
    const std::vector<uint8_t> px = host.grab(w, width, height);
    Pavo::IOSBitmap* bitmap = frame->getDrawFrameBitmap();
    if (px.empty() || !bitmap) return 0;
    const unsigned bw = bitmap->getWidth(), bh = bitmap->getHeight();
    size_t same = 0, total = 0;
    for (unsigned y = 0; y < bh && y < height; ++y)
        for (unsigned x = 0; x < bw && x < width; ++x)
        {
            const uint8_t* a = &px[(static_cast<size_t>(y) * width + x) * 4];
            const uint8_t* b = bitmap->getPixelPtr() + static_cast<size_t>(y) * bitmap->getBytesPerRow() + x * 4;
            same += a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
            ++total;
        }
    return total ? static_cast<double>(same) / static_cast<double>(total) : 0;
}

std::string windowArg(Window w)
{
    return std::to_string(w);
}

} // namespace

class X11Editor : public XvfbTest
{
protected:
    // A host window of the editor's size with the editor open in it, drawn.
    Window openInNewWindow(TestEditor& editor)
    {
        const Window parent = host->makeWindow(0, 0, kWidth, kHeight);
        EXPECT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
        host->run(kSettleMs);
        return parent;
    }

    // Moves the pointer to (x, y) of window w.
    static void pointTo(Window w, int x, int y)
    {
        ASSERT_TRUE(xdotool({"mousemove", "--window", windowArg(w), std::to_string(x), std::to_string(y)}));
    }
};

TEST_F(X11Editor, OpensAsAChildAndShowsTheBitmapPixelForPixel)
{
    const Window parent = host->makeWindow(0, 0, kWidth, kHeight);
    TestEditor editor;
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
    host->run(kSettleMs);
    ASSERT_EQ(host->children(parent).size(), 1u);
    auto* view = static_cast<PlatformUI::X11Frame*>(editor.getFrame()->getOSFrame());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isWindowLost());
    EXPECT_DOUBLE_EQ(matchWithBitmap(*host, parent, editor.getFrame()), 1.0);
    EXPECT_TRUE(host->writePNG(parent, "x11_open.png"));
    std::printf("shared memory: %s\n", view->usesSharedMemory() ? "yes" : "no");
    editor.close();
    host->run(20);
    EXPECT_TRUE(host->children(parent).empty());
}

TEST_F(X11Editor, PlainImagesShowTheSamePixelsWithoutSharedMemory)
{
    PlatformUI::X11Frame::allowSharedMemory(false);
    TestEditor editor;
    const Window parent = openInNewWindow(editor);
    PlatformUI::X11Frame::allowSharedMemory(true);
    auto* view = static_cast<PlatformUI::X11Frame*>(editor.getFrame()->getOSFrame());
    EXPECT_FALSE(view->usesSharedMemory());
    editor.pad->setValue(0.6f);
    editor.pad->setDirty(true);
    host->run(kSettleMs);
    EXPECT_DOUBLE_EQ(matchWithBitmap(*host, parent, editor.getFrame()), 1.0);
    editor.close();
}

namespace
{
// A host run loop that records what the editor registers with it.
struct HostRunLoop : Pavo::CPolledRunLoop
{
    bool registerFd(Pavo::IRunLoopFdHandler* h, int fd) override
    {
        ++fdRegistrations;
        return CPolledRunLoop::registerFd(h, fd);
    }
    int fdRegistrations = 0;
};
} // namespace

TEST_F(X11Editor, OnTheHostsRunLoopClosingLeavesNoHandlerOrTimerBehind)
{
    HostRunLoop loop;
    Pavo::setCurrentRunLoop(&loop);
    TestEditor editor;
    const Window parent = host->makeWindow(0, 0, kWidth, kHeight);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
    EXPECT_EQ(loop.fdRegistrations, 1);
    EXPECT_EQ(loop.fdCount(), 1u);
    EXPECT_EQ(loop.timerCount(), 1u); // the idle list's 25 ms timer
    // The host's loop delivers the click: its descriptor handler and its timer, nothing else.
    pointTo(parent, 150, 200);
    ASSERT_TRUE(xdotool({"click", "1"}));
    for (int i = 0; i < 60; ++i)
    {
        loop.pump(Pavo::Pavo_getTicks());
        usleep(2000);
    }
    EXPECT_FALSE(editor.journal.empty());
    editor.close();
    EXPECT_EQ(loop.fdCount(), 0u);
    // The view is going away: the adapter retires its loop, and the toolkit keeps nothing on it.
    Pavo::retireRunLoop(&loop);
    EXPECT_EQ(loop.timerCount(), 0u);
    Pavo::setCurrentRunLoop(nullptr);
}

TEST_F(X11Editor, ClickDragAndReleaseReachTheControl)
{
    TestEditor editor;
    const Window parent = openInNewWindow(editor);
    pointTo(parent, 200, 350);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    host->run(40);
    pointTo(parent, 210, 150);
    host->run(40);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    host->run(kSettleMs);
    ASSERT_GE(editor.journal.size(), 3u);
    EXPECT_EQ(editor.journal.front(), "down 200,350 2");
    EXPECT_EQ(editor.journal.back(), "up 210,150 2");
    EXPECT_NE(std::find(editor.journal.begin(), editor.journal.end(), "drag 210,150 2"), editor.journal.end());
    EXPECT_NEAR(editor.pad->getValue(), 250.0 / 300.0, 0.01);
    // The pad shows its new value in the window: pink-violet, no longer the blue of value 0.
    unsigned w = 0, h = 0;
    const std::vector<uint8_t> px = host->grab(parent, w, h);
    ASSERT_FALSE(px.empty());
    EXPECT_GT(px[(static_cast<size_t>(250) * w + 200) * 4 + 2], 180);
    EXPECT_DOUBLE_EQ(matchWithBitmap(*host, parent, editor.getFrame()), 1.0);
    EXPECT_TRUE(host->writePNG(parent, "x11_drag.png"));
    editor.close();
}

TEST_F(X11Editor, ButtonsWheelDoubleClickAndModifiers)
{
    TestEditor editor;
    const Window parent = openInNewWindow(editor);
    pointTo(parent, 150, 200);
    struct Step
    {
        std::vector<std::string> args;
        const char* expect;
    };
    const Step steps[] = {
        {{"click", "3"}, "down 150,200 8"},
        {{"click", "2"}, "down 150,200 4"},
        {{"click", "4"}, "wheel+ 150,200 0"},
        {{"click", "5"}, "wheel- 150,200 0"},
        {{"keydown", "shift", "click", "1", "keyup", "shift"}, "down 150,200 18"},
        {{"click", "--repeat", "2", "--delay", "60", "1"}, "down 150,200 1026"},
        // Control acts as Command: a Ctrl-click arrives as the middle button (reset to default).
        {{"keydown", "ctrl", "click", "1", "keyup", "ctrl"}, "down 150,200 4"},
    };
    for (const Step& step : steps)
    {
        editor.journal.clear();
        host->run(450); // no double click across steps
        ASSERT_TRUE(xdotool(step.args));
        host->run(kSettleMs);
        EXPECT_NE(std::find(editor.journal.begin(), editor.journal.end(), step.expect), editor.journal.end())
            << step.args[0] << " " << step.args[1] << ": " << (editor.journal.empty() ? "" : editor.journal.back());
    }
    EXPECT_FLOAT_EQ(editor.pad->getValue(), 0.5f); // the Ctrl-click reset it to its default
    editor.close();
}

TEST_F(X11Editor, TypedKeysArriveAsCharactersAndVirtualKeys)
{
    TestEditor editor;
    const Window parent = openInNewWindow(editor);
    pointTo(parent, 150, 200);
    ASSERT_TRUE(xdotool({"click", "1"})); // the click gives our window the keyboard focus
    host->run(kSettleMs);
    editor.journal.clear();
    ASSERT_TRUE(xdotool({"type", "a%5"}));
    ASSERT_TRUE(xdotool({"key", "Up", "Tab", "KP_Enter", "F3", "ctrl+b"}));
    host->run(kSettleMs);
    const std::vector<std::string> expected{"key 97 0 0",  "key 37 0 1", "key 53 0 0", "key 0 12 0",
                                            "key 0 2 0",   "key 0 19 0", "key 0 42 0", "key 98 0 4"};
    EXPECT_EQ(editor.journal, expected);
    // A key the editor does not use (the pad passes Escape on) goes to the host's window.
    host->keyPresses = 0;
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    host->run(kSettleMs);
    EXPECT_EQ(host->keyPresses, 1);
    editor.close();
}

TEST_F(X11Editor, ResizesItsWindow)
{
    TestEditor editor;
    const Window parent = openInNewWindow(editor);
    editor.setSize(400, 300);
    host->run(kSettleMs);
    const std::vector<Window> kids = host->children(parent);
    ASSERT_EQ(kids.size(), 1u);
    XWindowAttributes a{};
    XGetWindowAttributes(host->display(), kids[0], &a);
    EXPECT_EQ(a.width, 400);
    EXPECT_EQ(a.height, 300);
    editor.close();
}

TEST_F(X11Editor, ClosesAndReopensAndTwoEditorsLiveSideBySide)
{
    const Window left = host->makeWindow(0, 0, kWidth, kHeight);
    const Window right = host->makeWindow(0, kHeight + 10, kWidth, kHeight);
    TestEditor a, b;
    for (int round = 0; round < 3; ++round)
    {
        a.open(reinterpret_cast<void*>(left));
        host->run(30);
        a.close();
    }
    a.open(reinterpret_cast<void*>(left));
    b.open(reinterpret_cast<void*>(right));
    host->run(kSettleMs);
    EXPECT_EQ(host->children(left).size(), 1u);
    EXPECT_EQ(host->children(right).size(), 1u);
    pointTo(right, 200, 250);
    ASSERT_TRUE(xdotool({"click", "1"}));
    host->run(kSettleMs);
    EXPECT_TRUE(a.journal.empty());
    ASSERT_FALSE(b.journal.empty());
    EXPECT_EQ(b.journal.front(), "down 200,250 2");
    EXPECT_DOUBLE_EQ(matchWithBitmap(*host, left, a.getFrame()), 1.0);
    EXPECT_DOUBLE_EQ(matchWithBitmap(*host, right, b.getFrame()), 1.0);
    EXPECT_TRUE(host->writePNG(right, "x11_second_editor.png"));
    a.close();
    b.close();
}

TEST_F(X11Editor, AHostWindowThatVanishesClosesTheEditorAndNothingElse)
{
    TestEditor editor;
    const Window parent = openInNewWindow(editor);
    host->destroyWindow(parent);
    host->run(kSettleMs);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.getFrame(), nullptr);

    // A window id that never existed: the first paint finds no window, so the editor does not open.
    TestEditor orphan;
    EXPECT_FALSE(orphan.open(reinterpret_cast<void*>(static_cast<uintptr_t>(0x7fffff0))));
    EXPECT_FALSE(orphan.isOpen());
    host->run(kSettleMs);
}
