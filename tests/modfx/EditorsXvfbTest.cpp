// The four modulation editors as a user meets them: each bundle loaded in our VST 3 host, its view in
// a real X window under an Xvfb of the test's own, a dial dragged, a switch clicked and a menu entry
// chosen with xdotool, the changes reaching the host's component handler, and screenshots to the
// build folder.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros would clash with its names.
#include "tests/hosts/Vst3EditorSession.h"

#include <algorithm>

using namespace ZhTest;

namespace
{
struct Point
{
    int x, y;
};

// One bundle, the dial dragged and the switch clicked (none: no parameter), window coordinates.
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

struct EditorsUnderXvfb : Vst3EditorFixture, ::testing::WithParamInterface<Case>
{
    void SetUp() override
    {
        Vst3EditorFixture::SetUp();
        if (!IsSkipped() && !X11Test::XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "no xdotool";
    }
    // Begin, perform and end of the parameter reached the host, in that order.
    bool gestureReached(ParamID id) const
    {
        const std::string s = std::to_string(id);
        const auto& calls = session.handler.calls;
        const auto begin = std::find(calls.begin(), calls.end(), "begin " + s);
        if (begin == calls.end()) return false;
        const auto perform =
            std::find_if(begin, calls.end(), [&](const std::string& c) { return c.rfind("perform " + s, 0) == 0; });
        return perform != calls.end() && std::find(perform, calls.end(), "end " + s) != calls.end();
    }
    Vst3EditorSession session;
};
} // namespace

TEST_P(EditorsUnderXvfb, ADialDraggedAndASwitchClickedReachTheHost)
{
    const Case& c = GetParam();
    std::string error;
    ASSERT_TRUE(session.load(c.bundle, c.id, error)) << error;
    ASSERT_TRUE(session.open(*host, frame));
    loop.run(400);
    const std::string shot = std::string("screenshots/xvfb-") + c.bundle;
    ASSERT_TRUE(host->writePNG(session.window, (shot + ".png").c_str()));

    Plugin& plugin = session.plugin;
    const ParamID dial = plugin.findParameter(c.dialParameter);
    ASSERT_NE(dial, kNoParamId) << c.dialParameter;
    const ParamValue before = plugin.controller->getParamNormalized(dial);
    ASSERT_TRUE(session.dragVertically(loop, c.dial.x, c.dial.y, -60));
    EXPECT_GT(plugin.controller->getParamNormalized(dial), before + 0.1) << c.dialParameter;
    EXPECT_TRUE(gestureReached(dial));

    if (c.toggleParameter)
    {
        const ParamID toggle = plugin.findParameter(c.toggleParameter);
        ASSERT_NE(toggle, kNoParamId) << c.toggleParameter;
        EXPECT_LT(plugin.controller->getParamNormalized(toggle), 0.5);
        // Apart in time, so the click is no double click with the drag's release.
        loop.run(400);
        const std::string w = std::to_string(session.window);
        ASSERT_TRUE(X11Test::xdotool(
            {"mousemove", "--window", w, std::to_string(c.toggle.x), std::to_string(c.toggle.y), "click", "1"}));
        loop.run(400);
        EXPECT_GT(plugin.controller->getParamNormalized(toggle), 0.5) << c.toggleParameter;
        EXPECT_TRUE(gestureReached(toggle));
    }
    ASSERT_TRUE(host->writePNG(session.window, (shot + "-moved.png").c_str()));
    session.close(*host);
}

TEST_F(EditorsUnderXvfb, WobblixModeMenuChosenWithTheKeysReachesTheHost)
{
    std::string error;
    ASSERT_TRUE(session.load("Wobblix", "Xwbx", error)) << error;
    ASSERT_TRUE(session.open(*host, frame));
    loop.run(300);
    const ParamID mode = session.plugin.findParameter("Mod Mode");
    ASSERT_NE(mode, kNoParamId);
    EXPECT_EQ(session.plugin.controller->getParamNormalized(mode), 0.0);
    // The third entry, "FreqMod", of the menu over the mode box.
    ASSERT_TRUE(session.clickAndPressKeys(loop, 350, 127, {"Down", "Down", "Down", "Return"}));
    loop.run(200);
    EXPECT_NEAR(session.plugin.controller->getParamNormalized(mode), 2.0 / 3.0, 1e-3);
    EXPECT_TRUE(gestureReached(mode));
    ASSERT_TRUE(host->writePNG(session.window, "screenshots/xvfb-Wobblix-mode.png"));
    session.close(*host);
}

INSTANTIATE_TEST_SUITE_P(Modulation, EditorsUnderXvfb, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.bundle); });
