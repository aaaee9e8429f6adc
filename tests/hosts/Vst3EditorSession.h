#pragma once
// One built bundle loaded in our VST 3 test host with its editor view in a real X window of the host,
// for the editor tests of each bundle: load, open, close, and the pointer and keys of xdotool acting as
// the user while the host's run loop serves the editor (a menu's modal loop blocks the test's thread,
// so what the user does then comes from another thread).
// Include after GoogleTest: Xlib's macros would clash with its names.

#include "tests/gui/x11/XvfbFixture.h"
#include "tests/hosts/Vst3EditorHost.h"
#include "tests/hosts/Vst3Host.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace ZhTest
{

struct Vst3EditorSession
{
    Module module;
    HostApplication app;
    ComponentHandler handler;
    Plugin plugin;
    IPlugView* view = nullptr;
    Window window = 0;

    // The bundle of that name and four-character id, set up at 44.1 kHz and active.
    bool load(const std::string& name, const char id[4], std::string& error)
    {
        if (!module.open(bundleBinary(bundlesDir() + "/" + name + ".vst3"), RTLD_NOW | RTLD_LOCAL, error)) return false;
        char cid[16];
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, id, 4);
        if (!plugin.create(module.factory, cid) || !plugin.initialize(&app)) return false;
        plugin.controller->setComponentHandler(&handler);
        return plugin.setup(44100.0, 512) && plugin.component->setActive(1) == kResultOk;
    }
    // Creates the view and attaches it to a new host window at (x, y) of the screen.
    bool open(X11Test::Host& host, PlugFrame& frame, int x = 0, int y = 0)
    {
        if (!view) view = plugin.controller->createView("editor");
        if (!view) return false;
        ViewRect r{};
        if (view->getSize(&r) != kResultOk || r.getWidth() <= 0) return false;
        view->setFrame(&frame);
        window = host.makeWindow(x, y, unsigned(r.getWidth()), unsigned(r.getHeight()));
        return view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }
    void close(X11Test::Host& host)
    {
        if (view) view->removed();
        if (window) host.destroyWindow(window);
        window = 0;
    }
    ~Vst3EditorSession()
    {
        if (view) view->release();
    }

    // Presses the left button at (x, y) of the window and drags vertically by dy in steps, serving the
    // editor between the steps.
    bool dragVertically(HostRunLoop& loop, int x, int y, int dy)
    {
        return X11Test::dragPointer(window, x, y, 0, dy, [&](int ms) { loop.run(ms); }, {0, 60, 40, 100});
    }

    // True when the handler saw a begin, a perform and an end of this parameter, in that order.
    bool sawGesture(ParamID id) const
    {
        const std::string i = std::to_string(id);
        const auto& c = handler.calls;
        const auto begin = std::find(c.begin(), c.end(), "begin " + i);
        const auto perform =
            std::find_if(begin, c.end(), [&](const std::string& s) { return s.rfind("perform " + i + " ", 0) == 0; });
        return perform != c.end() && std::find(perform, c.end(), "end " + i) != c.end();
    }
    bool saw(const std::string& call) const
    {
        return std::find(handler.calls.begin(), handler.calls.end(), call) != handler.calls.end();
    }

    // The sum of red, green and blue over a rectangle of the window.
    long brightness(X11Test::Host& host, int x0, int y0, int x1, int y1) const
    {
        unsigned width = 0, height = 0;
        const std::vector<uint8_t> px = host.grab(window, width, height);
        long sum = 0;
        for (int y = y0; y < y1 && unsigned(y) < height; ++y)
            for (int x = x0; x < x1 && unsigned(x) < width; ++x)
            {
                const size_t at = (size_t(y) * width + size_t(x)) * 4;
                sum += px[at] + px[at + 1] + px[at + 2];
            }
        return sum;
    }
    // The window as a picture in the build's screenshots folder.
    bool screenshot(X11Test::Host& host, const std::string& name) const
    {
        return host.writePNG(window, ("screenshots/" + name).c_str());
    }

    // Clicks at (x, y) of the window, which opens a menu, and lets a second thread press the keys once
    // the menu is up; the host's loop runs meanwhile.
    bool clickAndPressKeys(HostRunLoop& loop, int x, int y, const std::vector<std::string>& keys, int loopMs = 1200)
    {
        const std::string w = std::to_string(window);
        if (!X11Test::xdotool({"mousemove", "--window", w, std::to_string(x), std::to_string(y)})) return false;
        bool pressed = false;
        std::thread user([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            std::vector<std::string> args = {"key", "--delay", "60"};
            args.insert(args.end(), keys.begin(), keys.end());
            pressed = X11Test::xdotool(args);
        });
        const bool clicked = X11Test::xdotool({"click", "1"});
        loop.run(loopMs);
        user.join();
        loop.run(100);
        return clicked && pressed;
    }
};

// A test with the suite's Xvfb server, a host connection and the host's run loop and plug frame;
// skipped where Xvfb is missing (tests that act as the user also call requireXdotool()).
struct Vst3EditorFixture : X11Test::XvfbSuite
{
    HostRunLoop loop;
    PlugFrame frame{&loop};
};

} // namespace ZhTest
