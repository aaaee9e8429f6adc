/*
 * Draws two step arrows and a menu arrow, and turns clicks into calls on the preset store. A step
 * arrow goes through stepPreset to loadEntry; the menu is rebuilt at each opening, and its choice
 * goes through runChoice to loadEntry or runAction. The members mainMap and categories translate
 * menu positions back into actions and store indices, so they must be filled in step with the
 * menus. Store indices are used only after refresh_list has run, and renamePending tells a rename
 * the user asked for from other changes of the name.
 */
#include "presets/PresetBrowser.h"

#include "core/alerts/MessageBox.h"
#include "core/files/FileIO.h"
#include "core/files/Open.h"
#include "core/files/Paths.h"
#include "core/params/ParameterProperty.h"
#include "graphics/png/CBitmap.h"
#include "gui/file/CFileSelector.h"
#include "gui/file/CPavoraFileType.h"
#include "gui/frame/CFrame.h"
#include "gui/menu/COptionMenu.h"
#include "gui/text/CTextEdit.h"
#include "presets/PresetBrowserInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Pavo
{

namespace
{
// Shared index of arrowRects, pressed and the bitmap array in draw, so the order must match in all
// three.
enum
{
    kLeft = 0,
    kRight = 1,
    kMenuArrow = 2
};

std::string fileNameOf(const char* path)
{
    char name[1024];
    return Core::File::getFileName(path ? path : "", name);
}

// Numbers are shown from 1, as in "3 - Pad"; a title longer than 599 characters is cut, and a null
// name leaves the part after the dash empty.
std::string numbered(int number, const char* name)
{
    char title[600];
    std::snprintf(title, sizeof title, "%i - %s", number, name ? name : "");
    return title;
}
} // namespace

CView* CPresetBrowser::CInfo::createObject()
{
    object = new CPresetBrowser(*this);
    return object;
}

// Each bitmap holds two states one above the other, so an arrow is half as high as its bitmap.
// Example: with the origin at x 100 and arrows 16 wide, the left one starts at 100, the right one
// at 117 and the menu arrow at 132. A missing bitmap gets an empty rectangle.
CPresetBrowser::CPresetBrowser(const CInfo& i) : CControl(i.rect), info(i)
{
    menu = new COptionMenu(CRect(0, 0, 0, 0), nullptr, 0);
    menu->setFrame(info.frame);
    const CPoint origin(size.left + info.arrowOffsetX, size.top + info.arrowOffsetY);
    auto place = [&](CBitmap* bitmap, double x) {
        if (!bitmap) return CRect();
        return CRect(x, origin.y, x + bitmap->getWidth(), origin.y + bitmap->getHeight() / 2);
    };
    arrowRects[kLeft] = place(info.leftArrow, origin.x);
    const double w = info.leftArrow ? int(info.leftArrow->getWidth()) : 0;
    arrowRects[kRight] = place(info.rightArrow, origin.x + w + 1);
    const double wr = info.rightArrow ? int(info.rightArrow->getWidth()) : 0;
    arrowRects[kMenuArrow] = place(info.menuArrow, origin.x + w + 1 + wr - 1);
    if (info.nameProperty) info.nameProperty->AddListener(this, true);
}

// The listener is taken off first, so no name change can reach a browser whose menus are already
// released.
CPresetBrowser::~CPresetBrowser()
{
    if (info.nameProperty) info.nameProperty->ForgetListener(this);
    releaseCategories();
    menu->forget();
}

// Each category holds a reference to its submenu, which must be given back before the list is
// cleared and the pointers are lost.
void CPresetBrowser::releaseCategories()
{
    for (Category& c : categories)
        if (c.submenu) c.submenu->forget();
    categories.clear();
}

void CPresetBrowser::draw(CDrawContext* context)
{
    CBitmap* bitmaps[3] = {info.leftArrow, info.rightArrow, info.menuArrow};
    // The offset picks the state: 0 shows the upper half of the bitmap, one arrow height the
    // lower, pressed half.
    for (int n = 0; n < 3; ++n)
        if (bitmaps[n])
            bitmaps[n]->draw(context, arrowRects[n], CPoint(0, pressed[n] ? arrowRects[n].getHeight() : 0));
    setDirty(false);
}

long CPresetBrowser::onMouseDown(const CPoint& where, long buttons)
{
    // Command with the left button counts as a right click, but the left bit stays set, so a hit
    // on a step arrow still steps instead of opening the menu.
    if ((buttons & kModCommand) && (buttons & kMouseLeft)) buttons |= kMouseRight;
    bool open = false;
    if (buttons & kMouseLeft)
    {
        // The right arrow answers only if there is a left arrow as well.
        for (int n : {kLeft, kRight})
            if (info.leftArrow && (n == kLeft || info.rightArrow) && arrowRects[n].pointInside(where))
            {
                pressed[n] = true;
                stepPreset(n == kRight);
                return kMouseHandled;
            }
        if (buttons & kMouseRight)
            open = true;
        else if (info.menuArrow && arrowRects[kMenuArrow].pointInside(where))
        {
            pressed[kMenuArrow] = true;
            open = true;
        }
    }
    else
        open = buttons & kMouseRight;
    if (!open) return kMouseNotHandled;
    openContextMenu(where);
    // The menu has run inside this call, and the result asks for no tracking, so the arrow is
    // released here and not in onMouseUp.
    pressed[kMenuArrow] = false;
    setDirty();
    return kMouseHandledNoTrack;
}

long CPresetBrowser::onMouseUp(const CPoint&, long)
{
    pressed[0] = pressed[1] = pressed[2] = false;
    setDirty();
    return kMouseHandled;
}

long CPresetBrowser::onMouseMoved(const CPoint&, long)
{
    return kMouseNotHandled;
}

bool CPresetBrowser::isTypeOf(const char* name) const
{
    return name && (!std::strcmp(name, "CPresetBrowser") || CControl::isTypeOf(name));
}

CView* CPresetBrowser::newCopy() const
{
    return new CPresetBrowser(info);
}

// Any change repaints, but only a change of the name property while a rename is pending reaches
// the store. The flag is lowered before the store is called, so one request gives at most one
// rename; an empty name uses up the request without renaming.
void CPresetBrowser::parameterChanged(Arvo::ParameterProperty* property)
{
    setDirty();
    if (property != info.nameProperty || !renamePending || !info.store) return;
    renamePending = false;
    char text[Arvo::kParameterTextSize];
    if (copyTextProperty(property, text, sizeof text) && text[0]) info.store->renameCurrentPreset(text);
}

// The flag must go down before setValue, because this browser listens to the same property and the
// change can come back through parameterChanged.
void CPresetBrowser::setNameText(const char* name)
{
    // The browser's own name changes are no committed rename.
    renamePending = false;
    if (info.nameProperty) info.nameProperty->setValue(name);
}

// Needs a store, which the callers have checked. The entry is fetched after loading, and its name
// is copied first because the store is then called again while the text is still needed.
void CPresetBrowser::loadEntry(int index)
{
    info.store->loadPreset(index);
    if (IPresetBrowserInterface::PRESET_INFO* entry = info.store->getPresetInfo(index); entry && entry->name)
    {
        const std::string name = entry->name;
        info.store->setPresetName(name.c_str());
        setNameText(name.c_str());
    }
    setDirty();
}

// Steps through the presets with a category first and then those without, each group in store
// order, wrapping at both ends. Example: of five presets, 0 and 2 have no category, so the order
// is 1, 3, 4, 0, 2; forward from 4 loads 0, and forward from 2 loads 1.
void CPresetBrowser::stepPreset(bool forward)
{
    if (!info.store) return;
    renamePending = false;
    // The refresh may change the list, so the current index and the count are read after it.
    info.store->refresh_list();
    const int cur = info.store->getCurrentIndex();
    const int count = info.store->getNumPresets();
    std::vector<int> order;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i)
        {
            IPresetBrowserInterface::PRESET_INFO* e = info.store->getPresetInfo(i);
            if (e && ((e->category != nullptr) == (pass == 0))) order.push_back(i);
        }
    if (order.empty()) return;
    // Stays -1 when no listed preset is current; forward then starts at the first one and backward
    // at the last.
    int pos = -1;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == cur) pos = int(i);
    const int last = int(order.size()) - 1;
    const int next = forward ? (pos + 1 > last ? 0 : pos + 1) : (pos - 1 < 0 ? last : pos - 1);
    loadEntry(order[next]);
}

