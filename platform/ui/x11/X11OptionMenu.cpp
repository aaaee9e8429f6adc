/*
 * Shows an option menu as a stack of popup windows, one per open submenu level, and blocks in a
 * nested event loop until an entry is chosen or the menu is dismissed. openMenu places the root
 * level, grabs pointer and keyboard, and registers with the view, whose pump then feeds events
 * back through handleX11Event. Those handlers only change the level stack or set choice and done;
 * the loop sees done and openMenu returns the choice. The last level in the stack is always the
 * deepest submenu, and keys act on it. Closing the view from inside the loop ends the menu with an
 * empty choice.
 */
#include "platform/ui/x11/X11OptionMenu.h"

#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "gui/frame/CFrame.h"
#include "gui/menu/COptionMenu.h"
#include "platform/ui/x11/X11ErrorTrap.h"
#include "platform/ui/x11/X11Frame.h"
#include "platform/ui/x11/X11PopupWindow.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>

namespace PlatformUI
{

using Pavo::CColor;
using Pavo::CRect;
namespace Layout = Pavo::MenuLayout;

namespace
{
// No KeyReleaseMask: the menu acts on presses alone.
constexpr long kMenuEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
constexpr unsigned kPointerGrabEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// How long the modal loop sleeps between looks at the connection; the editor idles at this pace.
constexpr int kLoopMs = 25;
// A release this long after the menu opened chooses even without a click inside (press, drag, release).
constexpr unsigned long kHoldReleaseMs = 300;
// Grabs fail while the server has not mapped the window yet: a few tries, a few ms apart.
constexpr int kGrabTries = 20;
// In microseconds: 20 tries of 5000 each wait about 100 ms in all before the menu gives up.
constexpr useconds_t kGrabRetryUs = 5000;
// Used for measuring in openLevel and for drawing in draw; the two must agree or titles outgrow
// the width laid out for them.
constexpr double kMenuFontSize = 12.0;
// Shortens separator lines at both ends; the titles are placed without it.
constexpr double kTextInset = 4.0;
constexpr double kTitleIndent = 10.0;

const CColor kMenuBack(38, 40, 44, 255);
const CColor kMenuBorder(96, 100, 108, 255);
const CColor kMenuText(228, 230, 234, 255);
const CColor kMenuTitleText(150, 170, 200, 255);
const CColor kMenuDisabledText(112, 116, 122, 255);
const CColor kMenuHighlight(62, 104, 168, 255);
const CColor kMenuSeparator(76, 80, 88, 255);

// One observer serves all menus; runModalLoop calls it on each full pass if it is set.
X11OptionMenu::Observer gObserver;
} // namespace

void X11OptionMenu::setObserver(Observer observer)
{
    gObserver = std::move(observer);
}

// The remember here is paired with the forget in the destructor.
X11OptionMenu::X11OptionMenu(Pavo::CFrame* f, X11Frame* v) : frame(f), view(v)
{
    if (view) view->remember();
}

// finish comes before forget because it still uses the view's connection.
X11OptionMenu::~X11OptionMenu()
{
    finish();
    if (view) view->forget();
}

// Runs the whole life of one menu. Any failure on the way gives an empty choice, the same answer
// as a dismissed menu. The state is reset first, so nothing from an earlier opening leaks into
// this one.
Pavo::PlatformMenuChoice X11OptionMenu::openMenu(Pavo::COptionMenu* menu)
{
    if (!menu || !frame || !view || view->isWindowLost() || !view->getDisplay() || !view->getWindow()) return {};
    display = view->getDisplay();
    choice = {};
    done = false;
    pressSeen = false;
    openTimeKnown = false;

    if (!placeBox(menu)) return {};
    if (!openLevel(menu, box, true)) return {};
    if (!grabInput())
    {
        // The root level is already on the screen here, so it has to be taken down again.
        finish();
        return {};
    }
    // From here until removeEventClient the view offers its events to this menu and tells it
    // through frameClosing when it closes.
    view->addEventClient(this);
    runModalLoop();
    view->removeEventClient(this);
    const Pavo::PlatformMenuChoice result = choice;
    finish();
    return result;
}

// Fills box and screen in root window coordinates, the ones the popup windows and the pointer
// handling use. It fails when the view's window can't be translated to the root window.
bool X11OptionMenu::placeBox(Pavo::COptionMenu* menu)
{
    // The box on the screen: frame coordinates, then the window's place on the root window.
    box = frame->localRectToFrameRect(menu, menu->getViewSize());
    frame->convertPluginToWorld(box);
    X11ErrorTrap trap(display);
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, view->getWindow(), DefaultRootWindow(display), 0, 0, &rootX, &rootY,
                               &child) ||
        trap.sync())
        return false;
    // With the view's window at 300,200 on the root, a box whose corner is 10,20 moves to 310,220.
    box.offset(rootX, rootY);
    screen = CRect(0, 0, DisplayWidth(display, DefaultScreen(display)),
                   DisplayHeight(display, DefaultScreen(display)));
    return true;
}

