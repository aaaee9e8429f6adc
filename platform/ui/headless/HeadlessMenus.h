#pragma once
// The headless form of the platform menu: each pop-up is recorded (the menu, its box in frame
// coordinates, its style and pre-selected entry, the shown titles) and answered from the script the
// test gave: a path of entry positions through submenus, or nothing for a dismissed menu.
// Thread contract: main thread only.

#include "graphics/base/CRect.h"
#include "gui/menu/IPlatformOptionMenu.h"

#include <deque>
#include <string>
#include <vector>

namespace Pavo
{
class CFrame;
}

namespace PlatformUI
{

struct MenuRequest
{
    Pavo::COptionMenu* menu = nullptr;
    Pavo::CRect box;
    bool popup = false;
    // The entry shown selected as the menu opens (pop-ups), -1 for none.
    long preselected = -1;
    std::vector<std::string> titles;
    std::vector<bool> checked;
};

class HeadlessMenus
{
public:
    // The next menu opened follows this path (positions, the last one chosen); an empty path, or no
    // script at all, dismisses it.
    void answer(std::vector<long> path) { script.push_back(std::move(path)); }
    const std::vector<MenuRequest>& requests() const { return opened; }
    void clear()
    {
        opened.clear();
        script.clear();
    }

    Pavo::PlatformMenuChoice open(Pavo::CFrame* frame, Pavo::COptionMenu* menu);

private:
    std::deque<std::vector<long>> script;
    std::vector<MenuRequest> opened;
};

class HeadlessOptionMenu : public Pavo::IPlatformOptionMenu
{
public:
    HeadlessOptionMenu(Pavo::CFrame* f, HeadlessMenus* m) : frame(f), menus(m) {}
    Pavo::PlatformMenuChoice openMenu(Pavo::COptionMenu* menu) override
    {
        return menus ? menus->open(frame, menu) : Pavo::PlatformMenuChoice{};
    }

private:
    Pavo::CFrame* frame;
    HeadlessMenus* menus;
};

} // namespace PlatformUI
