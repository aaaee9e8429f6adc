// Bandgrit's editor in our VST 3 host, in a real X window under Xvfb: a split dragged and a band
// soloed with xdotool reach the instance and the host; screenshots to the build folder.
#include "tests/mbdistortion/Vst3EditorSession.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using namespace ZhTest;

// The band display in the window, and the middle of band 2's solo switch.
constexpr int kDisplayLeft = 196, kDisplayTop = 293, kDisplayWidth = 308;
constexpr int kSolo2X = 362, kSwitchY = 397;

double xOf(double hz)
{
    const double o = (std::log(hz) / std::log(1.02) - 162.54807) * 0.0029197948;
    return kDisplayLeft + (1 + 2 * (o - 1) / (2 - o)) * kDisplayWidth;
}
double hzOf(double x)
{
    const double p = (x - kDisplayLeft) / kDisplayWidth;
    return 25.0 * std::pow(1.02, 2 * p / (1 + p) * 342.48984);
}

class BandgritInVst3Host : public EditorTest::Vst3EditorSession
{
protected:
    // The plain value of a parameter, read back from its value text.
    double plain(ParamID id) { return std::strtod(plugin.valueText(id, plugin.controller->getParamNormalized(id)).c_str(), nullptr); }
};

TEST_F(BandgritInVst3Host, ASplitDraggedAndABandSoloedReachTheInstance)
{
    ASSERT_TRUE(open("Bandgrit", "Xbgr"));
    ASSERT_TRUE(screenshot("vst3-Bandgrit.png"));
    const ParamID lower = plugin.findParameter("Split Freq. B1-B2");
    const ParamID solo2 = plugin.findParameter("Solo Band 2");
    const ParamID mute1 = plugin.findParameter("Mute Band 1");
    ASSERT_NE(lower, kNoParamId);
    ASSERT_NE(solo2, kNoParamId);
    const double start = plain(lower);
    ASSERT_GT(start, 40.0);

    // Grab the lower split on its line and drag it 30 px to the right.
    const int line = int(std::floor(xOf(start)));
    ASSERT_TRUE(moveTo(line, kDisplayTop + 40));
    ASSERT_TRUE(pointer({std::to_string(line), std::to_string(kDisplayTop + 40), "mousedown", "1"}));
    for (int dx : {10, 20, 30}) ASSERT_TRUE(moveTo(line + dx, kDisplayTop + 40));
    ASSERT_TRUE(pointer({std::to_string(line + 30), std::to_string(kDisplayTop + 40), "mouseup", "1"}, 200));
    const double moved = plain(lower);
    EXPECT_NEAR(moved, hzOf(line + 30), hzOf(line + 30) * 0.01);
    EXPECT_GT(moved, start * 1.2);
    const std::string id = std::to_string(lower);
    EXPECT_EQ(countCalls("begin " + id), 1);
    EXPECT_GE(countCalls("perform " + id), 3);
    EXPECT_EQ(countCalls("end " + id), 1);
    ASSERT_TRUE(screenshot("vst3-Bandgrit-split-dragged.png"));

    // Solo band 2: the effect mutes bands 1 and 3.
    ASSERT_TRUE(moveTo(kSolo2X, kSwitchY));
    ASSERT_TRUE(pointer({std::to_string(kSolo2X), std::to_string(kSwitchY), "click", "1"}, 600));
    EXPECT_EQ(plugin.controller->getParamNormalized(solo2), 1.0);
    // The effect's solo logic runs on the audio thread, at the next block.
    std::vector<float> l(512, 0.1f), r(512, 0.1f), ol(512), orr(512);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    ASSERT_EQ(plugin.processStereo(in, out, 512), kResultOk);
    loop.run(600);
    EXPECT_EQ(plugin.controller->getParamNormalized(mute1), 1.0);
    ASSERT_TRUE(screenshot("vst3-Bandgrit-band2-soloed.png"));
}

} // namespace