void CPresetBrowser::openContextMenu(const CPoint&)
{
    // The old entries go before releaseCategories gives up the submenus they refer to, and mainMap
    // is emptied along with them so that positions count from 0 again.
    menu->removeAllEntry();
    menu->setFrame(info.frame);
    mainMap.clear();
    IPresetBrowserInterface* store = info.store;
    if (!store) return;
    renamePending = false;
    store->refresh_list();
    releaseCategories();
    placeMenu();

    const int flags = store->getInterfaceFlags();
    const int cur = store->getCurrentIndex();
    MenuFill fill;
    addActionEntries(fill, flags, cur);
    const int count = store->getNumPresets();
    // The submenus are complete before they are hung into the main menu. The calls that add to the
    // main menu fix its order: actions, categories, then loose presets.
    fillCategories(*store, count, cur);
    addCategoryEntries(fill);
    addLoosePresets(fill, *store, count, cur);
    // The check style marks the menu's value, so it is on only while an entry is current.
    if (fill.currentPos >= 0)
    {
        menu->setStyle(menu->getStyle() | kMultipleCheckStyle);
        menu->setValue(float(fill.currentPos));
    }

    // The choice may run actions that reach the frame; keep the browser alive meanwhile.
    remember();
    if (menu->popUp()) runChoice();
    forget();
}

