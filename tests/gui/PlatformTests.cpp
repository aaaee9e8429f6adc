// The platform layer's pure parts: X11 key and modifier translation and the numbered class names.

#include "platform/ui/common/ClassName.h"
#include "platform/ui/x11/X11Keys.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include <set>

TEST(X11Keys, KeysymsMapToTheVirtualKeysOrTheirCharacters)
{
    struct Case
    {
        unsigned long keysym;
        unsigned long second;
        unsigned int state;
        long character;
        int virt;
        int modifier;
    };
    const Case cases[] = {
        {XK_Up, 0, 0, 0, 12, 0},           {XK_Down, 0, 0, 0, 14, 0},        {XK_Left, 0, 0, 0, 11, 0},
        {XK_Right, 0, 0, 0, 13, 0},        {XK_F1, 0, 0, 0, 40, 0},          {XK_F12, 0, 0, 0, 51, 0},
        {XK_F13, 0, 0, 0, 0, 0},           {XK_Insert, 0, 0, 0, 21, 0},      {XK_Delete, 0, 0, 0, 22, 0},
        {XK_Home, 0, 0, 0, 10, 0},         {XK_End, 0, 0, 0, 9, 0},          {XK_Page_Up, 0, 0, 0, 15, 0},
        {XK_Page_Down, 0, 0, 0, 16, 0},    {XK_Pause, 0, 0, 0, 5, 0},        {XK_Print, 0, 0, 0, 18, 0},
        {XK_Clear, 0, 0, 0, 3, 0},         {XK_Help, 0, 0, 0, 23, 0},        {XK_BackSpace, 0, 0, 0, 1, 0},
        {XK_Tab, 0, 0, 0, 2, 0},           {XK_ISO_Left_Tab, 0, ShiftMask, 0, 2, 1},
        {XK_Return, 0, 0, 0, 4, 0},        {XK_Escape, 0, 0, 0, 6, 0},       {XK_space, 0, 0, 0, 7, 0},
        {XK_KP_Enter, 0, 0, 0, 19, 0},     {XK_KP_Decimal, 0, 0, 0, 38, 0},  {XK_KP_Multiply, 0, 0, 0, 34, 0},
        {XK_KP_Add, 0, 0, 0, 35, 0},       {XK_KP_Subtract, 0, 0, 0, 37, 0}, {XK_KP_Divide, 0, 0, 0, 39, 0},
        {XK_KP_5, 0, Mod2Mask, 0, 29, 0},
        // Num Lock off: the keypad 5 sends KP_Begin, and still counts as keypad 5.
        {XK_KP_Begin, XK_KP_5, 0, 0, 29, 0}, {XK_KP_Home, XK_KP_7, 0, 0, 31, 0},
        {XK_5, 0, 0, '5', 0, 0},           {XK_a, 0, ControlMask, 'a', 0, 4},
        {XK_A, 0, ShiftMask, 'A', 0, 1},   {XK_eacute, 0, Mod1Mask, 0xe9, 0, 2},
        {0x10020ac, 0, Mod4Mask, 0x20ac, 0, 8}, // the euro sign from the Unicode keysym block
        {XK_Shift_L, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const Pavo::PavoKeyCode key = PlatformUI::translateX11Key(c.keysym, c.second, c.state);
        EXPECT_EQ(key.character, c.character) << std::hex << c.keysym;
        EXPECT_EQ(key.virt, c.virt) << std::hex << c.keysym;
        EXPECT_EQ(key.modifier, c.modifier) << std::hex << c.keysym;
    }
}

TEST(X11Keys, ModifierStateToMouseBits)
{
    EXPECT_EQ(PlatformUI::x11MouseModifiers(ShiftMask), Pavo::kModShift);
    EXPECT_EQ(PlatformUI::x11MouseModifiers(ControlMask), Pavo::kModCommand);
    EXPECT_EQ(PlatformUI::x11MouseModifiers(Mod1Mask), Pavo::kModAlt);
    EXPECT_EQ(PlatformUI::x11MouseModifiers(Mod4Mask), Pavo::kModControl);
    // Caps Lock, Num Lock and the buttons are no modifiers of ours.
    EXPECT_EQ(PlatformUI::x11MouseModifiers(LockMask | Mod2Mask | Button1Mask), 0);
}

TEST(ClassName, TheSecondBundleGetsTheNumberedNames)
{
    // Two fake bundles register their three classes into one process-wide namespace.
    std::set<std::string> registry;
    auto taken = [&registry](const std::string& name) { return registry.count(name) > 0; };
    const char* bases[] = {"PavoraNSViewWrapperClass", "PavoraNSMenuClass", "PavoraNSTextFieldClass"};
    for (int bundle = 0; bundle < 3; ++bundle)
        for (const char* base : bases)
        {
            const std::string name = PlatformUI::freeClassName(base, taken);
            EXPECT_EQ(name, bundle == 0 ? std::string(base) : std::string(base) + "_" + std::to_string(bundle));
            registry.insert(name);
        }
    // The counter follows the base name even when a numbered name is passed as taken.
    registry = {"X", "X_1", "X_3"};
    EXPECT_EQ(PlatformUI::freeClassName("X", taken), "X_2");
}
