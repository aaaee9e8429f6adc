#pragma once
// The event vocabulary every view shares: mouse buttons and modifiers, handler answers, the key
// record, cursors and wheel axes. The numbers are fixed: widgets and host adapters compare with them.

#include <cstdint>

namespace Pavo
{

// Bit set handed to every mouse handler.
using CMouseState = long;
constexpr long kMouseLeft = 0x2;
constexpr long kMouseMiddle = 0x4;
constexpr long kMouseRight = 0x8;
constexpr long kModShift = 0x10;
constexpr long kModCommand = 0x20;
constexpr long kModAlt = 0x40;
constexpr long kModControl = 0x80;
constexpr long kMouseButton4 = 0x100;
constexpr long kMouseButton5 = 0x200;
constexpr long kMouseDoubleClick = 0x400;
constexpr long kModifierMask = kModShift | kModCommand | kModAlt | kModControl;

// Mouse handler answers; any other value (0 included) counts as not handled.
constexpr long kMouseHandled = 1;
constexpr long kMouseNotHandled = 2;
constexpr long kMouseHandledNoTrack = 3;

// Key handler answers.
constexpr long kKeyHandled = 1;
constexpr long kKeyNotHandled = -1;

enum CMouseWheelAxis : int32_t
{
    kMouseWheelHorizontal = 0,
    kMouseWheelVertical = 1
};

enum CCursorType : int32_t
{
    kCursorDefault = 0,
    kCursorHSize = 2,
    kCursorVSize = 3,
    kCursorCrosshair = 4,
    kCursorNotAllowed = 8,
    kCursorHand = 9
};

// The key record: a Unicode character, or a virtual key in the VST 2.4 numbering (then character 0).
struct PavoKeyCode
{
    long character = 0;
    unsigned char virt = 0;
    unsigned char modifier = 0;
};

// Modifier bits of the key record.
constexpr unsigned char kKeyModShift = 1;
constexpr unsigned char kKeyModAlternate = 2;
constexpr unsigned char kKeyModCommand = 4;
constexpr unsigned char kKeyModControl = 8;

// The VST 2.4 virtual keys the key translation produces.
enum PavoVirtualKey : unsigned char
{
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_CLEAR = 3,
    VKEY_RETURN = 4,
    VKEY_PAUSE = 5,
    VKEY_ESCAPE = 6,
    VKEY_SPACE = 7,
    VKEY_NEXT = 8,
    VKEY_END = 9,
    VKEY_HOME = 10,
    VKEY_LEFT = 11,
    VKEY_UP = 12,
    VKEY_RIGHT = 13,
    VKEY_DOWN = 14,
    VKEY_PAGEUP = 15,
    VKEY_PAGEDOWN = 16,
    VKEY_SELECT = 17,
    VKEY_PRINT = 18,
    VKEY_ENTER = 19,
    VKEY_INSERT = 21,
    VKEY_DELETE = 22,
    VKEY_HELP = 23,
    VKEY_NUMPAD0 = 24,
    VKEY_MULTIPLY = 34,
    VKEY_ADD = 35,
    VKEY_SUBTRACT = 37,
    VKEY_DECIMAL = 38,
    VKEY_DIVIDE = 39,
    VKEY_F1 = 40,
    VKEY_F12 = 51
};

} // namespace Pavo