// Moves the view's rectangle into frame coordinates, where the menu opens. Example: a left edge of
// 20 that localToFrame turns into 120 shifts the box by 100. The check style left from an earlier
// opening is removed here and set again only if an entry is current.
void CPresetBrowser::placeMenu()
{
    CRect box = size;
    CPoint topLeft = box.getTopLeft();
    if (parentView) parentView->localToFrame(topLeft);
    box.offset(topLeft.x - box.left, topLeft.y - box.top);
    menu->setViewSize(box, false);
    menu->setNbItemsPerColumn(kEntriesPerColumn);
    menu->setStyle(menu->getStyle() & ~kMultipleCheckStyle);
}

// Adds the menu entry and its meaning together, so that an index in the menu is the same index in
// mainMap. Entries added to one without the other would make later choices run the wrong action.
void CPresetBrowser::addMainEntry(MenuFill& fill, const char* title, long itemFlags, MainEntry what)
{
    menu->addEntry(title, -1, itemFlags);
    mainMap.push_back(what);
    ++fill.selectable;
}

// A separator takes up a menu position too and so needs its own place in mainMap, but it does not
// count towards the limit on selectable entries.
void CPresetBrowser::addMainSeparator()
{
    menu->addSeparator();
    mainMap.push_back(MainEntry());
}

void CPresetBrowser::addActionEntries(MenuFill& fill, int flags, int cur)
{
    addMainEntry(fill, "Save Preset", 0, {kActionSave, -1});
    addMainEntry(fill, "Save Preset as..", 0, {kActionSaveAs, -1});
    addMainSeparator();
    if (flags & IPresetBrowserInterface::kFlagDeleteRename)
    {
        // Deleting and renaming work on the current preset, so both are disabled while there is
        // none.
        const long off = cur < 0 ? CMenuItem::kDisabled : 0;
        addMainEntry(fill, "Delete Preset", off, {kActionDelete, -1});
        addMainEntry(fill, "Rename Preset", off, {kActionRename, -1});
        addMainSeparator();
    }
    if (flags & IPresetBrowserInterface::kFlagGoToFolder)
        addMainEntry(fill, "Go to Preset folder", 0, {kActionGoToFolder, -1});
    if (flags & IPresetBrowserInterface::kFlagRestoreFactory)
        addMainEntry(fill, "Restore Factory Presets", 0, {kActionRestoreFactory, -1});
    if (flags & (IPresetBrowserInterface::kFlagGoToFolder | IPresetBrowserInterface::kFlagRestoreFactory))
        addMainSeparator();
    if (flags & IPresetBrowserInterface::kFlagDefaultSettings)
    {
        // Taken before the entry is added, when the size of mainMap is the position the entry will
        // get. Example: with only the default-settings flag set, Save is 0, Save as 1, the
        // separator 2 and this entry 3.
        if (cur < 0) fill.currentPos = long(mainMap.size());
        addMainEntry(fill, "Default Settings", cur < 0 ? CMenuItem::kChecked : 0,
                     {kActionDefaultSettings, -1});
        addMainSeparator();
    }
}

