#pragma once
// The platform side of an option menu: shows the menu (and its submenus) modally and reports the
// entry the user chose. The platform frame makes one per pop-up.
// Thread contract: main thread only; openMenu runs a modal loop and returns when the menu closes.

#include "graphics/base/CBaseObject.h"

namespace Pavo
{

class COptionMenu;

struct PlatformMenuChoice
{
    // The menu or submenu that holds the chosen entry; null when nothing was chosen.
    COptionMenu* menu = nullptr;
    long index = 0;
};

class IPlatformOptionMenu : public CBaseObject
{
public:
    virtual PlatformMenuChoice openMenu(COptionMenu* menu) = 0;
};

using IOSOptionMenu = IPlatformOptionMenu;

} // namespace Pavo
