// Squeezel's editor in our VST 3 host under Xvfb with audio running: the meters light, the ratio knob
// and the threshold slider dragged with xdotool reach the instance and the host, screenshots to the
// build folder.
#include "tests/compressor/Vst3EditorWindow.h"

using namespace DynamicsTest;

TEST_F(Vst3EditorWindow, SqueezelMetersAndDrags)
{
    ASSERT_TRUE(load("Squeezel", "Xsqz"));
    const ParamID threshold = plugin.findParameter("Compressor Threshold");
    const ParamID ratio = plugin.findParameter("Compressor Ratio");
    const ParamID attack = plugin.findParameter("Compressor Attack");
    ASSERT_NE(threshold, kNoParamId);
    ASSERT_NE(ratio, kNoParamId);
    ASSERT_TRUE(open());
    runWithAudio(200, 0.0f);
    // The reduction bar and the level meter, dark while silent.
    const long grSilent = brightness(243, 381, 378, 395);
    const long levelSilent = brightness(194, 344, 230, 366);
    ASSERT_TRUE(screenshot("x11-squeezel-silent.png"));

    // The host sets a -30 dB threshold at 4:1 with instant attack; a loud sine plays.
    ParameterChanges changes;
    changes.add(threshold, 0, 0.0316);
    changes.add(ratio, 0, (4.0 - 1.0) / 9.0);
    changes.add(attack, 0, 0.0);
    level = 0.8f;
    runWithAudio(400, level, &changes);
    EXPECT_GT(brightness(243, 381, 378, 395), grSilent + 5000);
    EXPECT_GT(brightness(194, 344, 230, 366), levelSilent + 5000);
    ASSERT_TRUE(screenshot("x11-squeezel-compressing.png"));

    // The ratio knob (329, 95, 40 x 40) dragged up.
    const ParamValue ratioBefore = plugin.controller->getParamNormalized(ratio);
    ASSERT_TRUE(drag(349, 115, 0, -60));
    EXPECT_GT(plugin.controller->getParamNormalized(ratio), ratioBefore + 0.1);
    EXPECT_TRUE(oneGesture(ratio));

    // The threshold handle dragged 40 px left: 40 / 125 of the 48 dB travel lower.
    const ParamValue thresholdBefore = plugin.controller->getParamNormalized(threshold);
    const double handleX = 234 + 2 + 125 * (1 - std::log10(0.0316) * 20 / -48.0) + 7;
    ASSERT_TRUE(drag(int(handleX), 362, -40, 0));
    const double db = 20 * std::log10(plugin.controller->getParamNormalized(threshold));
    EXPECT_NEAR(db, 20 * std::log10(thresholdBefore) - 40 * 48.0 / 125.0, 1.5);
    EXPECT_TRUE(oneGesture(threshold));
    ASSERT_TRUE(screenshot("x11-squeezel-dragged.png"));
}
