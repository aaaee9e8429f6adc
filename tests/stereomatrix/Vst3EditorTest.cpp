// Spreadly's editor in our VST 3 host, in a real X window under an Xvfb server of the test's own: the
// left delay and the stereo level dragged with xdotool reach the instance, each as one gesture.
// A screenshot goes to the build folder.
#include <gtest/gtest.h>

#include "tests/hosts/Vst3EditorSession.h"

#include <cmath>

using namespace ZhTest;

TEST_F(Vst3EditorFixture, SpreadlyDialsDraggedInARealWindowReachTheInstance)
{
    if (!X11Test::XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "no xdotool";
    Vst3EditorSession e;
    std::string error;
    ASSERT_TRUE(e.load("Spreadly", "Xspd", error)) << error;
    ASSERT_TRUE(e.open(*host, frame));
    loop.run(400);
    ASSERT_TRUE(host->writePNG(e.window, "screenshots/vst3-Spreadly-editor.png"));

    struct Dial
    {
        const char* name;
        int x, y, dy;
    };
    // The left delay starts at 0 ms and goes up; the stereo level starts at 100 % and goes down.
    for (const Dial& d : {Dial{"Left DelayTime", 213, 131, -60}, Dial{"Stereo Level", 512, 293, 60}})
    {
        SCOPED_TRACE(d.name);
        const ParamID id = e.plugin.findParameter(d.name);
        ASSERT_NE(id, kNoParamId);
        const ParamValue before = e.plugin.controller->getParamNormalized(id);
        e.handler.calls.clear();
        ASSERT_TRUE(e.dragVertically(loop, d.x, d.y, d.dy));
        const ParamValue after = e.plugin.controller->getParamNormalized(id);
        EXPECT_GT(std::abs(after - before), 0.1);
        EXPECT_EQ(after > before, d.dy < 0);
        const auto& calls = e.handler.calls;
        EXPECT_NE(std::find(calls.begin(), calls.end(), "begin " + std::to_string(id)), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "end " + std::to_string(id)), calls.end());
    }
    loop.run(300);
    ASSERT_TRUE(host->writePNG(e.window, "screenshots/vst3-Spreadly-dragged.png"));
    e.close(*host);
    loop.run(50);
    EXPECT_EQ(loop.timerCount(), 0u);
}
