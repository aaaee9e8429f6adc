#pragma once
// What a platform menu needs to show an option menu that does not depend on the window system:
// the shown titles (with their numbering), the rows and columns of a level, where a level opens
// (over the box for pop-ups, below it for pull-downs, a submenu beside its entry, all kept on the
// screen) and which entry the arrow keys move to. Thread contract: main thread only.

#include "graphics/base/CRect.h"

#include <functional>
#include <vector>

namespace Pavo
{

class COptionMenu;

namespace MenuLayout
{

constexpr double kRowHeight = 20.0;
constexpr double kSeparatorHeight = 9.0;
// Room left of a title for the check mark, right of it for the submenu arrow.
constexpr double kCheckWidth = 18.0;
constexpr double kArrowWidth = 18.0;
constexpr double kMinColumnWidth = 60.0;
constexpr double kMaxColumnWidth = 480.0;
constexpr double kBorder = 1.0;
// Longest shown title, numbering included, in bytes with the closing zero.
constexpr size_t kTitleSize = 256;

// The shown title of entry i: the numbering prefixNumbers asks for, then the title.
void shownTitle(const COptionMenu& menu, long i, char* out, size_t capacity);

struct Level
{
    // Rectangles of the entries relative to the level's window, one per entry.
    std::vector<CRect> rows;
    CPoint size;
    int columns = 1;
    // The entry under a point of the level's window, -1 for none (borders, separators count as rows).
    long entryAt(const CPoint& p) const;
};

// Rows of a level: entries per column are the menu's own count when it sets one, else as many as fit
// in maxHeight. measure gives a title's width in pixels. Columns are at least minWidth wide (a
// menu is as wide as its box).
Level layout(const COptionMenu& menu, const std::function<double(const char*)>& measure, double maxHeight,
             double minWidth = 0);

// Where a level's window goes (screen coordinates) for a box given in screen coordinates.
// Pull-down: below the box, or above it when there is no room below. Pop-up: over the box, with
// entry `selected` (or the first) over it. Either is then shifted into the screen.
CPoint placeRoot(const CRect& box, const Level& level, bool popup, long selected, const CRect& screen);
// A submenu beside its entry (the entry's rectangle in screen coordinates): right of it, or left of
// the parent level when there is no room on the right; shifted into the screen.
CPoint placeSubmenu(const CRect& entry, const CRect& parentLevel, const Level& level, const CRect& screen);

// The next entry from `from` in direction step (+1 / -1) that a user can land on (not a separator, a
// title or disabled), wrapping around; -1 when there is none. from -1 starts before the first.
long nextSelectable(const COptionMenu& menu, long from, int step);
bool isSelectable(const COptionMenu& menu, long i);

} // namespace MenuLayout

} // namespace Pavo
