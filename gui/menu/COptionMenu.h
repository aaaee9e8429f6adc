#pragma once
// The toolkit's menu control: a list of entries with titles, separators, checks, disabled and title
// lines, key equivalents and nested menus. The box shows the current entry; a click opens the
// platform menu over the box (pop-up style) or below it (pull-down), and the chosen entry becomes
// the value of the menu or submenu holding it, its property's value and its listener's news.
// Thread contract: main thread, except parameterChanged (see CControl).

#include "gui/menu/CMenuItem.h"
#include "gui/text/CParamDisplay.h"

#include <vector>

namespace Pavo
{

// Style bits of the menu, beside the display's.
constexpr long kCheckStyle = 0x1;
constexpr long kPopupStyle = 0x200;
constexpr long kMultipleCheckStyle = 0x400;

using CMenuItemList = std::vector<CMenuItem*>;

class COptionMenu : public CParamDisplay
{
public:
    // Highest title numbering of setPrefixNumbers.
    static constexpr long kMaxPrefixNumbers = 4;

    COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
                CBitmap* openBitmap = nullptr, long style = 0);
    // One entry per text; the texts are the caller's and must outlive the menu.
    COptionMenu(const CRect& size, Arvo::ParameterProperty* property, const char** texts, int32_t count);
    ~COptionMenu() override;

    virtual CMenuItem* addEntry(CMenuItem* item, long index = -1);
    virtual CMenuItem* addEntry(COptionMenu* submenu, const char* title);
    virtual CMenuItem* addEntry(const char* title, long index = -1, long flags = 0);
    virtual CMenuItem* addSeparator();
    virtual CMenuItem* getCurrent() const;
    virtual long getCurrentIndex(bool countSeparators = false) const;
    virtual CMenuItem* getEntry(long index) const;
    virtual CMenuItemList* getItems() { return &items; }
    virtual long getNbEntries() const { return static_cast<long>(items.size()); }
    virtual bool setCurrent(long index, bool countSeparators = true);
    virtual bool removeEntry(long index);
    virtual bool removeAllEntry();
    virtual bool checkEntry(long index, bool checked);
    virtual bool checkEntryAlone(long index);
    virtual bool isCheckEntry(long index) const;
    virtual void setNbItemsPerColumn(long n) { itemsPerColumn = n; }
    virtual long getNbItemsPerColumn() const { return itemsPerColumn; }
    virtual void setPrefixNumbers(long n);
    virtual bool popUp();

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    void setValue(float value) override;
    void parameterChanged(Arvo::ParameterProperty* property) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "COptionMenu"; }

    COptionMenu* getLastItemMenu(long& index) const;
    long getLastSelectedIndex() const { return lastSelectedIndex; }
    long getPrefixNumbers() const { return prefixNumbers; }
    long getLastButtons() const { return lastButtons; }
    CBitmap* getOpenBitmap() const { return openBitmap; }

private:
    COptionMenu(const COptionMenu& other);

    CMenuItemList items;
    long currentIndex = -1;
    CBitmap* openBitmap = nullptr;
    long lastButtons = 8;
    long itemsPerColumn = -1;
    long lastSelectedIndex = -1;
    long prefixNumbers = 0;
    COptionMenu* lastItemMenu = nullptr;
    // The property the menu registered with (the property constructor's), forgotten at the end.
    Arvo::ParameterProperty* listenedProperty = nullptr;
    const char** texts = nullptr;
    int32_t textCount = 0;
};

} // namespace Pavo
