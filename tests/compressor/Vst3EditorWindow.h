#pragma once
// One bundle loaded in our VST 3 test host with its editor in a real window of an Xvfb of the test's
// own, audio running between the host loop's turns, and the user's hand through xdotool.

#include "tests/hosts/Vst3EditorHost.h"
#include "tests/hosts/Vst3Host.h"

// The suite's Xvfb and host connection; Xlib comes with it, after the test framework.
#include "tests/hosts/EditorTestSupport.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace DynamicsTest
{
using namespace ZhTest;

struct Vst3EditorWindow : EditorInXvfb
{
    void SetUp() override
    {
        EditorInXvfb::SetUp();
        if (IsSkipped()) return;
        if (!X11Test::XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "no xdotool";
    }
    void TearDown() override
    {
        if (view)
        {
            view->removed();
            view->release();
        }
        if (window && host) host->destroyWindow(window);
    }
    bool load(const char* name, const char* id)
    {
        std::string error;
        if (!module.open(bundleBinary(bundlesDir() + "/" + name + ".vst3"), RTLD_NOW | RTLD_LOCAL, error))
        {
            ADD_FAILURE() << name << ": " << error;
            return false;
        }
        char cid[16];
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, id, 4);
        if (!plugin.create(module.factory, cid) || !plugin.initialize(&app)) return false;
        plugin.controller->setComponentHandler(&handler);
        return plugin.setup(44100.0, 512) && plugin.component->setActive(1) == kResultOk;
    }
    bool open()
    {
        view = plugin.controller->createView("editor");
        if (!view) return false;
        ViewRect r{};
        if (view->getSize(&r) != kResultOk || r.getWidth() <= 0) return false;
        view->setFrame(&frame);
        window = host->makeWindow(0, 0, unsigned(r.getWidth()), unsigned(r.getHeight()));
        return view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }
    // The host loop for ms, with a block of a sine of this amplitude processed every 12 ms; changes go
    // with the first block.
    void runWithAudio(int ms, float amplitude, ParameterChanges* changes = nullptr)
    {
        constexpr int32 n = 512;
        std::vector<float> l(n), r(n), ol(n), orr(n);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        for (int t = 0; t < ms; t += 12)
        {
            for (int32 i = 0; i < n; ++i)
                l[i] = r[i] = amplitude * float(std::sin(2 * M_PI * 441.0 * double(phase++) / 44100.0));
            plugin.processStereo(in, out, n, changes);
            changes = nullptr;
            loop.run(12);
        }
    }
    bool drag(int x, int y, int dx, int dy)
    {
        const std::string w = std::to_string(window);
        if (!X11Test::xdotool({"mousemove", "--window", w, std::to_string(x), std::to_string(y), "mousedown", "1"}))
            return false;
        runWithAudio(60, level);
        for (int step = 1; step <= 4; ++step)
        {
            if (!X11Test::xdotool({"mousemove", "--window", w, std::to_string(x + dx * step / 4),
                                   std::to_string(y + dy * step / 4)}))
                return false;
            runWithAudio(48, level);
        }
        const bool up = X11Test::xdotool({"mouseup", "1"});
        runWithAudio(120, level);
        return up;
    }
    // True when the handler saw a begin, a perform and an end of this parameter, in that order.
    bool oneGesture(ParamID id) const
    {
        const std::string s = std::to_string(id);
        const auto& c = handler.calls;
        const auto begin = std::find(c.begin(), c.end(), "begin " + s);
        if (begin == c.end()) return false;
        const auto perform =
            std::find_if(begin, c.end(), [&](const std::string& call) { return call.rfind("perform " + s, 0) == 0; });
        return perform != c.end() && std::find(perform, c.end(), "end " + s) != c.end();
    }
    // The sum of red, green and blue over a rectangle of the window.
    long brightness(int x0, int y0, int x1, int y1)
    {
        unsigned width = 0, height = 0;
        const std::vector<uint8_t> px = host->grab(window, width, height);
        long sum = 0;
        for (int y = y0; y < y1 && unsigned(y) < height; ++y)
            for (int x = x0; x < x1 && unsigned(x) < width; ++x)
            {
                const size_t at = (size_t(y) * width + size_t(x)) * 4;
                sum += px[at] + px[at + 1] + px[at + 2];
            }
        return sum;
    }
    bool screenshot(const char* name) { return host->writePNG(window, ("screenshots/" + std::string(name)).c_str()); }

    HostRunLoop loop;
    PlugFrame frame{&loop};
    Module module;
    HostApplication app;
    ComponentHandler handler;
    Plugin plugin;
    IPlugView* view = nullptr;
    Window window = 0;
    long phase = 0;
    float level = 0.5f;
};

} // namespace DynamicsTest
