#pragma once
// Key and modifier translation from X11 to the toolkit: keysyms to the key record (VST 2.4 virtual
// keys where a key has one, else its Unicode character), and the modifier state to the mouse bits.
// Pure functions over keysym numbers, so they are tested without a display.
//
// Modifiers on Linux: Control acts as Command does on macOS (so Ctrl-click resets a control to its
// default, as on other platforms' plug-ins), the Super key as the macOS Control key, Alt as Option.

#include "gui/view/ViewTypes.h"

namespace PlatformUI
{

// keysym: the key's symbol at the shift level the event selects; keypadKeysym: the symbol of the
// same key on its second level (the digit of a keypad key with Num Lock off), 0 when none.
// state: the X modifier mask of the event.
Pavo::PavoKeyCode translateX11Key(unsigned long keysym, unsigned long keypadKeysym, unsigned int state);
// The kMod... bits of an X modifier mask.
long x11MouseModifiers(unsigned int state);
// The key record's modifier byte of an X modifier mask.
unsigned char x11KeyModifiers(unsigned int state);
// The Unicode character of a keysym, 0 when it has none.
long x11KeysymToUnicode(unsigned long keysym);

} // namespace PlatformUI
