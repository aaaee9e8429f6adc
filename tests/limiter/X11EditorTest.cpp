// Capstop's editor in our VST 3 host under Xvfb with audio running: the reduction bar lights on a loud
// signal and the release dial dragged with xdotool reaches the instance and the host, screenshots to
// the build folder.
#include "tests/compressor/Vst3EditorWindow.h"

using namespace DynamicsTest;

TEST_F(Vst3EditorWindow, CapstopBarAndReleaseDial)
{
    ASSERT_TRUE(load("Capstop", "Xcps"));
    const ParamID release = plugin.findParameter("Limiter Release");
    ASSERT_NE(release, kNoParamId);
    ASSERT_TRUE(open());
    runWithAudio(200, 0.0f);
    // The bar's right end (0 to -3 dB) and its left end (-9 to -12 dB).
    const long rightSilent = brightness(425, 305, 495, 323);
    const long leftSilent = brightness(205, 305, 270, 323);
    // Twice full scale: about 6 dB of reduction, lit from the bar's right end only.
    level = 2.0f;
    runWithAudio(300, level);
    EXPECT_GT(brightness(425, 305, 495, 323), rightSilent + 20000);
    EXPECT_LT(brightness(205, 305, 270, 323), leftSilent + 2000);
    ASSERT_TRUE(screenshot("x11-capstop-limiting.png"));

    const ParamValue before = plugin.controller->getParamNormalized(release);
    ASSERT_TRUE(drag(350, 182, 0, -60));
    EXPECT_GT(plugin.controller->getParamNormalized(release), before + 0.1);
    EXPECT_TRUE(oneGesture(release));
    ASSERT_TRUE(screenshot("x11-capstop-dragged.png"));
}
