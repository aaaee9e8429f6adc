/*
 * Stores one menu entry as private copies of its texts, counted references to its submenu and
 * icon, and a set of flag bits. The constructor hands key, submenu and icon to the setters, so the
 * same ownership rules hold from the start. The destructor gives all of it back.
 */
#include "gui/menu/CMenuItem.h"

#include "graphics/png/CBitmap.h"
#include "gui/menu/COptionMenu.h"

#include <cstring>

namespace Pavo
{

namespace
{
char* duplicate(const char* text)
{
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}
} // namespace

CMenuItem::CMenuItem(const char* t, long f, const char* k, long modifiers, COptionMenu* menu, CBitmap* bitmap)
    : title(duplicate(t ? t : "")), flags(f), keyModifiers(modifiers)
{
    setKey(k, modifiers);
    setSubmenu(menu);
    setIcon(bitmap);
}

CMenuItem::~CMenuItem()
{
    if (icon) icon->forget();
    if (submenu) submenu->forget();
    delete[] title;
    delete[] key;
}

void CMenuItem::setTitle(const char* t)
{
    delete[] title;
    title = duplicate(t ? t : "");
}

void CMenuItem::setKey(const char* k, long modifiers)
{
    delete[] key;
    key = duplicate(k);
    keyModifiers = modifiers;
}

void CMenuItem::setSubmenu(COptionMenu* menu)
{
    // Remembering first matters when the same menu is set again: forgetting first could drop its
    // last reference.
    if (menu) menu->remember();
    if (submenu) submenu->forget();
    submenu = menu;
}

void CMenuItem::setIcon(CBitmap* bitmap)
{
    if (bitmap) bitmap->remember();
    if (icon) icon->forget();
    icon = bitmap;
}

void CMenuItem::setEnabled(bool enabled)
{
    // The stored bit means disabled, so the argument is inverted.
    setFlag(kDisabled, !enabled);
}

void CMenuItem::setChecked(bool checked)
{
    setFlag(kChecked, checked);
}

void CMenuItem::setIsTitle(bool t)
{
    setFlag(kTitle, t);
}

void CMenuItem::setIsSeparator(bool s)
{
    setFlag(kSeparator, s);
}

} // namespace Pavo
