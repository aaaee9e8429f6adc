// The option menu as the X11 editor shows it, under an Xvfb server of the test's own: opened by a
// click on its box, walked with the keyboard and with the pointer into a submenu, chosen, dismissed
// with Escape and with a click outside, and closed with its grabs released when the host's window
// goes away under it. The open menu is written to the build folder.

// GoogleTest first: Xlib defines macros (None, Bool) that its headers would meet otherwise.
#include <gtest/gtest.h>

#include "XvfbFixture.h"

#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "gui/menu/COptionMenu.h"
#include "gui/menu/MenuLayout.h"
#include "platform/ui/x11/X11Frame.h"
#include "platform/ui/x11/X11OptionMenu.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace X11Test;
using Pavo::CRect;

namespace
{

constexpr unsigned kWidth = 400, kHeight = 300;
// The menu box, in the editor window (placed at 0, 0 on the screen).
const CRect kBox(50, 40, 200, 60);
// Turns of the menu's loop (25 ms each at most) before a test gives up on its script.
constexpr int kMaxTurns = 200;

struct Listener : Pavo::CControlListener
{
    void valueChanged(Pavo::CControl* c) override
    {
        chosen.push_back(static_cast<Pavo::COptionMenu*>(c)->getCurrentIndex(true));
        menus.push_back(c);
    }
    std::vector<long> chosen;
    std::vector<Pavo::CControl*> menus;
};

class MenuEditor : public Pavo::CPavoraEditor
{
public:
    MenuEditor() { setSize(kWidth, kHeight); }
    void prepeareGUI(Pavo::CFrame* f) override
    {
        f->setBackgroundColor(Pavo::CColor(28, 30, 34, 255));
        menu = new Pavo::COptionMenu(kBox, &listener, 1, nullptr, nullptr,
                                     Pavo::kPopupStyle | Pavo::kMultipleCheckStyle);
        menu->setBackColor(Pavo::CColor(50, 54, 62, 255));
        menu->setFontColor(Pavo::CColor(230, 230, 230, 255));
        for (const char* t : {"Hall", "Room", "Plate"}) menu->addEntry(t);
        menu->addEntry("off", -1, Pavo::CMenuItem::kDisabled);
        sub = new Pavo::COptionMenu(CRect(0, 0, 0, 0), &listener, 2);
        for (const char* t : {"1/4", "1/8", "1/16"}) sub->addEntry(t);
        menu->addEntry(sub, "Sync");
        sub->forget();
        menu->setValue(1);
        f->addView(menu);
    }
    Listener listener;
    Pavo::COptionMenu* menu = nullptr;
    Pavo::COptionMenu* sub = nullptr;
};

// Where a level's window is on the screen, as the host's connection sees it.
CRect levelRect(Host& host, Window w)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(host.display(), w, &a)) return CRect();
    return CRect(a.x, a.y, a.x + a.width, a.y + a.height);
}

// Screen point of the middle of entry i of a level without separators.
std::pair<int, int> entryCentre(const CRect& level, long i)
{
    return {static_cast<int>(level.left + 30),
            static_cast<int>(level.top + Pavo::MenuLayout::kBorder + Pavo::MenuLayout::kRowHeight * (i + 0.5))};
}

bool moveTo(std::pair<int, int> p)
{
    return xdotool({"mousemove", std::to_string(p.first), std::to_string(p.second)});
}

} // namespace

class X11Menu : public EditorInXvfb<MenuEditor, kWidth, kHeight>
{
protected:
    void TearDown() override
    {
        PlatformUI::X11OptionMenu::setObserver(nullptr);
        EditorInXvfb::TearDown();
    }

