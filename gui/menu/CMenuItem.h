#pragma once
// One entry of an option menu: its title, an optional key equivalent, a nested menu, and the flags
// that make it disabled, a title line, checked or a separator. The menu that lists it holds one
// reference. Thread contract: main thread only.

#include "graphics/base/CBaseObject.h"

namespace Pavo
{

class CBitmap;
class COptionMenu;

class CMenuItem : public CBaseObject
{
public:
    // Flag bits.
    static constexpr long kDisabled = 0x1;
    static constexpr long kTitle = 0x2;
    static constexpr long kChecked = 0x4;
    static constexpr long kSeparator = 0x8;

    explicit CMenuItem(const char* title, long flags = 0, const char* key = nullptr, long keyModifiers = 0,
                       COptionMenu* submenu = nullptr, CBitmap* icon = nullptr);
    ~CMenuItem() override;

    virtual void setTitle(const char* title);
    void setKey(const char* key, long modifiers = 0);
    // The entry remembers the new menu and forgets the old one.
    void setSubmenu(COptionMenu* menu);
    void setIcon(CBitmap* bitmap);
    void setEnabled(bool enabled);
    void setChecked(bool checked);
    void setIsTitle(bool isTitle);
    void setIsSeparator(bool isSeparator);
    void setTag(long t) { tag = t; }

    const char* getTitle() const { return title; }
    const char* getKey() const { return key; }
    long getKeyModifiers() const { return keyModifiers; }
    COptionMenu* getSubmenu() const { return submenu; }
    CBitmap* getIcon() const { return icon; }
    long getFlags() const { return flags; }
    long getTag() const { return tag; }
    bool isEnabled() const { return !(flags & kDisabled); }
    bool isChecked() const { return flags & kChecked; }
    bool isTitle() const { return flags & kTitle; }
    bool isSeparator() const { return flags & kSeparator; }
    // An entry that can be chosen: not a separator, a title, disabled or a submenu's own line.
    bool isChoosable() const { return !(flags & (kDisabled | kTitle | kSeparator)) && !submenu; }

private:
    void setFlag(long bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

    char* title = nullptr;
    char* key = nullptr;
    COptionMenu* submenu = nullptr;
    CBitmap* icon = nullptr;
    long flags;
    long keyModifiers;
    long tag = 0;
};

} // namespace Pavo
