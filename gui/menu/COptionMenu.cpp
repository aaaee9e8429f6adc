/*
 * Runs a menu control whose state is a list of counted entries and a current index, from which the
 * text of the box is drawn. Code moves the index with setCurrent, a number moves it through
 * setValue, and the attached property does so through parameterChanged. A click goes from
 * onMouseDown to popUp, which waits in the platform menu and then passes the choice to the menu
 * holding the entry, its property and its listener, between beginEdit and endEdit. The index
 * starts at -1, which getEntry reads as the first entry.
 */
#include "gui/menu/COptionMenu.h"

#include "core/params/ParameterProperty.h"
#include "graphics/png/CBitmap.h"
#include "gui/frame/CFrame.h"
#include "gui/menu/IPlatformOptionMenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Pavo
{

namespace
{
// A value that is a whole index stored as a float lands on it despite rounding.
constexpr double kIndexRounding = 0.02;
} // namespace

COptionMenu::COptionMenu(const CRect& rect, CControlListener* l, long t, CBitmap* background, CBitmap* open,
                         long bits)
    : CParamDisplay(rect, background, bits), openBitmap(open)
{
    listener = l;
    tag = t;
    if (openBitmap) openBitmap->remember();
}

COptionMenu::COptionMenu(const CRect& rect, Arvo::ParameterProperty* property, const char** entryTexts,
                         int32_t count)
    : CParamDisplay(rect, nullptr, 0), texts(entryTexts), textCount(count)
{
    // Entries are added before the menu registers as a listener, because setValue drops an index
    // that has no entry yet.
    for (int32_t i = 0; entryTexts && i < count; ++i) addEntry(entryTexts[i], -1, 0);
    attachedProperty = property;
    listenedProperty = property;
    if (property) property->AddListener(this, true);
}

COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other), items(other.items), currentIndex(other.currentIndex), openBitmap(other.openBitmap),
      lastButtons(0), itemsPerColumn(other.itemsPerColumn)
{
    // The copy shares the entries rather than cloning them, so a title or check changed through
    // one menu shows in both. listenedProperty stays null, as this constructor registers with no
    // property.
    for (CMenuItem* item : items) item->remember();
    if (openBitmap) openBitmap->remember();
}

COptionMenu::~COptionMenu()
{
    // Unregistering comes first, so the property no longer holds this listener while the entries
    // are released.
    if (listenedProperty) listenedProperty->ForgetListener(this);
    listenedProperty = nullptr;
    removeAllEntry();
    if (openBitmap) openBitmap->forget();
}

CView* COptionMenu::newCopy() const
{
    return new COptionMenu(*this);
}

bool COptionMenu::isTypeOf(const char* name) const
{
    return sameName(name, "COptionMenu") || CParamDisplay::isTypeOf(name);
}

// Entries -------------------------------------------------------------------------------------------------

CMenuItem* COptionMenu::addEntry(CMenuItem* item, long index)
{
    if (!item) return nullptr;
    // The list takes over the caller's reference without adding one. With three entries, index 1
    // inserts before the second, while -1 or 3 appends.
    if (index < 0 || index >= getNbEntries())
        items.push_back(item);
    else
        items.insert(items.begin() + index, item);
    return item;
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title)
{
    // The new entry remembers the submenu itself, so the caller still owns the reference it had.
    return addEntry(new CMenuItem(title, 0, nullptr, 0, submenu));
}

CMenuItem* COptionMenu::addEntry(const char* title, long index, long flags)
{
    // Only a lone "-" makes a separator; a title such as "-6 dB" stays an ordinary entry.
    if (title && std::strcmp(title, "-") == 0) return addSeparator();
    return addEntry(new CMenuItem(title, flags), index);
}

CMenuItem* COptionMenu::addSeparator()
{
    return addEntry(new CMenuItem("", CMenuItem::kSeparator));
}

CMenuItem* COptionMenu::getEntry(long index) const
{
    if (items.empty() || index >= getNbEntries()) return nullptr;
    // A negative index is raised to 0, so getCurrent gives the first entry before anything was
    // chosen. Callers that change or query one entry by index test for negatives themselves.
    return items[static_cast<size_t>(std::max(index, 0L))];
}

CMenuItem* COptionMenu::getCurrent() const
{
    return getEntry(currentIndex);
}

long COptionMenu::getCurrentIndex(bool countSeparators) const
{
    if (countSeparators) return currentIndex;
    long separators = 0;
    const long last = currentIndex < 0 ? getNbEntries() - 1 : std::min(currentIndex, getNbEntries() - 1);
    for (long i = 0; i <= last; ++i)
        if (items[static_cast<size_t>(i)]->isSeparator()) ++separators;
    return currentIndex - separators;
}

bool COptionMenu::setCurrent(long index, bool countSeparators)
{
    long position = index;
    if (!countSeparators)
    {
        // The n-th entry that is not a separator.
        position = -1;
        // With entries A, separator, B, index 1 skips the separator and ends at position 2. If no
        // such entry exists, position stays -1 and the call fails below.
        for (long i = 0, n = 0; index >= 0 && i < getNbEntries(); ++i)
        {
            if (items[static_cast<size_t>(i)]->isSeparator()) continue;
            if (n++ == index)
            {
                position = i;
                break;
            }
        }
    }
    if (position < 0 || position >= getNbEntries()) return false;
    CMenuItem* item = items[static_cast<size_t>(position)];
    if (item->isSeparator()) return false;
    currentIndex = position;
    // In this style choosing an entry toggles its check, so choosing it twice clears it again.
    if (style & kCheckStyle) item->setChecked(!item->isChecked());
    setDirty(true);
    return true;
}

