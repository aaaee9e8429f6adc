/*
 * Computes titles, row geometry, window positions and keyboard moves for an option menu, keeping
 * no state between calls. layout measures the text shownTitle builds and lays out rows relative to
 * the level's own corner. placeRoot and placeSubmenu then turn that level into a screen position,
 * both ending in keepOnScreen.
 */
#include "gui/menu/MenuLayout.h"

#include "core/text/Format.h"
#include "gui/menu/COptionMenu.h"

#include <algorithm>

namespace Pavo
{

namespace MenuLayout
{

void shownTitle(const COptionMenu& menu, long i, char* out, size_t capacity)
{
    const CMenuItem* item = menu.getEntry(i);
    const char* title = item ? item->getTitle() : "";
    // The numbering formats are ours; the title always goes through "%s".
    switch (menu.getPrefixNumbers())
    {
    // Entry 0 named "Saw" becomes " 1 Saw", "01 Saw" or "001 Saw" in these three cases.
    case 2: Core::formatText(out, capacity, "%1ld %s", i + 1, title); break;
    case 3: Core::formatText(out, capacity, "%02ld %s", i + 1, title); break;
    case 4: Core::formatText(out, capacity, "%03ld %s", i + 1, title); break;
    default: Core::copyText(out, capacity, title); break;
    }
}

long Level::entryAt(const CPoint& p) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].pointInside(p)) return static_cast<long>(i);
    return -1;
}

Level layout(const COptionMenu& menu, const std::function<double(const char*)>& measure, double maxHeight,
             double minWidth)
{
    Level level;
    const long count = menu.getNbEntries();
    long perColumn = menu.getNbItemsPerColumn();
    if (perColumn <= 0)
    {
        // As many rows as the screen holds; separators are counted as full rows to stay on the safe side.
        perColumn = std::max(1L, static_cast<long>((maxHeight - 2 * kBorder) / kRowHeight));
    }
    double width = kMinColumnWidth;
    char title[kTitleSize];
    for (long i = 0; i < count; ++i)
    {
        shownTitle(menu, i, title, sizeof(title));
        width = std::max(width, measure(title) + kCheckWidth + kArrowWidth);
    }
    // The cap applies to titles only: minWidth is taken last, so a box 600 wide gives columns of
    // 598, and the two borders bring a single column back to 600.
    width = std::max(std::min(width, kMaxColumnWidth), minWidth - 2 * kBorder);
    double x = kBorder, y = kBorder, tallest = 0;
    long inColumn = 0;
    for (long i = 0; i < count; ++i)
    {
        // Wrapping just before a row is placed keeps a full last column from opening an empty one:
        // 20 entries at 20 per column stay in one column.
        if (inColumn == perColumn)
        {
            x += width;
            y = kBorder;
            inColumn = 0;
            ++level.columns;
        }
        const double h = menu.getEntry(i)->isSeparator() ? kSeparatorHeight : kRowHeight;
        level.rows.emplace_back(x, y, x + width, y + h);
        y += h;
        tallest = std::max(tallest, y);
        ++inColumn;
    }
    // x is still the left edge of the last column. An empty menu gets the height of one row plus a
    // border, 21.
    level.size = CPoint(x + width + kBorder, std::max(tallest, kRowHeight) + kBorder);
    return level;
}

namespace
{
CPoint keepOnScreen(CPoint origin, const CPoint& size, const CRect& screen)
{
    // The outer max wins, so a level larger than the screen keeps its left and top edges visible
    // and runs off the far side.
    origin.x = std::max(screen.left, std::min(origin.x, screen.right - size.x));
    origin.y = std::max(screen.top, std::min(origin.y, screen.bottom - size.y));
    return origin;
}
} // namespace

CPoint placeRoot(const CRect& box, const Level& level, bool popup, long selected, const CRect& screen)
{
    CPoint origin(box.left, box.bottom);
    if (popup)
    {
        const long row = selected >= 0 && static_cast<size_t>(selected) < level.rows.size() ? selected : 0;
        const CRect entry = level.rows.empty() ? CRect(0, 0, 0, 0) : level.rows[static_cast<size_t>(row)];
        // Subtracting the row's offset puts that row on the box: the third plain row starts at 41,
        // so a box at 300 opens the window at 259.
        origin = CPoint(box.left - entry.left, box.top - entry.top);
    }
    else if (origin.y + level.size.y > screen.bottom && box.top - level.size.y >= screen.top)
    {
        origin.y = box.top - level.size.y;
    }
    return keepOnScreen(origin, level.size, screen);
}

CPoint placeSubmenu(const CRect& entry, const CRect& parentLevel, const Level& level, const CRect& screen)
{
    // Rows start one border down, so this lines the first row up with the entry.
    CPoint origin(entry.right, entry.top - kBorder);
    if (origin.x + level.size.x > screen.right) origin.x = parentLevel.left - level.size.x;
    return keepOnScreen(origin, level.size, screen);
}

bool isSelectable(const COptionMenu& menu, long i)
{
    const CMenuItem* item = i >= 0 ? menu.getEntry(i) : nullptr;
    return item && !(item->getFlags() & (CMenuItem::kSeparator | CMenuItem::kTitle | CMenuItem::kDisabled));
}

long nextSelectable(const COptionMenu& menu, long from, int step)
{
    const long count = menu.getNbEntries();
    if (count <= 0) return -1;
    // A start outside the list makes the first step land on entry 0 going down, or on the last
    // entry going up.
    long i = from < 0 ? (step > 0 ? -1 : count) : from;
    for (long tries = 0; tries < count; ++tries)
    {
        // Adding count keeps the remainder from going negative: from 0 with step -1 and 5 entries
        // gives 4. The last try comes back to the starting entry itself.
        i = (i + step + count) % count;
        if (isSelectable(menu, i)) return i;
    }
    return -1;
}

} // namespace MenuLayout

} // namespace Pavo
