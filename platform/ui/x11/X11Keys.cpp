/*
 * Turns X11 keysyms and modifier masks into the toolkit's key record and modifier bits, keeping no
 * state and making no call to the X server. translateX11Key joins the parts: it fills in the
 * modifiers, looks for a virtual key, and falls back to a Unicode character when there is none. It
 * sets one of the two, never both.
 */
#include "platform/ui/x11/X11Keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace PlatformUI
{

namespace
{

// Pairs a keysym with its virtual key. Two keysyms may share one, as XK_Tab and XK_ISO_Left_Tab
// (Shift+Tab) do.
struct KeyRow
{
    unsigned long keysym;
    unsigned char virt;
};

// Keys with a virtual key of their own. Forward delete is Delete; BackSpace is the "back" key.
constexpr KeyRow kVirtualKeys[] = {
    {XK_Up, Pavo::VKEY_UP},           {XK_Down, Pavo::VKEY_DOWN},         {XK_Left, Pavo::VKEY_LEFT},
    {XK_Right, Pavo::VKEY_RIGHT},     {XK_Insert, Pavo::VKEY_INSERT},     {XK_Delete, Pavo::VKEY_DELETE},
    {XK_Home, Pavo::VKEY_HOME},       {XK_End, Pavo::VKEY_END},           {XK_Page_Up, Pavo::VKEY_PAGEUP},
    {XK_Page_Down, Pavo::VKEY_PAGEDOWN}, {XK_Pause, Pavo::VKEY_PAUSE},    {XK_Print, Pavo::VKEY_PRINT},
    {XK_Clear, Pavo::VKEY_CLEAR},     {XK_Select, Pavo::VKEY_SELECT},     {XK_Help, Pavo::VKEY_HELP},
    {XK_BackSpace, Pavo::VKEY_BACK},  {XK_Tab, Pavo::VKEY_TAB},           {XK_ISO_Left_Tab, Pavo::VKEY_TAB},
    {XK_Return, Pavo::VKEY_RETURN},   {XK_Escape, Pavo::VKEY_ESCAPE},     {XK_space, Pavo::VKEY_SPACE},
    {XK_KP_Decimal, Pavo::VKEY_DECIMAL}, {XK_KP_Multiply, Pavo::VKEY_MULTIPLY}, {XK_KP_Add, Pavo::VKEY_ADD},
    {XK_KP_Divide, Pavo::VKEY_DIVIDE}, {XK_KP_Enter, Pavo::VKEY_ENTER},   {XK_KP_Subtract, Pavo::VKEY_SUBTRACT},
};

// Writes virt only on a match, so a caller's 0 survives a miss and can stand for "none".
bool lookupVirtual(unsigned long keysym, unsigned char& virt)
{
    if (keysym >= XK_F1 && keysym <= XK_F12)
    {
        // Keysyms and virtual keys count up in step: XK_F3 is XK_F1 + 2 and gives VKEY_F1 + 2.
        virt = static_cast<unsigned char>(Pavo::VKEY_F1 + (keysym - XK_F1));
        return true;
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
    {
        virt = static_cast<unsigned char>(Pavo::VKEY_NUMPAD0 + (keysym - XK_KP_0));
        return true;
    }
    for (const KeyRow& row : kVirtualKeys)
        if (row.keysym == keysym)
        {
            virt = row.virt;
            return true;
        }
    return false;
}

bool isKeypadKeysym(unsigned long keysym)
{
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

} // namespace

long x11KeysymToUnicode(unsigned long keysym)
{
    // Latin-1 keysyms equal their code points: 0x41 gives 0x41, the letter A. The control codes
    // 0x7f to 0x9f are left out and end as 0.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return static_cast<long>(keysym);
    // Keysyms of the Unicode block carry the code point directly.
    if ((keysym & 0xff000000ul) == 0x01000000ul) return static_cast<long>(keysym & 0x00fffffful);
    return 0;
}

long x11MouseModifiers(unsigned int state)
{
    long bits = 0;
    if (state & ShiftMask) bits |= Pavo::kModShift;
    if (state & ControlMask) bits |= Pavo::kModCommand;
    if (state & Mod1Mask) bits |= Pavo::kModAlt;
    if (state & Mod4Mask) bits |= Pavo::kModControl;
    return bits;
}

// Pairs the masks as x11MouseModifiers does, but with the key record's own bits; lock and button
// masks drop out.
unsigned char x11KeyModifiers(unsigned int state)
{
    unsigned char bits = 0;
    if (state & ShiftMask) bits |= Pavo::kKeyModShift;
    if (state & Mod1Mask) bits |= Pavo::kKeyModAlternate;
    if (state & ControlMask) bits |= Pavo::kKeyModCommand;
    if (state & Mod4Mask) bits |= Pavo::kKeyModControl;
    return bits;
}

Pavo::PavoKeyCode translateX11Key(unsigned long keysym, unsigned long keypadKeysym, unsigned int state)
{
    Pavo::PavoKeyCode key;
    key.modifier = x11KeyModifiers(state);
    unsigned char virt = 0;
    // A keypad key without Num Lock still counts as its digit, as the key's position decides.
    if (isKeypadKeysym(keysym) && !lookupVirtual(keysym, virt) && keypadKeysym) lookupVirtual(keypadKeysym, virt);
    // virt is already set when the keypad fallback matched: XK_KP_Home with XK_KP_7 as second
    // symbol gives VKEY_NUMPAD0 + 7. Looking here before the character makes Space a virtual key.
    if (virt || lookupVirtual(keysym, virt))
    {
        key.virt = virt;
        return key;
    }
    key.character = x11KeysymToUnicode(keysym);
    return key;
}

} // namespace PlatformUI