// Needs the root level to exist, as its window takes the grab. Both grabs must succeed in the same
// try.
bool X11OptionMenu::grabInput()
{
    // Modal: every pointer and key event comes to the top level's window until the menu closes.
    const Window grabWindow = levels.front().window->id();
    // Gets the pending map request to the server before the first try, since a window that is not
    // viewable can't be grabbed.
    XSync(display, False);
    for (int i = 0; i < kGrabTries && !grabbed; ++i)
    {
        const int pointer = XGrabPointer(display, grabWindow, False, kPointerGrabEvents, GrabModeAsync, GrabModeAsync,
                                         None, None, CurrentTime);
        // The keyboard is tried only once the pointer is held; GrabNotViewable merely stands in
        // for a failure otherwise.
        const int keyboard = pointer == GrabSuccess
                                 ? XGrabKeyboard(display, grabWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime)
                                 : GrabNotViewable;
        if (pointer == GrabSuccess && keyboard == GrabSuccess)
        {
            grabbed = true;
            break;
        }
        // A pointer grab without the keyboard is given back, so each try starts with neither held.
        if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
        XSync(display, False);
        usleep(kGrabRetryUs);
    }
    return grabbed;
}

// Waits, pumps the view and idles the editor until done is set. Both pump and idle can run code
// that closes the view, so done and isWindowLost are tested again before more work is done.
void X11OptionMenu::runModalLoop()
{
    const int fd = ConnectionNumber(display);
    auto lastIdle = std::chrono::steady_clock::now();
    while (!done)
    {
        if (view->isWindowLost())
        {
            choice = {};
            break;
        }
        pollfd watch{fd, POLLIN, 0};
        // Events already read into Xlib's queue don't make the descriptor readable, so polling
        // with a filled queue could sleep while input waits.
        if (XPending(display) == 0) poll(&watch, 1, kLoopMs);
        view->pump();
        if (done) break;
        // The editor keeps drawing (meters, readouts) while its menu is open.
        const auto now = std::chrono::steady_clock::now();
        // Pointer motion can wake the loop far more often than every 25 ms; the time test keeps
        // idle from running on each wake.
        if (now - lastIdle >= std::chrono::milliseconds(kLoopMs))
        {
            lastIdle = now;
            if (frame && !view->isWindowLost()) frame->idle();
        }
        if (gObserver)
        {
            std::vector<Window> ids;
            for (const Level& level : levels) ids.push_back(level.window->id());
            gObserver(ids);
        }
    }
}

// Ends the loop and releases grabs and windows. It is called from openMenu, frameClosing and the
// destructor, so it must bear being repeated: grabbed is cleared after the release, and a null
// display leaves only done to set.
void X11OptionMenu::finish()
{
    done = true;
    if (!display) return;
    X11ErrorTrap trap(display);
    if (grabbed)
    {
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
        grabbed = false;
    }
    levels.clear();
    // Makes the server work through the requests above while the trap can still catch their
    // errors.
    XSync(display, False);
}

// Called by the view when it closes, possibly from within the pump of runModalLoop. finish sets
// done, which ends that loop, and the null display keeps later calls of finish off the connection.
void X11OptionMenu::frameClosing()
{
    choice = {};
    if (view && view->isConnectionDead())
    {
        // The server is gone: nothing to release, and no X call may follow.
        for (Level& level : levels) level.window->abandon();
        // The levels go only after abandon, because clearing the stack destroys their popup
        // windows.
        levels.clear();
        grabbed = false;
        display = nullptr;
    }
    finish();
    display = nullptr;
}

