#pragma once
// The X11 form of the platform menu: our own override-redirect windows drawn with our canvas, one
// per open level, cascading into submenus. openMenu runs a modal loop with the pointer and keyboard
// grabbed, pumping the frame's connection so the editor keeps drawing: the pointer highlights and
// opens submenus, a click or a release after a drag chooses, the arrow keys walk, Return chooses,
// Escape or a click outside dismisses and changes nothing. A lost window or a closing frame ends the
// loop with no choice and the grabs released.
// Thread contract: main (GUI) thread only.

#include "gui/menu/IPlatformOptionMenu.h"
#include "gui/menu/MenuLayout.h"
#include "platform/ui/x11/X11EventClient.h"

#include <functional>
#include <memory>
#include <vector>

namespace Pavo
{
class CFrame;
}

namespace PlatformUI
{

class X11Frame;
class X11PopupWindow;

class X11OptionMenu : public Pavo::IPlatformOptionMenu, private IX11EventClient
{
public:
    X11OptionMenu(Pavo::CFrame* frame, X11Frame* view);
    ~X11OptionMenu() override;

    Pavo::PlatformMenuChoice openMenu(Pavo::COptionMenu* menu) override;

    // Tests: called on every turn of the modal loop with the open levels' windows, top level first.
    using Observer = std::function<void(const std::vector<Window>& levels)>;
    static void setObserver(Observer observer);

private:
    struct Level
    {
        Pavo::COptionMenu* menu = nullptr;
        Pavo::MenuLayout::Level layout;
        std::unique_ptr<X11PopupWindow> window;
        long highlighted = -1;
    };

    bool handleX11Event(XEvent& event) override;
    void frameClosing() override;

    // openMenu's stages: the menu's box on the screen, the pointer and keyboard grabbed (false when
    // another client keeps them), the modal loop until a choice or the window's loss.
    bool placeBox(Pavo::COptionMenu* menu);
    bool grabInput();
    void runModalLoop();
    bool openLevel(Pavo::COptionMenu* menu, const Pavo::CRect& anchor, bool root);
    void closeLevelsAbove(size_t keep);
    void draw(Level& level);
    void pointerAt(int rootX, int rootY);
    // The deepest level containing the screen point, -1 for none.
    int levelAt(int rootX, int rootY) const;
    void release(int rootX, int rootY, unsigned long time);
    void key(XKeyEvent& event);
    void highlight(size_t levelIndex, long entry);
    void choose(size_t levelIndex, long entry);
    void finish();

    Pavo::CFrame* frame;
    X11Frame* view;
    Display* display = nullptr;
    std::vector<Level> levels;
    Pavo::CRect box;
    Pavo::CRect screen;
    Pavo::PlatformMenuChoice choice;
    bool done = false;
    bool grabbed = false;
    bool pressSeen = false;
    unsigned long openTime = 0;
    bool openTimeKnown = false;
};

} // namespace PlatformUI
