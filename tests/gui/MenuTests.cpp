// The option menu through the headless window: entries, value and index rules, pop-ups answered from
// a script, submenus, and the layout the X11 menu draws (columns, placement, arrow keys).

#include "GuiTestSupport.h"

#include "gui/menu/COptionMenu.h"
#include "gui/menu/MenuLayout.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace GuiTest;
using Pavo::CMenuItem;
using Pavo::COptionMenu;
namespace Layout = Pavo::MenuLayout;

namespace
{
struct CountingListener : Pavo::CControlListener
{
    void valueChanged(Pavo::CControl* c) override { changed.push_back(c); }
    std::vector<Pavo::CControl*> changed;
};

// Gives A, a separator made from the title "-", B and C at indexes 0 to 3. Counted without the
// separator, B is 1 and C is 2. The caller owns the menu and must forget it or add it to a frame.
COptionMenu* abMenu(long style = 0, CountingListener* l = nullptr)
{
    auto* m = new COptionMenu(CRect(10, 20, 110, 40), l, 7, nullptr, nullptr, style);
    m->addEntry("A");
    m->addEntry("-");
    m->addEntry("B");
    m->addEntry("C");
    return m;
}
} // namespace

TEST(OptionMenu, EntriesSeparatorsAndIndexes)
{
    COptionMenu* m = abMenu();
    EXPECT_TRUE(m->getEntry(1)->isSeparator());
    EXPECT_STREQ(m->getEntry(1)->getTitle(), "");
    // A negative index gives the first entry, while one past the end gives null.
    EXPECT_EQ(m->getEntry(-3), m->getEntry(0));
    EXPECT_EQ(m->getEntry(4), nullptr);
    EXPECT_EQ(m->getCurrent(), m->getEntry(0)); // nothing chosen yet: the first
    EXPECT_EQ(m->getCurrentIndex(false), -2);   // -1 minus the one separator

    // The second argument says whether separators count: 1 without them is B, which is index 2
    // with them.
    EXPECT_TRUE(m->setCurrent(1, false));
    EXPECT_STREQ(m->getCurrent()->getTitle(), "B");
    EXPECT_EQ(m->getCurrentIndex(false), 1);
    EXPECT_EQ(m->getCurrentIndex(true), 2);
    EXPECT_FALSE(m->setCurrent(1, true)); // the separator
    EXPECT_FALSE(m->setCurrent(9, true));
    EXPECT_EQ(m->getCurrentIndex(true), 2);

    m->addEntry("first", 0);
    EXPECT_STREQ(m->getEntry(0)->getTitle(), "first");
    EXPECT_TRUE(m->removeEntry(0));
    EXPECT_FALSE(m->removeEntry(9));
    EXPECT_FALSE(m->checkEntry(9, true));
    EXPECT_FALSE(m->isCheckEntry(-1));
    m->setPrefixNumbers(5);
    EXPECT_EQ(m->getPrefixNumbers(), 0);
    m->forget();
}

TEST(OptionMenu, ValueRulesAndChecks)
{
    COptionMenu* m = abMenu(Pavo::kMultipleCheckStyle);
    m->setValue(1.99f); // floor(2.01)
    EXPECT_EQ(m->getCurrentIndex(true), 2);
    // With the same 0.02 added, -0.5 comes down to -1 and 4.0 to 4. Both lie outside entries 0 to
    // 3, so the value is ignored and entry 2 stays chosen.
    m->setValue(-0.5f);
    m->setValue(4.0f);
    EXPECT_EQ(m->getCurrentIndex(true), 2);
    m->setValue(3.0f);
    // In this style the check follows the value: entry 3 gains it and the earlier entry 2 loses
    // it.
    for (long i = 0; i < 4; ++i) EXPECT_EQ(m->isCheckEntry(i), i == 3);
    m->forget();

    COptionMenu* toggle = abMenu(Pavo::kCheckStyle);
    toggle->setCurrent(0);
    EXPECT_TRUE(toggle->isCheckEntry(0));
    toggle->setCurrent(0);
    EXPECT_FALSE(toggle->isCheckEntry(0));
    toggle->forget();
}

TEST(OptionMenu, FollowsItsProperty)
{
    auto p = makeProperty(0, 3, 0, 0);
    const char* texts[] = {"zero", "one", "two", "three"};
    auto* m = new COptionMenu(CRect(0, 0, 80, 20), p.get(), texts, 4);
    // The menu registers with the property it is built on, so a change made there selects the
    // entry with that index.
    p->setValue(2.0f);
    EXPECT_STREQ(m->getCurrent()->getTitle(), "two");
    m->forget();
    p->setValue(1.0f); // the menu stopped listening
}

