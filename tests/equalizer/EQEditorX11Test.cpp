// The Tonalis editor in our VST 3 host under an Xvfb server of the test's own: audio running so the
// spectrum shows behind the curve, a band dragged and a Q turned with xdotool, the flip chosen from
// the curve's menu, each change seen by the instance and the host; screenshots to the build folder.
#include <gtest/gtest.h>

// Xlib's macros would clash with the test framework's names: it comes last.
#include "tests/hosts/Vst3EditorSession.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace ZhTest;

namespace
{
// Where the editor puts band 2's handle (1000 Hz, 0 dB) and band 3's ring (4000 Hz), window pixels.
constexpr int kBand2X = 381, kBandY = 160;
constexpr int kBand3X = 461, kRingY = 152;
// A column of the curve area under the tones, and the area's rows.
constexpr int kToneColumn = 381, kCurveTop = 95, kCurveBottom = 228;

struct Tonalis : Vst3EditorSession
{
    double phase = 0;

    bool load()
    {
        std::string error;
        if (Vst3EditorSession::load("Tonalis", "Xtnl", error)) return true;
        ADD_FAILURE() << error;
        return false;
    }
    // One block of three tones, around 200 Hz, 1 kHz and 5 kHz.
    void play()
    {
        float l[512], r[512], ol[512], orr[512];
        for (int i = 0; i < 512; ++i, phase += 1.0 / 44100.0)
            l[i] = r[i] = float(0.2 * std::sin(2 * M_PI * 200 * phase) + 0.2 * std::sin(2 * M_PI * 1000 * phase) +
                                0.2 * std::sin(2 * M_PI * 5000 * phase));
        float* in[2] = {l, r};
        float* out[2] = {ol, orr};
        EXPECT_EQ(plugin.processStereo(in, out, 512), kResultOk);
    }
};

// The summed brightness of a column of the window between two rows.
long columnLight(X11Test::Host& host, Window w, int x, int top, int bottom)
{
    unsigned width = 0, height = 0;
    const std::vector<uint8_t> px = host.grab(w, width, height);
    long sum = 0;
    for (int y = top; y < bottom && px.size() >= size_t(width) * height * 4; ++y)
        for (int c = 0; c < 3; ++c)
            sum += px[(size_t(y) * width + size_t(x)) * 4 + size_t(c)];
    return sum;
}

struct TonalisEditor : Vst3EditorFixture
{
    void SetUp() override
    {
        Vst3EditorFixture::SetUp();
        if (ready()) requireXdotool();
        if (!ready()) return;
        ASSERT_TRUE(t.load());
        ASSERT_TRUE(t.open(*host, frame));
        loop.run(300);
        w = std::to_string(t.window);
    }
    void TearDown() override
    {
        if (host) t.close(*host);
        Vst3EditorFixture::TearDown();
    }
    // Audio and the host's GUI loop in turns, as a host's two threads would give them.
    void playFor(int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            t.play();
            loop.run(12);
        }
    }
    Tonalis t;
    std::string w;
};
} // namespace

TEST_F(TonalisEditor, SpectrumBehindTheCurveABandDraggedAndQOnTheWheel)
{
    const long silent = columnLight(*host, t.window, kToneColumn, kCurveTop, kCurveBottom);
    ASSERT_TRUE(host->writePNG(t.window, "screenshots/vst3-Tonalis-silent.png"));
    playFor(40);
    const long playing = columnLight(*host, t.window, kToneColumn, kCurveTop, kCurveBottom);
    EXPECT_GT(playing, silent + 300) << "no spectrum under the 1 kHz tone";
    ASSERT_TRUE(host->writePNG(t.window, "screenshots/vst3-Tonalis-spectrum.png"));

    const ParamID freq = t.plugin.findParameter("EQ2 Freq");
    const ParamID gain = t.plugin.findParameter("EQ2 Gain");
    const ParamID q = t.plugin.findParameter("EQ3 Q");
    ASSERT_NE(freq, kNoParamId);
    ASSERT_NE(gain, kNoParamId);
    ASSERT_NE(q, kNoParamId);
    const ParamValue freqBefore = t.plugin.controller->getParamNormalized(freq);
    const ParamValue qBefore = t.plugin.controller->getParamNormalized(q);

    // Band 2 dragged up and to the right while the audio keeps playing.
    ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", w, std::to_string(kBand2X), std::to_string(kBandY)}));
    playFor(4);
    ASSERT_TRUE(X11Test::xdotool({"mousedown", "1"}));
    playFor(4);
    for (int step = 1; step <= 4; ++step)
    {
        ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", w, std::to_string(kBand2X + 12 * step),
                                      std::to_string(kBandY - 10 * step)}));
        playFor(3);
    }
    ASSERT_TRUE(host->writePNG(t.window, "screenshots/vst3-Tonalis-dragging.png"));
    ASSERT_TRUE(X11Test::xdotool({"mouseup", "1"}));
    playFor(6);
    EXPECT_GT(t.plugin.controller->getParamNormalized(freq), freqBefore + 0.01);
    // 40 pixels above the centre line of a 139-pixel area: 20 x 40.5 / 69.5 dB, about 11.7 dB.
    EXPECT_GT(t.plugin.controller->getParamNormalized(gain), 0.85);
    const std::string g = std::to_string(gain);
    EXPECT_TRUE(t.saw("begin " + g));
    EXPECT_TRUE(t.saw("end " + g));
    EXPECT_NE(std::find_if(t.handler.calls.begin(), t.handler.calls.end(),
                           [&](const std::string& c) { return c.rfind("perform " + g, 0) == 0; }),
              t.handler.calls.end());

    // Two wheel turns up over band 3's ring: Q grows by 0.05 each.
    ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", w, std::to_string(kBand3X), std::to_string(kRingY)}));
    playFor(3);
    ASSERT_TRUE(X11Test::xdotool({"click", "--repeat", "2", "4"}));
    playFor(6);
    EXPECT_NEAR(t.plugin.controller->getParamNormalized(q), qBefore + 0.1, 1e-4);
    ASSERT_TRUE(host->writePNG(t.window, "screenshots/vst3-Tonalis-eq.png"));
}

TEST_F(TonalisEditor, TheCurvesMenuFlipsTheGains)
{
    const ParamID gain = t.plugin.findParameter("EQ1 Gain");
    ASSERT_NE(gain, kNoParamId);
    // +9 dB on band 1 first, as host automation, so the flip shows.
    ParameterChanges changes;
    changes.add(gain, 0, 0.8);
    float l[512] = {}, r[512] = {}, ol[512], orr[512];
    float* in[2] = {l, r};
    float* out[2] = {ol, orr};
    ASSERT_EQ(t.plugin.processStereo(in, out, 512, &changes), kResultOk);
    ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", w, "300", "120"}));
    loop.run(100);
    // The menu's own loop holds the GUI thread while it is open: the choice is typed from outside.
    ASSERT_EQ(std::system("xdotool sleep 0.8 key Down Return >/dev/null 2>&1 &"), 0);
    ASSERT_TRUE(X11Test::xdotool({"click", "3"}));
    loop.run(1500);
    EXPECT_NEAR(t.plugin.controller->getParamNormalized(gain), 0.2, 1e-4);
    ASSERT_TRUE(host->writePNG(t.window, "screenshots/vst3-Tonalis-flipped.png"));
}
