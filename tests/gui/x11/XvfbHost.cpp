/*
 * Runs a private X server, plays the host program inside it and acts as its user through xdotool.
 * An XvfbServer has to exist first, because it sets the DISPLAY that Host's connection and the
 * xdotool processes then read. Host keeps one connection and a list of the windows it made. Its
 * run() alternates between draining that connection and pumping the editor loop, so callers follow
 * each simulated input with a stretch of run() before they look at the result. dragPointer() takes
 * that loop as its pump callback.
 */
#include "XvfbHost.h"

#include "gui/runloop/RunLoop.h"
#include "platform/os/Spawn.h"
#include "platform/ui/PngWriter.h"

#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace X11Test
{

namespace
{
constexpr int kStartTimeoutMs = 10000;
// The loop's step: a host's GUI loop wakes at least this often.
constexpr int kLoopStepMs = 2;

// Deadlines use the monotonic clock so that setting the wall clock cannot stretch or cut a wait; 2
// s and 500000000 ns give 2500.
long monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
} // namespace

bool XvfbServer::installed()
{
    return !Platform::OS::findProgram("Xvfb").empty();
}

bool XvfbServer::xdotoolInstalled()
{
    return !Platform::OS::findProgram("xdotool").empty();
}

// Each early return leaves pid at -1 or display empty, and available() reads either as failure.
XvfbServer::XvfbServer()
{
    if (!installed()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    // Xvfb picks a free display itself and writes its number to standard output (-displayfd 1).
    pid = Platform::OS::startProgram({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                      "-terminate"},
                                     fds[1]);
    // The parent's copy of the write end has to go: read() reports end of file only when no writer
    // is left, and that is how a server that exits early ends the loop below before the deadline.
    close(fds[1]);
    std::string number;
    const long deadline = monotonicMs() + kStartTimeoutMs;
    while (pid > 0 && monotonicMs() < deadline)
    {
        pollfd p{fds[0], POLLIN, 0};
        // The wait is cut into slices of 100 ms so that the deadline is checked again even when
        // nothing arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1) break;
        // The number ends at the newline: "99\n" leaves "99", and display becomes ":99".
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
    {
        if (pid > 0) kill(pid, SIGTERM);
        pid = -1;
        return;
    }
    display = ":" + number;
    // The last argument replaces a DISPLAY that is already set, so windows and input go to this
    // server and not to the desktop the tests were started from.
    setenv("DISPLAY", display.c_str(), 1);
    // With -terminate the server ends when its last client goes: this connection lives as long as
    // the server object, and a test process that dies takes the server with it.
    keeper = XOpenDisplay(display.c_str());
}

XvfbServer::~XvfbServer()
{
    if (keeper) XCloseDisplay(keeper);
    if (pid <= 0) return;
    // Closing the keeper may already have ended the server. Its pid stays reserved until waitpid()
    // collects it, so the signal cannot reach an unrelated process.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

Host::Host()
{
    dpy = XOpenDisplay(nullptr);
}

Host::~Host()
{
    // Windows given to destroyWindow() have left the list by now; destroying one twice would raise
    // an X error, which by default ends the process.
    if (!dpy) return;
    for (Window w : windows)
        XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
}

Window Host::makeWindow(int x, int y, unsigned width, unsigned height)
{
    const int screen = DefaultScreen(dpy);
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(dpy, screen);
    a.event_mask = KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    a.override_redirect = True; // no window manager runs here: placed where asked
    Window w = XCreateWindow(dpy, RootWindow(dpy, screen), x, y, width, height, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWEventMask | CWOverrideRedirect, &a);
    XMapRaised(dpy, w);
    // The id is handed to code with a connection of its own, so the server must have created the
    // window before it is returned.
    XSync(dpy, False);
    windows.push_back(w);
    return w;
}

void Host::destroyWindow(Window w)
{
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i] == w) windows.erase(windows.begin() + static_cast<long>(i));
}

void Host::run(int ms)
{
    const long end = monotonicMs() + ms;
    // The body runs before the time is checked, so run(0) still handles the waiting events and
    // pumps the editor once.
    do
    {
        while (XPending(dpy) > 0)
        {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == KeyPress) ++keyPresses;
        }
        Pavo::pumpEditorIdle();
        usleep(kLoopStepMs * 1000);
    } while (monotonicMs() < end);
}

// The sizes are written only on success; a caller sees failure by the empty result.
std::vector<uint8_t> Host::grab(Window w, unsigned& width, unsigned& height)
{
    std::vector<uint8_t> out;
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(dpy, w, &attrs)) return out;
    XImage* img = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height),
                            AllPlanes, ZPixmap);
    if (!img) return out;
    width = static_cast<unsigned>(attrs.width);
    height = static_cast<unsigned>(attrs.height);
    out.resize(static_cast<size_t>(width) * height * 4);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            const unsigned long p = XGetPixel(img, static_cast<int>(x), static_cast<int>(y));
            // Four bytes per pixel without row padding: in a window 400 wide, pixel (2, 1) starts
            // at (400 + 2) * 4 = 1608.
            uint8_t* d = &out[(static_cast<size_t>(y) * width + x) * 4];
            d[0] = static_cast<uint8_t>(p & 0xff);
            d[1] = static_cast<uint8_t>((p >> 8) & 0xff);
            d[2] = static_cast<uint8_t>((p >> 16) & 0xff);
            d[3] = 255;
        }
    XDestroyImage(img);
    return out;
}

bool Host::writePNG(Window w, const char* fileName)
{
    unsigned width = 0, height = 0;
    std::vector<uint8_t> px = grab(w, width, height);
    if (px.empty()) return false;
    return PlatformUI::writePNG(buildPath(fileName).c_str(), px.data(), width, height,
                                static_cast<int32_t>(width * 4), false);
}

std::vector<Window> Host::children(Window w)
{
    // A window without children leaves kids null and n zero, which makes an empty range; otherwise
    // Xlib's list is copied and then freed.
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    std::vector<Window> out;
    if (XQueryTree(dpy, w, &root, &parent, &kids, &n))
    {
        out.assign(kids, kids + n);
        if (kids) XFree(kids);
    }
    return out;
}

bool xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Platform::OS::runProgram(argv) == 0;
}

bool dragPointer(Window w, int x, int y, int dx, int dy, const std::function<void(int)>& pump, const DragPace& pace)
{
    constexpr int kSteps = 4;
    const std::string window = std::to_string(w);
    std::vector<std::string> press{"mousemove", "--window", window, std::to_string(x), std::to_string(y)};
    // With a hover the move is sent alone and the list emptied, so the next call holds just the
    // press. Without one, move and press go out in a single xdotool call.
    if (pace.hoverMs > 0)
    {
        if (!xdotool(press)) return false;
        pump(pace.hoverMs);
        press.clear();
    }
    press.insert(press.end(), {"mousedown", "1"});
    if (!xdotool(press)) return false;
    pump(pace.pressMs);
    for (int step = 1; step <= kSteps; ++step)
    {
        // Each position is counted from the start, not from the last step, so integer rounding
        // does not add up: dx = 10 gives 2, 5, 7, 10.
        if (!xdotool({"mousemove", "--window", window, std::to_string(x + dx * step / kSteps),
                      std::to_string(y + dy * step / kSteps)}))
            return false;
        pump(pace.stepMs);
    }
    if (!xdotool({"mouseup", "1"})) return false;
    pump(pace.releaseMs);
    return true;
}

std::string buildPath(const char* fileName)
{
    return std::string(ZH_BINARY_DIR) + "/" + fileName;
}

} // namespace X11Test