TEST(OptionMenu, PopUpChoosesFromTheScriptAndDismissChangesNothing)
{
    // Declared before the fixture so that the property is destroyed after the menu, which the
    // fixture releases and which still listens to it.
    auto p = makeProperty(0, 3, 0, 0);
    HeadlessFixture fx;
    CountingListener listener;
    COptionMenu* m = abMenu(Pavo::kPopupStyle | Pavo::kMultipleCheckStyle, &listener);
    m->setAttachedProperty(p.get());
    m->setPrefixNumbers(3);
    fx.frame->addView(m);
    m->setValue(2);

    // The answer has to be queued first, because the menu opens and finishes inside the mouse
    // call. Path 3 counts the separator and means C.
    fx.window.menus().answer({3});
    fx.window.mouseDown(20, 30, Pavo::kMouseLeft);
    ASSERT_EQ(fx.window.menus().requests().size(), 1u);
    const PlatformUI::MenuRequest& r = fx.window.menus().requests()[0];
    EXPECT_TRUE(r.popup);
    EXPECT_EQ(r.preselected, 2);
    EXPECT_EQ(r.box.left, 10);
    EXPECT_EQ(r.box.bottom, 40);
    EXPECT_EQ(r.titles[0], "01 A");
    EXPECT_TRUE(r.checked[2]);
    EXPECT_EQ(m->getCurrentIndex(true), 3);
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 3.0f);
    ASSERT_EQ(listener.changed.size(), 1u);
    long index = 0;
    EXPECT_EQ(m->getLastItemMenu(index), m);
    EXPECT_EQ(index, 3);

    // Dismissed, and a separator or a middle click choose nothing.
    for (const std::vector<long>& path : {std::vector<long>{}, std::vector<long>{1}, std::vector<long>{7}})
    {
        // An empty path stands for a dismissed menu, 1 is the separator, and 7 is past the last
        // entry.
        fx.window.menus().answer(path);
        EXPECT_FALSE(m->popUp());
    }
    EXPECT_EQ(m->getLastItemMenu(index), nullptr);
    EXPECT_EQ(index, -1);
    fx.window.mouseDown(20, 30, Pavo::kMouseMiddle);
    // One request came from the left click and three from the loop; the middle click opened
    // nothing.
    EXPECT_EQ(fx.window.menus().requests().size(), 4u);
    EXPECT_EQ(listener.changed.size(), 1u);
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 3.0f);
}

TEST(OptionMenu, ChoiceInASubmenuGoesToTheSubmenu)
{
    auto p = makeProperty(0, 3, 0, 0);
    HeadlessFixture fx;
    CountingListener outer, inner;
    COptionMenu* m = abMenu(0, &outer);
    auto* sub = new COptionMenu(CRect(0, 0, 0, 0), &inner, 0);
    sub->addEntry("x");
    sub->addEntry("y");
    sub->setAttachedProperty(p.get());
    m->addEntry(sub, "more");
    sub->forget(); // the entry holds it
    fx.frame->addView(m);

    // The path goes through entry 4, the line of the submenu, to its entry 1, y. Value, property
    // and listener call belong to the submenu, and the outer menu keeps -1, no choice.
    fx.window.menus().answer({4, 1});
    EXPECT_TRUE(m->popUp());
    long index = 0;
    EXPECT_EQ(m->getLastItemMenu(index), sub);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(sub->getCurrentIndex(true), 1);
    EXPECT_FLOAT_EQ(p->getCurrentValue(), 1.0f);
    EXPECT_EQ(inner.changed.size(), 1u);
    EXPECT_TRUE(outer.changed.empty());
    EXPECT_EQ(m->getCurrentIndex(true), -1);
    // The submenu's own line is not a choice.
    fx.window.menus().answer({4});
    EXPECT_FALSE(m->popUp());
}

TEST(OptionMenu, WithoutAFrameNothingOpens)
{
    COptionMenu* m = abMenu();
    // The menu was not added to a frame, so it has no window to open in and popUp answers false.
    EXPECT_FALSE(m->popUp());
    m->forget();
}

