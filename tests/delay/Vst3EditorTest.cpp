// Echora's editor in our VST 3 host, in a real X window under an Xvfb server of the test's own, used
// with xdotool as a user would: the type menu chosen with the keyboard (the pattern menu then stands
// in the note menu's place), a pattern chosen, and the feedback dial dragged. The host sees the
// automatable dial; the menus' parameters are not published to it, so the instance's sound shows them.
// Screenshots go to the build folder.
#include <gtest/gtest.h>

#include "tests/hosts/Vst3EditorSession.h"

#include <cmath>

using namespace ZhTest;

namespace
{
// Where the loudest left repeat of a left impulse falls, counted from the impulse.
long loudestLeftRepeat(Plugin& plugin)
{
    const int blocks = 48, n = 512, at = 5120;
    std::vector<float> inL(size_t(blocks * n), 0.0f), inR(inL), outL(inL), outR(inL);
    inL[at] = 1.0f;
    for (int b = 0; b < blocks; ++b)
    {
        float* in[2] = {inL.data() + b * n, inR.data() + b * n};
        float* out[2] = {outL.data() + b * n, outR.data() + b * n};
        if (plugin.processStereo(in, out, n) != kResultOk) return -1;
    }
    long loudest = at + 100;
    for (long i = loudest; i < long(outL.size()); ++i)
        if (std::fabs(outL[size_t(i)]) > std::fabs(outL[size_t(loudest)])) loudest = i;
    return loudest - at;
}

} // namespace

TEST_F(Vst3EditorFixture, EchoraMenusAndADialReachTheInstance)
{
    if (!X11Test::XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "no xdotool";
    Vst3EditorSession e;
    std::string error;
    ASSERT_TRUE(e.load("Echora", "Xecr", error)) << error;
    IEditController* c = e.plugin.controller;
    const ParamID feedback = e.plugin.findParameter("Feedback");
    ASSERT_NE(feedback, kNoParamId);
    const long latency = long(e.plugin.processor->getLatencySamples());
    ASSERT_TRUE(e.open(*host, frame));
    loop.run(400);
    ASSERT_TRUE(host->writePNG(e.window, "screenshots/vst3-Echora-editor.png"));

    // The menus drop down below their box with nothing highlighted: the eighth entry down is "Pattern".
    const std::vector<std::string> eightDown(8, "Down");
    std::vector<std::string> keys = eightDown;
    keys.push_back("Return");
    ASSERT_TRUE(e.clickAndPressKeys(loop, 315, 124, keys));
    loop.run(200);
    ASSERT_TRUE(host->writePNG(e.window, "screenshots/vst3-Echora-pattern.png"));

    // The box of the note menu now opens the patterns; the fourth is "3-4", whose left tap is three
    // sixteenths at 120 BPM (3 x 5512 samples).
    ASSERT_TRUE(e.clickAndPressKeys(loop, 385, 124, {"Down", "Down", "Down", "Down", "Return"}));
    EXPECT_NEAR(double(loudestLeftRepeat(e.plugin)), double(latency + 3 * 5512), 2.0);

    // The feedback dial dragged up, as one gesture the host hears.
    const ParamValue before = c->getParamNormalized(feedback);
    e.handler.calls.clear();
    ASSERT_TRUE(e.dragVertically(loop, 213, 149, -60));
    EXPECT_GT(c->getParamNormalized(feedback), before + 0.1);
    const std::string id = std::to_string(feedback);
    const auto& calls = e.handler.calls;
    const auto first = std::find(calls.begin(), calls.end(), "begin " + id);
    ASSERT_NE(first, calls.end());
    EXPECT_NE(std::find(first, calls.end(), "end " + id), calls.end());
    loop.run(300);
    ASSERT_TRUE(host->writePNG(e.window, "screenshots/vst3-Echora-dragged.png"));
    e.close(*host);
    loop.run(50);
    EXPECT_EQ(loop.timerCount(), 0u);
}