// Lays out, places and shows one level on top of the stack. For a submenu, anchor is the parent's
// row in screen coordinates and the parent must be the last level, so callers close deeper ones
// first. On failure the stack stays as it was.
bool X11OptionMenu::openLevel(Pavo::COptionMenu* menu, const CRect& anchor, bool root)
{
    Level level;
    level.menu = menu;
    // Titles are measured on a one-pixel surface: only the font matters.
    uint32_t pixel = 0;
    QuarnAGG renderer;
    renderer.attach(reinterpret_cast<unsigned char*>(&pixel), 1, 1, sizeof(pixel));
    Pavo::CDrawContext measure(&renderer, nullptr);
    measure.setFont(Pavo::kNormalFont, kMenuFontSize);
    level.layout = Layout::layout(*menu, [&](const char* t) { return measure.getStringWidth(t); }, screen.height(),
                                  root ? anchor.width() : 0);
    const bool popup = menu->getStyle() & Pavo::kPopupStyle;
    // Rounds the control's float value to the nearest entry index: 1.6 becomes 2.
    const long current = static_cast<long>(std::floor(menu->getValue() + 0.5f));
    const Pavo::CPoint origin =
        root ? Layout::placeRoot(anchor, level.layout, popup, current, screen)
             : Layout::placeSubmenu(anchor, levels.back().window->screenRect(), level.layout, screen);
    const CRect rect(origin.x, origin.y, origin.x + level.layout.size.x, origin.y + level.layout.size.y);
    level.window = std::make_unique<X11PopupWindow>(display, view->getVisual(), view->getColormap(), rect, kMenuEvents);
    if (!level.window->valid()) return false;
    // Only a popup-style root starts with its current entry highlighted; other levels start with
    // what a new Level holds.
    if (root && popup && Layout::isSelectable(*menu, current)) level.highlighted = current;
    // This may move the stored levels, so a Level reference a caller took before is no longer
    // valid afterwards.
    levels.push_back(std::move(level));
    draw(levels.back());
    return true;
}

// keep is a count and not an index: 1 leaves just the root level.
void X11OptionMenu::closeLevelsAbove(size_t keep)
{
    while (levels.size() > keep) levels.pop_back();
}

// Repaints the whole level in the window's own coordinates, with the origin at its top left, and
// then presents it. Expose events need only the present, as the picture stays in the popup's
// surface.
void X11OptionMenu::draw(Level& level)
{
    Pavo::CDrawContext* c = level.window->drawContext();
    const Pavo::COptionMenu& menu = *level.menu;
    const CRect whole(0, 0, level.layout.size.x, level.layout.size.y);
    c->setFillColor(kMenuBack);
    c->drawRect(whole, Pavo::kDrawFilled);
    c->setFrameColor(kMenuBorder);
    c->setLineWidth(1);
    // One pixel less on the right and bottom keeps the stroke inside: a 120 wide level is stroked
    // up to 119.
    c->drawRect(CRect(0, 0, whole.right - 1, whole.bottom - 1), Pavo::kDrawStroked);
    c->setFont(Pavo::kNormalFont, kMenuFontSize);
    const long value = static_cast<long>(std::floor(menu.getValue() + 0.5f));
    const bool valueChecked = !(menu.getStyle() & Pavo::kCheckStyle) && (menu.getStyle() & Pavo::kMultipleCheckStyle);
    char title[Layout::kTitleSize];
    for (long i = 0; i < menu.getNbEntries(); ++i)
    {
        const Pavo::CMenuItem* item = menu.getEntry(i);
        // The layout holds one row for each entry, separators included, so an entry's index is
        // also its row's.
        const CRect& row = level.layout.rows[static_cast<size_t>(i)];
        if (item->isSeparator())
        {
            // Puts the line on a whole pixel: a row at 40 with height 9 has its middle at 44.5 and
            // gets 44.
            const double y = std::floor(row.top + row.height() / 2);
            c->setFrameColor(kMenuSeparator);
            c->line(row.left + kTextInset, y, row.right - kTextInset, y);
            continue;
        }
        if (i == level.highlighted)
        {
            c->setFillColor(kMenuHighlight);
            c->drawRect(row, Pavo::kDrawFilled);
        }
        // Disabled wins over title, so a disabled title line takes the disabled colour.
        const CColor ink = !item->isEnabled() ? kMenuDisabledText : item->isTitle() ? kMenuTitleText : kMenuText;
        if (item->isChecked() || (valueChecked && i == value))
        {
            // A tick drawn as two strokes, so no glyph of the font is needed.
            const double x = row.left + 5, y = row.top + row.height() / 2;
            c->setFrameColor(ink);
            c->setLineWidth(2);
            c->line(x, y, x + 3, y + 4);
            c->line(x + 3, y + 4, x + 9, y - 4);
            // Separators set only their colour, so a later one would be drawn two pixels wide
            // without this.
            c->setLineWidth(1);
        }
        if (item->getSubmenu())
        {
            const double x = row.right - 12, y = row.top + row.height() / 2;
            // A triangle pointing right, 5 wide and 8 high, centred on the row's middle.
            const Pavo::CPoint arrow[3] = {{x, y - 4}, {x + 5, y}, {x, y + 4}};
            c->setFillColor(ink);
            c->drawPolygon(arrow, 3, Pavo::kDrawFilled, true);
        }
        Layout::shownTitle(menu, i, title, sizeof(title));
        c->setFontColor(ink);
        // Title lines stand one indentation level in, as the platform menus show them.
        const double indent = item->isTitle() ? kTitleIndent : 0;
        c->drawString(title, CRect(row.left + Layout::kCheckWidth + indent, row.top,
                                   row.right - Layout::kArrowWidth, row.bottom),
                      true, Pavo::kLeftText);
    }
    level.window->present();
}

