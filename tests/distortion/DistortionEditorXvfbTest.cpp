// Crunchel's editor in our VST 3 host, in a real X window under Xvfb: a knob dragged and an algorithm
// chosen from the menu with xdotool reach the instance; screenshots to the build folder.
#include "tests/mbdistortion/Vst3EditorSession.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using namespace ZhTest;

// The level knob's middle and the algorithm menu's box, in the window.
constexpr int kLevelX = 175, kLevelY = 263;
constexpr int kMenuLeft = 277, kMenuTop = 100, kMenuRight = 419, kMenuBottom = 118;
// The pop-up's rows (the window sits at the screen's top left).
constexpr int kMenuRow = 20;

class CrunchelInVst3Host : public EditorTest::Vst3EditorSession
{
protected:
    // A few blocks of a loud sine through the instance; the last block's left channel.
    std::vector<float> render()
    {
        std::vector<float> l(512), r(512), ol(512), orr(512);
        for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = 0.8f * float(std::sin(0.05 * double(i)));
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        for (int b = 0; b < 4; ++b) EXPECT_EQ(plugin.processStereo(in, out, 512), kResultOk);
        return ol;
    }
};

TEST_F(CrunchelInVst3Host, AKnobDraggedAndAnAlgorithmChosenReachTheInstance)
{
    ASSERT_TRUE(open("Crunchel", "Xcrn"));
    ASSERT_TRUE(screenshot("vst3-Crunchel.png"));
    const ParamID level = plugin.findParameter("Distortion Level");
    ASSERT_NE(level, kNoParamId);
    // The algorithm is not automatable: the host has no parameter for it.
    EXPECT_EQ(plugin.findParameter("Distortion Algorithm"), kNoParamId);

    const ParamValue before = plugin.controller->getParamNormalized(level);
    ASSERT_TRUE(pointer({std::to_string(kLevelX), std::to_string(kLevelY), "mousedown", "1"}));
    for (int y : {253, 238, 223}) ASSERT_TRUE(moveTo(kLevelX, y));
    ASSERT_TRUE(pointer({std::to_string(kLevelX), "223", "mouseup", "1"}, 200));
    EXPECT_GT(plugin.controller->getParamNormalized(level), before + 0.1);
    EXPECT_EQ(countCalls("begin " + std::to_string(level)), 1);
    EXPECT_EQ(countCalls("end " + std::to_string(level)), 1);

    // The menu's modal loop runs inside the host's loop: the pointer moves from another thread once
    // it is open. It drops down below the box; Logic is its third row.
    const std::vector<char> stateBefore = state();
    const std::vector<float> soundBefore = render();
    const std::vector<uint8_t> boxBefore = region(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom);
    ASSERT_TRUE(moveTo((kMenuLeft + kMenuRight) / 2, (kMenuTop + kMenuBottom) / 2));
    std::atomic<bool> typed{false};
    std::thread keys([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const std::string x = std::to_string((kMenuLeft + kMenuRight) / 2);
        const std::string logic = std::to_string(kMenuBottom + 2 * kMenuRow + kMenuRow / 2);
        typed = X11Test::xdotool({"mousemove", x, logic}) &&
                (std::this_thread::sleep_for(std::chrono::milliseconds(200)), X11Test::xdotool({"click", "1"}));
    });
    X11Test::xdotool({"click", "1"});
    loop.run(1500);
    keys.join();
    ASSERT_TRUE(typed.load());
    loop.run(200);
    ASSERT_TRUE(screenshot("vst3-Crunchel-logic.png"));
    EXPECT_NE(region(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom), boxBefore) << "the box shows the new entry";
    EXPECT_NE(state(), stateBefore) << "the instance's state holds the new algorithm";
    // Logic at this level clips hard where the table shaper only bends: the sound changes.
    const std::vector<float> soundAfter = render();
    double difference = 0;
    for (size_t i = 0; i < soundAfter.size(); ++i) difference = std::max(difference, double(std::fabs(soundAfter[i] - soundBefore[i])));
    EXPECT_GT(difference, 0.05);
}

} // namespace