    // Clicks the box; the script runs inside the menu's modal loop, one step per turn, with the
    // windows of the open levels, until it answers true (then the test waits for the menu to close).
    void clickBoxAndRun(std::function<bool(const std::vector<Window>&)> script)
    {
        bool finished = false;
        turns = 0;
        PlatformUI::X11OptionMenu::setObserver([&](const std::vector<Window>& levels) {
            // A script that went wrong must not leave the test in the menu's loop.
            if (++turns == kMaxTurns) xdotool({"key", "Escape"});
            if (!finished && turns < kMaxTurns) finished = script(levels);
        });
        ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(parent), "80", "50"}));
        ASSERT_TRUE(xdotool({"click", "1"}));
        host->run(kSettleMs);
        PlatformUI::X11OptionMenu::setObserver(nullptr);
        EXPECT_TRUE(finished);
    }

    // True when nobody holds the pointer: the menu released its grab.
    bool pointerFree()
    {
        const bool free = XGrabPointer(host->display(), DefaultRootWindow(host->display()), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                       0, 0, CurrentTime) == GrabSuccess;
        XUngrabPointer(host->display(), CurrentTime);
        XSync(host->display(), False);
        return free;
    }

    int turns = 0;
};

TEST_F(X11Menu, KeyboardWalksOverTheDisabledEntryAndReturnChooses)
{
    bool shot = false;
    clickBoxAndRun([&](const std::vector<Window>& levels) {
        if (levels.size() != 1) return false;
        // The pop-up opens with the current entry over the box.
        const CRect r = levelRect(*host, levels[0]);
        EXPECT_NEAR(r.top + Pavo::MenuLayout::kBorder + Pavo::MenuLayout::kRowHeight, kBox.top, 1.0);
        const Window root = DefaultRootWindow(host->display());
        shot = host->writePNG(root, "x11_menu_open.png");
        // Room -> Plate -> (off is skipped) Sync -> Hall, then back up to Plate.
        return xdotool({"key", "Down", "Down", "Down", "Up", "Up", "Return"});
    });
    EXPECT_TRUE(shot);
    ASSERT_EQ(editor.listener.chosen.size(), 1u);
    EXPECT_EQ(editor.menu->getCurrentIndex(true), 2);
    EXPECT_TRUE(editor.menu->isCheckEntry(2));
    EXPECT_TRUE(pointerFree());
}

TEST_F(X11Menu, PointerOpensTheSubmenuAndAClickChoosesInIt)
{
    int step = 0;
    clickBoxAndRun([&](const std::vector<Window>& levels) {
        if (step == 0 && levels.size() == 1)
        {
            ++step;
            return !moveTo(entryCentre(levelRect(*host, levels[0]), 4));
        }
        if (step == 1 && levels.size() == 2)
        {
            ++step;
            const CRect sub = levelRect(*host, levels[1]);
            EXPECT_GE(sub.left, levelRect(*host, levels[0]).right - 2); // beside its entry
            host->writePNG(DefaultRootWindow(host->display()), "x11_menu_submenu.png");
            EXPECT_TRUE(moveTo(entryCentre(sub, 2)) && xdotool({"click", "1"}));
            return true;
        }
        return false;
    });
    ASSERT_EQ(editor.listener.menus.size(), 1u);
    EXPECT_EQ(editor.listener.menus[0], editor.sub);
    EXPECT_EQ(editor.sub->getCurrentIndex(true), 2);
    long index = 0;
    EXPECT_EQ(editor.menu->getLastItemMenu(index), editor.sub);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(editor.menu->getCurrentIndex(true), 1); // the outer menu keeps its entry
}

TEST_F(X11Menu, EscapeAndAClickOutsideChangeNothing)
{
    for (const std::vector<std::string>& dismiss :
         {std::vector<std::string>{"key", "Down", "Escape"}, std::vector<std::string>{"mousemove", "380", "280", "click", "1"}})
    {
        clickBoxAndRun([&](const std::vector<Window>& levels) { return levels.size() == 1 && xdotool(dismiss); });
        EXPECT_TRUE(editor.listener.chosen.empty()) << dismiss[0];
        EXPECT_EQ(editor.menu->getCurrentIndex(true), 1);
        EXPECT_TRUE(pointerFree());
    }
}

TEST_F(X11Menu, TheHostClosingItsWindowClosesTheMenuAndReleasesTheGrab)
{
    clickBoxAndRun([&](const std::vector<Window>& levels) {
        if (levels.empty()) return false;
        host->destroyWindow(parent);
        return true;
    });
    EXPECT_TRUE(editor.listener.chosen.empty());
    EXPECT_TRUE(pointerFree());
    EXPECT_TRUE(editor.getFrame() == nullptr || editor.getFrame()->getOSFrame()->isWindowLost());
}