// Gives the index of the level under a screen position, or -1. The search runs from the deepest
// level down, so where a submenu overlaps its parent the submenu is found.
int X11OptionMenu::levelAt(int rootX, int rootY) const
{
    for (int i = static_cast<int>(levels.size()) - 1; i >= 0; --i)
        if (levels[static_cast<size_t>(i)].window->screenRect().pointInside(Pavo::CPoint(rootX, rootY))) return i;
    return -1;
}

// An entry of -1 clears the highlight.
void X11OptionMenu::highlight(size_t index, long entry)
{
    Level& level = levels[index];
    // Spares a full repaint for every pointer move within one row.
    if (level.highlighted == entry) return;
    level.highlighted = entry;
    draw(level);
}

// Makes the stack follow the pointer. Outside all levels nothing changes, so an open submenu
// survives the pointer crossing a gap.
void X11OptionMenu::pointerAt(int rootX, int rootY)
{
    const int at = levelAt(rootX, rootY);
    if (at < 0) return;
    Level& level = levels[static_cast<size_t>(at)];
    const CRect& r = level.window->screenRect();
    const long entry = level.layout.entryAt(Pavo::CPoint(rootX - r.left, rootY - r.top));
    // Rows that can't be selected count as none, which clears the highlight and closes the
    // submenus below.
    const long shown = Layout::isSelectable(*level.menu, entry) ? entry : -1;
    // Moving within a level closes the submenus of other entries and opens the one pointed at.
    const bool keepsChild = shown >= 0 && levels.size() > static_cast<size_t>(at) + 1 &&
                            level.highlighted == shown;
    // Say entry 2 of the root has its submenu open. Staying on 2 keeps both levels and skips the
    // opening below; moving to 3 cuts the stack to one level first.
    if (!keepsChild) closeLevelsAbove(static_cast<size_t>(at) + 1);
    highlight(static_cast<size_t>(at), shown);
    const Pavo::CMenuItem* item = shown >= 0 ? level.menu->getEntry(shown) : nullptr;
    if (item && item->getSubmenu() && levels.size() == static_cast<size_t>(at) + 1)
    {
        CRect anchor = level.layout.rows[static_cast<size_t>(shown)];
        anchor.offset(r.left, r.top);
        // Comes last because adding a level may invalidate the level reference used above.
        openLevel(item->getSubmenu(), anchor, false);
    }
}

// Acts on an entry: one with a submenu opens it and the menu goes on, while a choosable one is
// stored and ends the loop. Anything else is ignored.
void X11OptionMenu::choose(size_t index, long entry)
{
    Level& level = levels[index];
    const Pavo::CMenuItem* item = level.menu->getEntry(entry);
    if (!item || entry < 0) return;
    if (item->getSubmenu())
    {
        if (!item->isEnabled()) return;
        closeLevelsAbove(index + 1);
        CRect anchor = level.layout.rows[static_cast<size_t>(entry)];
        anchor.offset(level.window->screenRect().left, level.window->screenRect().top);
        // Opened this way, the submenu starts with an entry highlighted, so the arrow keys can go
        // on from there.
        if (openLevel(item->getSubmenu(), anchor, false))
            highlight(levels.size() - 1, Layout::nextSelectable(*item->getSubmenu(), -1, 1));
        return;
    }
    if (!item->isChoosable()) return;
    choice = Pavo::PlatformMenuChoice{level.menu, entry};
    done = true;
}

