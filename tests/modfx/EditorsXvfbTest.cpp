// The four modulation editors as a user meets them: each bundle loaded in our VST 3 host, its view in
// a real X window under an Xvfb of the test's own, a dial dragged and a switch clicked with xdotool,
// the changes reaching the host's component handler, and screenshots to the build folder.
#include "tests/hosts/Vst3EditorHost.h"
#include "tests/hosts/Vst3Host.h"

#include <gtest/gtest.h>

// Xlib's macros would clash with the test framework's names: it comes last.
#include "tests/gui/x11/XvfbHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace ZhTest;

namespace
{
struct Point
{
    int x, y;
};

// One bundle, the dial dragged and the switch clicked (none: a negative x), window coordinates.
struct Case
{
    const char* bundle;
    const char* id;
    Point dial;
    const char* dialParameter;
    Point toggle;
    const char* toggleParameter;
};

const Case kCases[] = {
    {"Swirlet", "Xswl", {350, 247}, "Phaser Mix", {350, 157}, "Phaser Sync"},
    {"Wobblix", "Xwbx", {213, 139}, "Mod Freq.", {-1, -1}, nullptr},
    {"Jetsweep", "Xjsw", {350, 257}, "Flanger Mix", {338, 184}, "Flanger Sync"},
    {"Shimmera", "Xshm", {350, 247}, "Chorus Mix", {-1, -1}, nullptr},
};

struct EditorsUnderXvfb : ::testing::TestWithParam<Case>
{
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
        if (window) host->destroyWindow(window);
    }

    bool open(const Case& c)
    {
        std::string error;
        if (!module.open(bundleBinary(bundlesDir() + "/" + c.bundle + ".vst3"), RTLD_NOW | RTLD_LOCAL, error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        char cid[16];
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, c.id, 4);
        if (!plugin.create(module.factory, cid) || !plugin.initialize(&app)) return false;
        plugin.controller->setComponentHandler(&handler);
        if (!plugin.setup(44100.0, 512) || plugin.component->setActive(1) != kResultOk) return false;
        view = plugin.controller->createView("editor");
        ViewRect r{};
        if (!view || view->getSize(&r) != kResultOk || r.getWidth() <= 0) return false;
        view->setFrame(&frame);
        window = host->makeWindow(0, 0, unsigned(r.getWidth()), unsigned(r.getHeight()));
        return view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }
    bool xdo(std::vector<std::string> args)
    {
        const bool ok = X11Test::xdotool(args);
        loop.run(60);
        return ok;
    }
    // Begin, perform and end of the parameter reached the host, in that order.
    bool gestureReached(ParamID id) const
    {
        const std::string s = std::to_string(id);
        const auto& calls = handler.calls;
        const auto begin = std::find(calls.begin(), calls.end(), "begin " + s);
        if (begin == calls.end()) return false;
        const auto perform =
            std::find_if(begin, calls.end(), [&](const std::string& c) { return c.rfind("perform " + s, 0) == 0; });
        return perform != calls.end() && std::find(perform, calls.end(), "end " + s) != calls.end();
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
} // namespace

TEST_P(EditorsUnderXvfb, ADialDraggedAndASwitchClickedReachTheHost)
{
    const Case& c = GetParam();
    ASSERT_TRUE(open(c));
    loop.run(400);
    const std::string shot = std::string("screenshots/xvfb-") + c.bundle;
    ASSERT_TRUE(host->writePNG(window, (shot + ".png").c_str()));

    const ParamID dial = plugin.findParameter(c.dialParameter);
    ASSERT_NE(dial, kNoParamId) << c.dialParameter;
    const ParamValue before = plugin.controller->getParamNormalized(dial);
    const std::string w = std::to_string(window);
    ASSERT_TRUE(xdo({"mousemove", "--window", w, std::to_string(c.dial.x), std::to_string(c.dial.y), "mousedown", "1"}));
    for (int dy = 12; dy <= 60; dy += 12)
        ASSERT_TRUE(xdo({"mousemove", "--window", w, std::to_string(c.dial.x), std::to_string(c.dial.y - dy)}));
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    loop.run(200);
    EXPECT_GT(plugin.controller->getParamNormalized(dial), before + 0.1) << c.dialParameter;
    EXPECT_TRUE(gestureReached(dial));

    if (c.toggleParameter)
    {
        const ParamID toggle = plugin.findParameter(c.toggleParameter);
        ASSERT_NE(toggle, kNoParamId) << c.toggleParameter;
        EXPECT_LT(plugin.controller->getParamNormalized(toggle), 0.5);
        // Away first, so the click is no double click with the drag's release.
        loop.run(400);
        ASSERT_TRUE(xdo({"mousemove", "--window", w, std::to_string(c.toggle.x), std::to_string(c.toggle.y), "click",
                         "1"}));
        loop.run(400);
        EXPECT_GT(plugin.controller->getParamNormalized(toggle), 0.5) << c.toggleParameter;
        EXPECT_TRUE(gestureReached(toggle));
    }
    ASSERT_TRUE(host->writePNG(window, (shot + "-moved.png").c_str()));
}

INSTANTIATE_TEST_SUITE_P(Modulation, EditorsUnderXvfb, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.bundle); });
