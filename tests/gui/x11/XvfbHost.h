#pragma once
// The X11 test host: an Xvfb server of its own on a free display, a host connection that makes
// top-level windows and hands their ids to editors, the host's GUI loop that pumps them, xdotool
// to act as the user, and pixels read back from the server.

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace X11Test
{

class XvfbServer
{
public:
    // Starts Xvfb with -displayfd and points DISPLAY at it; available() is false when Xvfb is
    // missing or does not come up.
    XvfbServer();
    ~XvfbServer();
    bool available() const { return pid > 0 && !display.empty(); }
    static bool installed();
    static bool xdotoolInstalled();
    const std::string& name() const { return display; }

private:
    pid_t pid = -1;
    std::string display;
    Display* keeper = nullptr;
};

// The host's side: its own connection, its windows, its loop.
class Host
{
public:
    Host();
    ~Host();
    Display* display() const { return dpy; }
    // A mapped top-level window of that size at (x, y) on the screen.
    Window makeWindow(int x, int y, unsigned width, unsigned height);
    void destroyWindow(Window w);
    // The host's GUI loop for ms milliseconds: its own events, then the editor-idle loop.
    void run(int ms);
    // The window's pixels as BGRA, rows top-down; empty when the window cannot be read.
    std::vector<uint8_t> grab(Window w, unsigned& width, unsigned& height);
    bool writePNG(Window w, const char* fileName);
    // Children of a window.
    std::vector<Window> children(Window w);
    // Key presses the host's windows received (keys an editor passed on to its host).
    int keyPresses = 0;

private:
    Display* dpy = nullptr;
    std::vector<Window> windows;
};

// Runs xdotool with these arguments and waits for it; true when it succeeded.
bool xdotool(const std::vector<std::string>& args);

// How a user's drag is paced: how long the host's loop runs after the pointer arrives (with hoverMs
// zero it arrives pressed), after the press, after each of the four steps and after the release.
struct DragPace
{
    int hoverMs = 0;
    int pressMs = 60;
    int stepMs = 50;
    int releaseMs = 150;
};

// The user's left-button drag in window w from (x, y) by (dx, dy) through xdotool, in four steps;
// pump(ms) runs the host's loop between them. True when xdotool did every step.
bool dragPointer(Window w, int x, int y, int dx, int dy, const std::function<void(int)>& pump,
                 const DragPace& pace = {});
std::string buildPath(const char* fileName);

} // namespace X11Test