bool COptionMenu::removeEntry(long index)
{
    // Without the sign test, -1 would be clamped by getEntry and remove the first entry.
    CMenuItem* item = index >= 0 ? getEntry(index) : nullptr;
    if (!item) return false;
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
    item->forget();
    return true;
}

bool COptionMenu::removeAllEntry()
{
    CMenuItemList old;
    // The list is emptied before the entries are forgotten, so nothing that runs during their
    // destruction can find them in the menu.
    old.swap(items);
    for (CMenuItem* item : old) item->forget();
    return true;
}

bool COptionMenu::checkEntry(long index, bool checked)
{
    CMenuItem* item = index >= 0 ? getEntry(index) : nullptr;
    if (!item) return false;
    item->setChecked(checked);
    return true;
}

bool COptionMenu::checkEntryAlone(long index)
{
    // An index outside the list matches no entry and so clears all checks.
    for (long i = 0; i < getNbEntries(); ++i) items[static_cast<size_t>(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::isCheckEntry(long index) const
{
    const CMenuItem* item = index >= 0 ? getEntry(index) : nullptr;
    return item && item->isChecked();
}

void COptionMenu::setPrefixNumbers(long n)
{
    if (n >= 0 && n <= kMaxPrefixNumbers) prefixNumbers = n;
}

COptionMenu* COptionMenu::getLastItemMenu(long& index) const
{
    index = lastItemMenu ? static_cast<long>(lastItemMenu->getValue()) : -1;
    return lastItemMenu;
}

// Value and drawing ---------------------------------------------------------------------------------------

void COptionMenu::setValue(float x)
{
    // The small offset lets 2.99 become 3.01 and select entry 3, while 2.97 becomes 2.99 and still
    // selects 2. An index outside the list leaves both the entry and the value as they were.
    const long index = static_cast<long>(std::floor(x + kIndexRounding));
    if (index < 0 || index >= getNbEntries()) return;
    currentIndex = index;
    if (style & kMultipleCheckStyle) checkEntryAlone(index);
    value = x;
    setDirty(true);
}

void COptionMenu::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    if (property == attachedProperty) setValue(property->getCurrentValue());
    CControl::parameterChanged(property);
    // Repeated here because setValue may have ignored the value, or the property may not be the
    // attached one.
    setDirty(true);
    if (CFrame* frame = getFrame()) frame->setDirty(true);
}

void COptionMenu::draw(CDrawContext* context)
{
    const CMenuItem* current = getCurrent();
    CFrame* frame = getFrame();
    // The open bitmap replaces the normal background only while this menu has the frame's focus.
    CBitmap* shown = frame && frame->getFocusView() == this ? openBitmap : nullptr;
    drawText(context, current ? current->getTitle() : nullptr, shown);
}

// Mouse and pop-up ----------------------------------------------------------------------------------------

long COptionMenu::onMouseDown(const CPoint&, long buttons)
{
    lastButtons = buttons;
    // The buttons are recorded even for a click that is refused here.
    if (!(buttons & (kMouseLeft | kMouseRight | kModControl))) return kMouseNotHandled;
    if (openBitmap) setDirty(true);
    popUp();
    return kMouseHandledNoTrack;
}

bool COptionMenu::popUp()
{
    CFrame* frame = getFrame();
    if (!frame) return false;
    // Cleared before the menu opens, so a cancelled pop-up does not leave the previous choice
    // behind.
    lastItemMenu = nullptr;
    lastSelectedIndex = -1;
    IPlatformOptionMenu* platform = frame->createOptionMenu();
    if (!platform) return false;
    // The modal loop may see the host's window go: the menu and its frame stay alive until it
    // returns, and a choice that arrives when the window is lost or the menu left its frame is
    // not applied.
    remember();
    frame->remember();
    const PlatformMenuChoice choice = platform->openMenu(this);
    const IFrame* view = frame->getOSFrame();
    const bool alive = getFrame() == frame && !(view && view->isWindowLost());
    bool result = false;
    if (choice.menu && alive)
    {
        COptionMenu* chosen = choice.menu;
        // The choice may lie in a nested menu, and the listener called below could drop that menu,
        // so it is held until the end.
        chosen->remember();
        beginEdit();
        lastSelectedIndex = choice.index;
        lastItemMenu = chosen;
        chosen->setValue(static_cast<float>(choice.index));
        setDirty(true);
        if (Arvo::ParameterProperty* property = chosen->getAttachedProperty())
        {
            property->setValue(static_cast<float>(choice.index));
            // Without it the host saw the gesture but never the value chosen in it.
            performEdit(property);
        }
        // The listener is told last, when menu and property have already been given the new index.
        if (CControlListener* l = chosen->getListener()) l->valueChanged(chosen);
        endEdit();
        chosen->forget();
        result = true;
    }
    platform->forget();
    frame->forget();
    // This may release the last reference to the menu, so no member is touched afterwards and the
    // result is a local.
    forget();
    return result;
}

} // namespace Pavo
