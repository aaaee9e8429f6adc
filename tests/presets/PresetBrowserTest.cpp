// The preset browser through the headless window, on a store of the test's own that records what
// reaches it: the arrows' order, the menu with its categories, caps and columns, and each action.

#include "../gui/GuiTestSupport.h"

#include "core/params/ParameterProperty.h"
#include "gui/menu/COptionMenu.h"
#include "presets/PresetBrowser.h"
#include "RecordingStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace GuiTest;
using Pavo::CMenuItem;
using Pavo::COptionMenu;
using Pavo::CPresetBrowser;
using BrowserTest::RecordingStore;

namespace
{
struct BrowserFixture
{
    BrowserFixture() : fx(300, 60)
    {
        property = makeProperty(0, 1, 0, 0, Arvo::kUnitText);
        property->setDataPointer(nameText, sizeof nameText);
        CPresetBrowser::CInfo info;
        info.rect = CRect(63, 13, 298, 34);
        info.frame = fx.frame;
        info.store = &store;
        info.nameProperty = property.get();
        browser = static_cast<CPresetBrowser*>(info.createObject());
        fx.frame->addView(browser);
    }
    std::string name() const { return nameText; }
    // The menu opened by a right click, answered with path.
    const PlatformUI::MenuRequest& open(std::vector<long> path = {})
    {
        fx.window.menus().answer(std::move(path));
        fx.window.mouseDown(100, 20, Pavo::kMouseRight);
        return fx.window.menus().requests().back();
    }

    // The store and the property outlive the window, as in the editor.
    RecordingStore store;
    char nameText[256] = {};
    std::unique_ptr<Arvo::ParameterProperty> property;
    HeadlessFixture fx;
    CPresetBrowser* browser = nullptr;
};
} // namespace

TEST(PresetBrowser, StepsCategorisedPresetsFirstAndWraps)
{
    BrowserFixture b;
    b.store.add("A", "X");
    b.store.add("B");
    b.store.add("C", "Y");
    b.store.add("D", "X");
    // No preset current: next is the first of the order, previous the last.
    b.browser->stepPreset(true);
    EXPECT_EQ(b.store.current, 0);
    b.store.current = -1;
    b.browser->stepPreset(false);
    EXPECT_EQ(b.store.current, 1);
    EXPECT_EQ(b.name(), "B");
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
    {
        b.browser->stepPreset(true);
        seen.push_back(b.store.current);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(b.name(), "B");
    // An empty list loads nothing.
    b.store.entries.clear();
    b.store.calls.clear();
    b.browser->stepPreset(true);
    EXPECT_TRUE(b.store.calls.empty());
}

TEST(PresetBrowser, MenuListsActionsThenCategoriesThenLoosePresets)
{
    BrowserFixture b;
    b.store.add("A", "X");
    b.store.add("B");
    b.store.add("C", "Y");
    b.store.add("D", "X");
    const PlatformUI::MenuRequest r = b.open();
    ASSERT_EQ(r.titles.size(), 11u);
    EXPECT_EQ(r.titles[0], "Save Preset");
    EXPECT_EQ(r.titles[1], "Save Preset as..");
    EXPECT_EQ(r.titles[3], "Delete Preset");
    EXPECT_EQ(r.titles[4], "Rename Preset");
    EXPECT_EQ(r.titles[6], "Default Settings");
    EXPECT_TRUE(r.checked[6]);
    EXPECT_EQ(std::count(r.checked.begin(), r.checked.end(), true), 1);
    EXPECT_EQ(r.titles[8], "X");
    EXPECT_EQ(r.titles[9], "Y");
    EXPECT_EQ(r.titles[10], "1 - B");
    COptionMenu* m = b.browser->getMenu();
    EXPECT_FALSE(m->getEntry(3)->isEnabled());
    EXPECT_FALSE(m->getEntry(4)->isEnabled());
    EXPECT_EQ(m->getNbItemsPerColumn(), CPresetBrowser::kEntriesPerColumn);
    COptionMenu* x = m->getEntry(8)->getSubmenu();
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->getNbEntries(), 2);
    EXPECT_STREQ(x->getEntry(1)->getTitle(), "2 - D");

    // A choice in a submenu loads its preset and shows the file's name; the current one is checked.
    b.open({8, 1});
    EXPECT_EQ(b.store.current, 3);
    EXPECT_EQ(b.name(), "D");
    b.open();
    m = b.browser->getMenu();
    EXPECT_TRUE(m->getEntry(8)->isChecked());
    EXPECT_TRUE(m->getEntry(3)->isEnabled());
    EXPECT_TRUE(m->getEntry(8)->getSubmenu()->getEntry(1)->isChecked());
    b.open({10});
    EXPECT_EQ(b.store.current, 1);
}

TEST(PresetBrowser, MenusStopAt255Entries)
{
    BrowserFixture b;
    // Names put together piece by piece: GCC 12 misreads "c" + std::string&& as an overlapping copy.
    const auto numbered = [](char prefix, int i) {
        std::string name(1, prefix);
        name += std::to_string(i);
        return name;
    };
    for (int i = 0; i < 300; ++i)
        b.store.add(numbered('c', i), "Big");
    for (int i = 0; i < 300; ++i)
        b.store.add(numbered('p', i));
    b.open();
    COptionMenu* m = b.browser->getMenu();
    long selectable = 0;
    for (long i = 0; i < m->getNbEntries(); ++i)
        if (!m->getEntry(i)->isSeparator()) ++selectable;
    EXPECT_EQ(selectable, CPresetBrowser::kMaxMenuEntries);
    COptionMenu* big = m->getEntry(8)->getSubmenu();
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getNbEntries(), CPresetBrowser::kMaxMenuEntries);
    EXPECT_EQ(big->getNbItemsPerColumn(), CPresetBrowser::kEntriesPerColumn);
    // The last listed entry loads the preset it names.
    b.open({8, 254});
    EXPECT_EQ(b.store.current, 254);
}

TEST(PresetBrowser, EachActionReachesTheStore)
{
    BrowserFixture b;
    b.store.flags |= IPresetBrowserInterface::kFlagRestoreFactory;
    b.store.add("A", "X");
    b.store.add("B");
    b.store.current = 1;
    std::snprintf(b.nameText, sizeof b.nameText, "B");
    const PlatformUI::MenuRequest r = b.open({3});
    ASSERT_EQ(r.titles[6], "Restore Factory Presets");
    EXPECT_EQ(b.store.calls.back(), "delete 1");
    b.open({6});
    EXPECT_EQ(b.store.calls.back(), "factory");
    b.open({8});
    EXPECT_EQ(b.store.calls.back(), "default");
    // Save in place asks about the entry's own path.
    b.store.current = 1;
    b.open({0});
    EXPECT_EQ(b.store.calls.back(), "ask /c/B.fxPreset");
    // A new name typed while a categorised preset is current goes beside it.
    b.store.current = 0;
    std::snprintf(b.nameText, sizeof b.nameText, "../New");
    b.open({0});
    EXPECT_EQ(b.store.calls.back(), "ask /c/X/New.fxPreset");
    // Dismissed: nothing reaches the store.
    const size_t before = b.store.calls.size();
    b.open({});
    EXPECT_EQ(b.store.calls.size(), before);
    // A left click away from the arrows is left to the name field.
    EXPECT_EQ(b.browser->onMouseDown(CPoint(100, 20), Pavo::kMouseLeft), Pavo::kMouseNotHandled);
}
