#pragma once
// The preset browser: three arrows at the right end of the preset name field (previous, next,
// menu) and the preset menu with the store's actions and every preset, one submenu per category.
// It reaches the store only through IPresetBrowserInterface and shows the current name through
// the preset-name property. Thread contract: main thread only (mouse, menus and the name
// property's notifications, which the name field and the store send from the main thread).

#include "gui/control/CControl.h"
#include "gui/control/ObjectConstructorInfo.h"

#include <string>
#include <vector>

class IPresetBrowserInterface;

namespace Pavo
{

class CBitmap;
class CFrame;
class COptionMenu;
class CTextEdit;

class CPresetBrowser : public CControl
{
public:
    // Caps of one menu: selectable entries listed, and entries per column.
    static constexpr int kMaxMenuEntries = 255;
    static constexpr long kEntriesPerColumn = 32;

    // Fixed actions of the menu, by number.
    enum Action
    {
        kActionSave = 0,
        kActionSaveAs,
        kActionDelete,
        kActionRename,
        kActionGoToFolder,
        kActionRestoreFactory,
        kActionDefaultSettings
    };

    class CInfo : public Pavo_ObjectConstructorInfoBase
    {
    public:
        CView* createObject() override;

        CRect rect;
        CFrame* frame = nullptr;
        IPresetBrowserInterface* store = nullptr;        // not owned
        Arvo::ParameterProperty* nameProperty = nullptr; // text property, not owned
        CBitmap* leftArrow = nullptr;                    // not owned; each holds normal over pressed
        CBitmap* rightArrow = nullptr;
        CBitmap* menuArrow = nullptr; // may be null
        double arrowOffsetX = 0;
        double arrowOffsetY = 0;
        CTextEdit* nameField = nullptr; // not owned; the rename action edits it
    };

    explicit CPresetBrowser(const CInfo& info);
    ~CPresetBrowser() override;

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CPresetBrowser"; }
    void parameterChanged(Arvo::ParameterProperty* property) override;

    void openContextMenu(const CPoint& where);
    void doSavePresetAs();
    // The arrows' work, as a click on them does it.
    void stepPreset(bool forward);

    // Introspection for the tests.
    COptionMenu* getMenu() const { return menu; }
    bool isRenamePending() const { return renamePending; }
    const CRect& getArrowRect(int n) const { return arrowRects[n]; }

private:
    struct Category
    {
        COptionMenu* submenu = nullptr; // released with forget
        std::string name;
        std::vector<int> presets; // list indexes, at most kMaxMenuEntries
        bool holdsCurrent = false;
    };
    // What a main-menu position (separators counted) does: an action or a list index to load.
    struct MainEntry
    {
        int action = -1;
        int preset = -1;
    };

    // The main menu as it fills: entries that count towards kMaxMenuEntries, and the checked one.
    struct MenuFill
    {
        int selectable = 0;
        long currentPos = -1;
    };

    // The context menu's stages: placed on the browser, the actions, the presets by category (each a
    // submenu) and those without one, then the chosen entry run.
    void placeMenu();
    void addMainEntry(MenuFill& fill, const char* title, long itemFlags, MainEntry what);
    void addMainSeparator();
    void addActionEntries(MenuFill& fill, int flags, int cur);
    void fillCategories(IPresetBrowserInterface& store, int count, int cur);
    void addCategoryEntries(MenuFill& fill);
    void addLoosePresets(MenuFill& fill, IPresetBrowserInterface& store, int count, int cur);
    void runChoice();
    void releaseCategories();
    void loadEntry(int index);
    void setNameText(const char* name);
    void savePreset();
    void saveTo(const std::string& target, bool inFolder, const std::string& written);
    void runAction(int action);

    CInfo info;
    COptionMenu* menu = nullptr;
    std::vector<Category> categories;
    std::vector<MainEntry> mainMap;
    CRect arrowRects[3];
    bool pressed[3] = {false, false, false};
    bool renamePending = false;
};

} // namespace Pavo