// Seventy entries at 32 a column need three columns, of 32, 32 and 6. With -1 the screen height
// decides: ten rows fit, so there are seven columns.
TEST(MenuLayout, ColumnsFollowTheMenusCountOrTheScreen)
{
    auto* m = new COptionMenu(CRect(0, 0, 50, 20), nullptr, 0);
    for (int i = 0; i < 70; ++i) m->addEntry("entry");
    const auto measure = [](const char* t) { return 6.0 * static_cast<double>(std::strlen(t)); };
    m->setNbItemsPerColumn(32);
    Layout::Level level = Layout::layout(*m, measure, 2000);
    EXPECT_EQ(level.columns, 3);
    EXPECT_EQ(level.rows[31].left, level.rows[0].left);
    EXPECT_GT(level.rows[32].left, level.rows[31].left);
    EXPECT_EQ(level.rows[32].top, level.rows[0].top);
    EXPECT_EQ(level.entryAt(CPoint(level.rows[40].left + 3, level.rows[40].top + 3)), 40);
    EXPECT_EQ(level.entryAt(CPoint(-5, 5)), -1);

    m->setNbItemsPerColumn(-1);
    level = Layout::layout(*m, measure, 10 * Layout::kRowHeight + 2);
    EXPECT_EQ(level.columns, 7);
    EXPECT_LE(level.size.y, 10 * Layout::kRowHeight + 2);
    m->forget();
}

TEST(MenuLayout, PlacementKeepsTheMenuOnTheScreen)
{
    auto* m = new COptionMenu(CRect(0, 0, 50, 20), nullptr, 0);
    for (int i = 0; i < 5; ++i) m->addEntry("entry");
    const Layout::Level level = Layout::layout(*m, [](const char*) { return 40.0; }, 1000);
    const CRect screen(0, 0, 800, 600);
    struct Case
    {
        CRect box;
        bool popup;
        long selected;
        CPoint expected;
    };
    const double h = level.size.y, w = level.size.x;
    // A popup menu puts the selected entry over the box, moved up and left by 1: entry 2 with rows
    // of 20 gives 100 - 1 - 40 = 59. Entry 4 in the last case would give 10 - 1 - 80 = -71, so the
    // top is held at 0.
    const Case cases[] = {
        {CRect(100, 100, 200, 120), false, -1, CPoint(100, 120)},           // below the box
        {CRect(100, 590, 200, 600), false, -1, CPoint(100, 590 - h)},       // flipped above
        {CRect(790, 100, 800, 120), false, -1, CPoint(800 - w, 120)},       // shifted left
        {CRect(100, 100, 200, 120), true, 2, CPoint(100 - 1, 100 - 1 - 40)}, // entry 2 over the box
        {CRect(100, 10, 200, 30), true, 4, CPoint(99, 0)},                   // kept below the top
    };
    for (const Case& c : cases)
    {
        const CPoint at = Layout::placeRoot(c.box, level, c.popup, c.selected, screen);
        EXPECT_EQ(at.x, c.expected.x) << c.box.left << "," << c.box.top;
        EXPECT_EQ(at.y, c.expected.y) << c.box.left << "," << c.box.top;
    }
    // A submenu opens right of its entry, or left of its parent near the right edge.
    EXPECT_EQ(Layout::placeSubmenu(CRect(100, 50, 200, 70), CRect(99, 0, 201, 200), level, screen).x, 200);
    // Right of the entry the menu would start at 790 and pass 800, so it ends at the parent's left
    // edge, 699, not at the entry's 700.
    EXPECT_EQ(Layout::placeSubmenu(CRect(700, 50, 790, 70), CRect(699, 0, 791, 200), level, screen).x, 699 - w);
    m->forget();
}

TEST(MenuLayout, ArrowKeysSkipWhatCannotBeChosen)
{
    auto* m = new COptionMenu(CRect(0, 0, 50, 20), nullptr, 0);
    m->addEntry("title", -1, CMenuItem::kTitle);
    m->addEntry("a");
    m->addEntry("-");
    m->addEntry("off", -1, CMenuItem::kDisabled);
    m->addEntry("b");
    EXPECT_EQ(Layout::nextSelectable(*m, -1, 1), 1);
    EXPECT_EQ(Layout::nextSelectable(*m, 1, 1), 4);
    EXPECT_EQ(Layout::nextSelectable(*m, 4, 1), 1); // wraps
    // Going up from a, the search passes the title and wraps round to the last entry.
    EXPECT_EQ(Layout::nextSelectable(*m, 1, -1), 4);
    m->forget();
    auto* empty = new COptionMenu(CRect(0, 0, 50, 20), nullptr, 0);
    empty->addSeparator();
    // With nothing to choose, the search ends with -1 instead of going round for ever.
    EXPECT_EQ(Layout::nextSelectable(*empty, -1, 1), -1);
    empty->forget();
}