// Handles the button going up, which chooses after a press inside the menu or after a long enough
// hold. Otherwise the release of the click that opened the menu would choose at once.
void X11OptionMenu::release(int rootX, int rootY, unsigned long time)
{
    const int at = levelAt(rootX, rootY);
    if (at < 0) return;
    // With openTime 1000, a release at 1250 is too early and one at 1300 counts as held.
    const bool held = openTimeKnown && time - openTime >= kHoldReleaseMs;
    if (!pressSeen && !held) return;
    Level& level = levels[static_cast<size_t>(at)];
    const CRect& r = level.window->screenRect();
    const long entry = level.layout.entryAt(Pavo::CPoint(rootX - r.left, rootY - r.top));
    const Pavo::CMenuItem* item = level.menu->getEntry(entry);
    // Entries with a submenu are left out, as pointing at them has already opened it.
    if (entry >= 0 && item && !item->getSubmenu()) choose(static_cast<size_t>(at), entry);
}

void X11OptionMenu::key(XKeyEvent& event)
{
    // Index 0 is the key's unshifted symbol, so Shift doesn't change what a key does here.
    const KeySym sym = XLookupKeysym(&event, 0);
    if (levels.empty()) return;
    const size_t deepest = levels.size() - 1;
    Level& level = levels[deepest];
    switch (sym)
    {
    case XK_Escape:
        choice = {};
        done = true;
        break;
    case XK_Up:
    case XK_KP_Up: highlight(deepest, Layout::nextSelectable(*level.menu, level.highlighted, -1)); break;
    case XK_Down:
    case XK_KP_Down: highlight(deepest, Layout::nextSelectable(*level.menu, level.highlighted, 1)); break;
    case XK_Right:
    case XK_KP_Right:
    {
        const Pavo::CMenuItem* item = level.menu->getEntry(level.highlighted);
        if (level.highlighted >= 0 && item && item->getSubmenu()) choose(deepest, level.highlighted);
        break;
    }
    case XK_Left:
    case XK_KP_Left:
        // Closes just the deepest level: with three open, deepest is 2 and two are kept. The root
        // stays, and only Escape dismisses the whole menu.
        if (deepest > 0) closeLevelsAbove(deepest);
        break;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        if (level.highlighted >= 0) choose(deepest, level.highlighted);
        break;
    default: break;
    }
}

// Takes events addressed to one of the menu's windows and returns false for others, which the view
// then handles itself. Under the grab, pointer and key events are reported to the root level's
// window wherever the pointer is, so positions are read as root coordinates and matched to a level
// by levelAt.
bool X11OptionMenu::handleX11Event(XEvent& event)
{
    int owner = -1;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].window->id() == event.xany.window) owner = static_cast<int>(i);
    if (owner < 0) return false;
    switch (event.type)
    {
    case Expose:
        // A count above 0 means more exposures follow; one present after the last covers them.
        if (event.xexpose.count == 0) levels[static_cast<size_t>(owner)].window->present();
        break;
    case MotionNotify:
        // Skips to the newest queued position, so a burst of moves doesn't open and repaint levels
        // it only passed through.
        while (XCheckTypedWindowEvent(display, event.xany.window, MotionNotify, &event)) {}
        if (!openTimeKnown)
        {
            // The hold is timed from the first motion or press the menu receives, because the
            // release carries the same server clock.
            openTime = event.xmotion.time;
            openTimeKnown = true;
        }
        pointerAt(event.xmotion.x_root, event.xmotion.y_root);
        break;
    case ButtonPress:
        if (!openTimeKnown)
        {
            openTime = event.xbutton.time;
            openTimeKnown = true;
        }
        if (levelAt(event.xbutton.x_root, event.xbutton.y_root) < 0)
        {
            // A click outside dismisses; it is not passed on, as it only closed the menu.
            choice = {};
            done = true;
            break;
        }
        // From now on a release inside the menu may choose, however short the click.
        pressSeen = true;
        pointerAt(event.xbutton.x_root, event.xbutton.y_root);
        break;
    case ButtonRelease: release(event.xbutton.x_root, event.xbutton.y_root, event.xbutton.time); break;
    case KeyPress: key(event.xkey); break;
    default: break;
    }
    return true;
}

} // namespace PlatformUI
