#pragma once
// One built bundle loaded in our VST 3 test host with its editor in a real X window under an Xvfb
// server of the test's own, and what a test of one editor needs around it: the pointer and keys
// through xdotool, the host's loop, screenshots to the build folder, regions of the window's pixels.
#include "tests/hosts/Vst3EditorHost.h"
#include "tests/hosts/Vst3Host.h"

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, ...) would clash with the test framework's names: it comes last.
#include "tests/gui/x11/XvfbHost.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace EditorTest
{
using namespace ZhTest;

class Vst3EditorSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!X11Test::XvfbServer::installed() || !server.available()) GTEST_SKIP() << "no Xvfb";
        if (!X11Test::XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "no xdotool";
        host = std::make_unique<X11Test::Host>();
        std::filesystem::create_directories(X11Test::buildPath("screenshots"));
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

    // The bundle's instance, set up and active, with its view attached to a new host window.
    bool open(const char* name, const char* id)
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
        if (!plugin.setup(44100.0, 512) || plugin.component->setActive(1) != kResultOk) return false;
        view = plugin.controller->createView("editor");
        ViewRect r{};
        if (!view || view->getSize(&r) != kResultOk || r.getWidth() <= 0) return false;
        view->setFrame(&frame);
        window = host->makeWindow(0, 0, unsigned(r.getWidth()), unsigned(r.getHeight()));
        if (view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) != kResultOk) return false;
        loop.run(300);
        return true;
    }

    // xdotool against the editor's window, coordinates in the window; the loop runs after each step.
    bool pointer(const std::vector<std::string>& args, int runMs = 60)
    {
        std::vector<std::string> all = {"mousemove", "--window", std::to_string(window)};
        all.insert(all.end(), args.begin(), args.end());
        const bool ok = X11Test::xdotool(all);
        loop.run(runMs);
        return ok;
    }
    bool moveTo(int x, int y) { return pointer({std::to_string(x), std::to_string(y)}); }
    bool screenshot(const std::string& name)
    {
        return host->writePNG(window, ("screenshots/" + name + ".png").c_str());
    }
    // The window's pixels in a rectangle, BGRA rows.
    std::vector<uint8_t> region(int left, int top, int right, int bottom)
    {
        unsigned w = 0, h = 0;
        const std::vector<uint8_t> px = host->grab(window, w, h);
        std::vector<uint8_t> out;
        for (int y = top; y < bottom && y < int(h); ++y)
            for (int x = left; x < right && x < int(w); ++x)
                out.insert(out.end(), px.begin() + (size_t(y) * w + size_t(x)) * 4,
                           px.begin() + (size_t(y) * w + size_t(x)) * 4 + 4);
        return out;
    }
    int countCalls(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : handler.calls) n += c.rfind(call, 0) == 0;
        return n;
    }
    std::vector<char> state()
    {
        MemoryStream s;
        EXPECT_EQ(plugin.component->getState(&s), kResultOk);
        return s.data;
    }

    X11Test::XvfbServer server;
    std::unique_ptr<X11Test::Host> host;
    HostRunLoop loop;
    PlugFrame frame{&loop};
    Module module;
    HostApplication app;
    ComponentHandler handler;
    Plugin plugin;
    IPlugView* view = nullptr;
    Window window = 0;
};

} // namespace EditorTest