// Groups presets by category name in order of first appearance, even if the store mixes the
// categories. The list of store indices in each category runs parallel to its submenu, and
// runChoice relies on that.
void CPresetBrowser::fillCategories(IPresetBrowserInterface& store, int count, int cur)
{
    for (int i = 0; i < count; ++i)
    {
        IPresetBrowserInterface::PRESET_INFO* e = store.getPresetInfo(i);
        if (!e || !e->category) continue;
        auto it = std::find_if(categories.begin(), categories.end(),
                               [&](const Category& c) { return c.name == e->category; });
        if (it == categories.end())
        {
            categories.push_back(Category());
            // Adding to the vector may move its elements, so the iterator is taken anew.
            it = categories.end() - 1;
            it->name = e->category;
            it->submenu = new COptionMenu(CRect(0, 0, 0, 0), nullptr, 0);
            it->submenu->setNbItemsPerColumn(kEntriesPerColumn);
        }
        // Presets beyond the limit are missing from the submenu only; stepPreset still reaches
        // them.
        if (int(it->presets.size()) >= kMaxMenuEntries) continue;
        it->presets.push_back(i);
        const bool isCurrent = i == cur;
        it->submenu->addEntry(numbered(int(it->presets.size()), e->name).c_str(), -1,
                              isCurrent ? CMenuItem::kChecked : 0);
        if (isCurrent)
        {
            it->submenu->setStyle(it->submenu->getStyle() | kMultipleCheckStyle);
            // The title counts from 1 and the menu value from 0: a current preset that is third in
            // its category reads "3 - ..." and sets the value 2.
            it->submenu->setValue(float(it->presets.size() - 1));
            it->holdsCurrent = true;
        }
    }
}

void CPresetBrowser::addCategoryEntries(MenuFill& fill)
{
    for (Category& c : categories)
    {
        if (fill.selectable >= kMaxMenuEntries) break;
        CMenuItem* item = menu->addEntry(c.submenu, c.name.c_str());
        if (c.holdsCurrent)
        {
            if (item) item->setChecked(true);
            fill.currentPos = long(mainMap.size());
        }
        // A choice inside a submenu is reported with that submenu, not with this position, so the
        // place in mainMap is only a filler that keeps later indices right.
        mainMap.push_back(MainEntry());
        ++fill.selectable;
    }
}

// The shown number counts loose presets alone, while the entry keeps the store index. Example:
// loose presets at store indices 4 and 7 appear as 1 and 2 but load 4 and 7. Once the menu holds
// kMaxMenuEntries selectable entries, the remaining ones are left out.
void CPresetBrowser::addLoosePresets(MenuFill& fill, IPresetBrowserInterface& store, int count, int cur)
{
    int number = 0;
    for (int i = 0; i < count && fill.selectable < kMaxMenuEntries; ++i)
    {
        IPresetBrowserInterface::PRESET_INFO* e = store.getPresetInfo(i);
        if (!e || e->category) continue;
        if (i == cur) fill.currentPos = long(mainMap.size());
        addMainEntry(fill, numbered(++number, e->name).c_str(), i == cur ? CMenuItem::kChecked : 0, {-1, i});
    }
}

// The index counts within the menu the choice was made in, so that menu decides the table: mainMap
// for the main menu, the category's own list for a submenu. An index outside the table does
// nothing. After a load the whole frame is redrawn, not just this view.
void CPresetBrowser::runChoice()
{
    long index = -1;
    COptionMenu* chosen = menu->getLastItemMenu(index);
    if (chosen == menu && index >= 0 && index < long(mainMap.size()))
    {
        const MainEntry what = mainMap[size_t(index)];
        if (what.preset >= 0)
        {
            loadEntry(what.preset);
            if (info.frame) info.frame->setDirty();
        }
        else if (what.action >= 0)
            runAction(what.action);
    }
    else if (chosen)
    {
        for (size_t c = 0; c < categories.size(); ++c)
            if (categories[c].submenu == chosen && index >= 0 && index < long(categories[c].presets.size()))
            {
                loadEntry(categories[c].presets[size_t(index)]);
                if (info.frame) info.frame->setDirty();
                break;
            }
    }
}

