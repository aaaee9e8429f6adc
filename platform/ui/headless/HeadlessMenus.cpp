/*
 * Records what a menu would show, then follows the next scripted path of entry positions through
 * the submenus to a choice, without displaying anything.
 */
#include "platform/ui/headless/HeadlessMenus.h"

#include "gui/frame/CFrame.h"
#include "gui/menu/COptionMenu.h"
#include "gui/menu/MenuLayout.h"

namespace PlatformUI
{

Pavo::PlatformMenuChoice HeadlessMenus::open(Pavo::CFrame* frame, Pavo::COptionMenu* menu)
{
    if (!frame || !menu) return {};
    MenuRequest request;
    request.menu = menu;
    request.box = frame->localRectToFrameRect(menu, menu->getViewSize());
    request.popup = menu->getStyle() & Pavo::kPopupStyle;
    // Only a popup has a current entry to start from; other menus record -1.
    request.preselected = request.popup ? static_cast<long>(menu->getValue()) : -1;
    char title[Pavo::MenuLayout::kTitleSize];
    for (long i = 0; i < menu->getNbEntries(); ++i)
    {
        Pavo::MenuLayout::shownTitle(*menu, i, title, sizeof(title));
        request.titles.emplace_back(title);
        request.checked.push_back(menu->getEntry(i)->isChecked());
    }
    opened.push_back(std::move(request));

    if (script.empty()) return {};
    // The path is used up even if it leads nowhere, so the next menu gets the next path.
    const std::vector<long> path = std::move(script.front());
    script.pop_front();
    // Walk down the submenus; the last position must be an entry that can be chosen.
    Pavo::COptionMenu* level = menu;
    // For the path 2, 0, entry 2 must have a submenu and entry 0 inside it must be choosable; the
    // answer is that submenu with position 0.
    for (size_t i = 0; i < path.size(); ++i)
    {
        Pavo::CMenuItem* item = path[i] >= 0 ? level->getEntry(path[i]) : nullptr;
        if (!item) return {};
        if (i + 1 < path.size())
        {
            level = item->getSubmenu();
            if (!level) return {};
        }
        else if (!item->isChoosable())
        {
            return {};
        }
    }
    // An empty path means no choice, and back() needs at least one element.
    if (path.empty()) return {};
    return Pavo::PlatformMenuChoice{level, path.back()};
}

} // namespace PlatformUI
