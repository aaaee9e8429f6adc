// The preset browser in a real X window under an Xvfb server of the test's own: a right click over
// it opens the preset menu, the pointer opens a category's submenu and a click there loads that
// preset. The open menu is written to the build folder.

// GoogleTest first: Xlib defines macros (None, Bool) that its headers would meet otherwise.
#include <gtest/gtest.h>

#include "../gui/x11/XvfbFixture.h"
#include "RecordingStore.h"

#include "core/params/ParameterProperty.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "gui/menu/MenuLayout.h"
#include "platform/ui/x11/X11OptionMenu.h"
#include "presets/PresetBrowser.h"

#include <string>
#include <vector>

using namespace X11Test;
using Pavo::CRect;
namespace Layout = Pavo::MenuLayout;

namespace
{
constexpr unsigned kWidth = 400, kHeight = 300;
constexpr int kMaxTurns = 200;

class BrowserEditor : public Pavo::CPavoraEditor
{
public:
    BrowserEditor()
    {
        setSize(kWidth, kHeight);
        property.setUnitType(Arvo::kUnitText);
        property.setDataPointer(nameText, sizeof nameText);
        store.add("Warm Hall", "Halls");
        store.add("Dry Booth");
        store.add("Tin Plate", "Plates");
        store.add("Dark Hall", "Halls");
    }
    void prepeareGUI(Pavo::CFrame* f) override
    {
        f->setBackgroundColor(Pavo::CColor(28, 30, 34, 255));
        Pavo::CPresetBrowser::CInfo info;
        info.rect = CRect(60, 40, 300, 62);
        info.frame = f;
        info.store = &store;
        info.nameProperty = &property;
        f->addView(info.createObject());
    }
    BrowserTest::RecordingStore store;
    Arvo::ParameterProperty property;
    char nameText[256] = {};
};

CRect levelRect(Host& host, Window w)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(host.display(), w, &a)) return CRect();
    return CRect(a.x, a.y, a.x + a.width, a.y + a.height);
}
} // namespace

class X11PresetBrowser : public EditorInXvfb<BrowserEditor, kWidth, kHeight>
{
protected:
    void TearDown() override
    {
        PlatformUI::X11OptionMenu::setObserver(nullptr);
        EditorInXvfb::TearDown();
    }
};

TEST_F(X11PresetBrowser, RightClickOpensTheMenuAndASubmenuChoiceLoads)
{
    int step = 0, turns = 0;
    bool shot = false;
    PlatformUI::X11OptionMenu::setObserver([&](const std::vector<Window>& levels) {
        if (++turns == kMaxTurns) xdotool({"key", "Escape"});
        if (turns >= kMaxTurns) return;
        if (step == 0 && levels.size() == 1)
        {
            ++step;
            const CRect r = levelRect(*host, levels[0]);
            shot = host->writePNG(DefaultRootWindow(host->display()), "x11_preset_browser_menu.png");
            // "Halls": after five rows and three separators.
            const int y = int(r.top + Layout::kBorder + 5 * Layout::kRowHeight + 3 * Layout::kSeparatorHeight +
                              Layout::kRowHeight / 2);
            xdotool({"mousemove", std::to_string(int(r.left + 30)), std::to_string(y)});
        }
        else if (step == 1 && levels.size() == 2)
        {
            ++step;
            const CRect sub = levelRect(*host, levels[1]);
            host->writePNG(DefaultRootWindow(host->display()), "x11_preset_browser_submenu.png");
            const int y = int(sub.top + Layout::kBorder + 1.5 * Layout::kRowHeight); // "2 - Dark Hall"
            xdotool({"mousemove", std::to_string(int(sub.left + 30)), std::to_string(y), "click", "1"});
        }
    });
    ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(parent), "100", "50"}));
    ASSERT_TRUE(xdotool({"click", "3"}));
    host->run(kSettleMs);
    PlatformUI::X11OptionMenu::setObserver(nullptr);
    EXPECT_TRUE(shot);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(editor.store.current, 3);
    EXPECT_STREQ(editor.nameText, "Dark Hall");
}