// Reached only from a menu that was built with a store, so the pointer is not tested again.
void CPresetBrowser::runAction(int action)
{
    IPresetBrowserInterface* store = info.store;
    switch (action)
    {
    case kActionSave:
        savePreset();
        break;
    case kActionSaveAs:
        doSavePresetAs();
        break;
    case kActionDelete:
        store->deletePreset(store->getCurrentIndex());
        break;
    case kActionRename:
        if (info.nameField)
        {
            const CRect& r = info.nameField->getViewSize();
            // The rename begins as a double click two units inside the corner of the name field.
            // The flag is raised after it, so changes made by the click itself are not taken for
            // the new name; parameterChanged finishes the job.
            info.nameField->onMouseDown(CPoint(r.left + 2, r.top + 2), kMouseLeft | kMouseDoubleClick);
            renamePending = true;
        }
        break;
    case kActionGoToFolder:
        runProcess(store->getPresetFolder());
        break;
    case kActionRestoreFactory:
        store->restoreFactory();
        break;
    case kActionDefaultSettings:
        store->loadDefaultPreset();
        break;
    }
    setDirty();
}

// The store gets target, which is relative to the preset folder if inFolder is set, while written
// is the full path used to check the result. A declined overwrite leaves the name and the
// selection as they were. The new name is set before saving, and success needs both the store's
// word and a file on disk.
void CPresetBrowser::saveTo(const std::string& target, bool inFolder, const std::string& written)
{
    IPresetBrowserInterface* store = info.store;
    if (!store->doAskOverwriteFile(target.c_str(), inFolder)) return;
    const std::string base = fileNameOf(target.c_str());
    store->setPresetName(base.c_str());
    setNameText(base.c_str());
    if (!store->savePreset(target.c_str(), inFolder) || !fileExists(written.c_str()))
        showMessageBox_OK("Error!", "Some error occurred while saving Preset!\n%s", written.c_str());
    // Saving can add a preset and shift the indices, so the current one is found again by its
    // path.
    store->setIndexToFile(written.c_str(), false);
    setDirty();
}

void CPresetBrowser::savePreset()
{
    IPresetBrowserInterface* store = info.store;
    char text[Arvo::kParameterTextSize] = "Error";
    if (info.nameProperty) copyTextProperty(info.nameProperty, text, sizeof text);
    const std::string base = fileNameOf(text);
    if (base.empty()) return;
    CPavoraFileType* type = store->getPresetType();
    const char* ext = type && type->getExtension(0) ? type->getExtension(0) : "fxPreset";
    IPresetBrowserInterface::PRESET_INFO* entry = store->getPresetInfo(store->getCurrentIndex());
    // A current preset with a path is saved where it lies. If the name was changed, a file of the
    // new name in the same folder is written instead: "/p/Bass.fxPreset" with the name "Lead"
    // gives "/p/Lead.fxPreset".
    if (entry && entry->path)
    {
        std::string target = entry->path;
        if (!entry->name || base != entry->name)
            target = target.substr(0, target.rfind('/') + 1) + base + "." + ext;
        saveTo(target, false, target);
        return;
    }
    // Relative to the preset folder; the store adds the folder and the extension. The name is
    // the base, so a typed folder part never reaches the path.
    std::string written = std::string(store->getPresetFolder() ? store->getPresetFolder() : "");
    if (!written.empty() && written.back() != '/') written += '/';
    written += base + "." + ext;
    saveTo(base, true, written);
}

// Lets the user pick the file, with the store's folder and edited name as proposals. Cancelling,
// or an empty choice, returns before anything is changed.
void CPresetBrowser::doSavePresetAs()
{
    IPresetBrowserInterface* store = info.store;
    if (!store) return;
    CFileSelector selector(info.frame);
    CPavoraFileType* type = store->getPresetType();
    if (type) selector.addFileType(*type);
    selector.setTitle("Save Preset as...");
    selector.setInitialPath(store->getPresetFolder(), false);
    if (const char* proposed = store->getNameEditPresetName(); proposed && proposed[0])
        selector.setDefaultFileName(proposed);
    if (!selector.run(0)) return;
    bAudio::StringList files = selector.getSelectedFiles();
    if (files.empty()) return;
    std::string p = files[0].c_str();
    if (p.empty()) return;
    std::string ext = type && type->getExtension(0) ? type->getExtension(0) : "fxPreset";
    // The extension gets its dot before the check, so "fxPreset" and ".fxPreset" act alike, and it
    // is appended only if the check fails: "Lead" becomes "Lead.fxPreset".
    if (ext[0] != '.') ext = "." + ext;
    if (!checkFileExtention(p.c_str(), ext.c_str())) p += ext;
    std::replace(p.begin(), p.end(), '\\', '/');
    // The path is already complete, so it serves both as the target and as the file to check.
    saveTo(p, false, p);
}

} // namespace Pavo
