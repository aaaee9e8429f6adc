// The built Convolva bundle's editor in our VST 3 host, in a real X window under an Xvfb of the test's
// own, driven with xdotool: the picker opens the desktop's chooser (a stand-in zenity of ours that
// answers a file the test wrote), the response is drawn, an envelope point and the dry/wet dial are
// dragged, and the instance's state and parameter follow. Screenshots go to the build folder.
#include "tests/convolution/TestSupport.h"
#include "tests/os/TempHome.h"

#include <gtest/gtest.h>

// Xlib's macros would clash with the test framework's names: it comes last.
#include "tests/hosts/Vst3EditorSession.h"

#include <cmath>
#include <filesystem>

using namespace ZhTest;

namespace
{
std::vector<char> stateOf(Plugin& plugin)
{
    MemoryStream stream;
    if (plugin.component->getState(&stream) != kResultOk) return {};
    return stream.data;
}

struct ConvolvaWindow : TestSupport::TempHome
{
    void SetUp() override
    {
        // The bundle and the display are found before the private home replaces the environment.
        binary = bundleBinary(bundlesDir() + "/Convolva.vst3");
        TempHome::SetUp();
        if (!std::filesystem::exists(binary)) GTEST_SKIP() << "Convolva is not built";
        if (!X11Test::XvfbServer::installed() || !X11Test::XvfbServer::xdotoolInstalled())
            GTEST_SKIP() << "no Xvfb or xdotool";
        server = std::make_unique<X11Test::XvfbServer>();
        if (!server->available()) GTEST_SKIP() << "Xvfb did not start";
        host = std::make_unique<X11Test::Host>();
        std::filesystem::create_directories(X11Test::buildPath("screenshots"));

        // The desktop's chooser, as our stand-in: it notes its arguments and answers our file.
        std::vector<float> l(30000), r(30000);
        for (size_t i = 0; i < l.size(); ++i)
        {
            const float env = std::exp(-float(i) / 6000.0f);
            l[i] = env * std::sin(float(i) * 0.05f);
            r[i] = -0.7f * env * std::cos(float(i) * 0.031f);
        }
        impulse = root + "/cathedral.wav";
        ASSERT_TRUE(ConvTest::writeFloatWav(impulse, l, r, 44100));
        std::filesystem::create_directories(root + "/bin");
        TestSupport::writeFile(root + "/bin/zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + root + "/chooser-args'\necho '" +
                                            impulse + "'\n");
        std::filesystem::permissions(root + "/bin/zenity", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        setEnv("PATH", (root + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str());

        std::string error;
        ASSERT_TRUE(session.load("Convolva", "Xcvl", error)) << error;
    }
    void TearDown() override
    {
        if (host) session.close(*host);
        TempHome::TearDown();
    }
    bool open() { return session.open(*host, frame); }
    // The user's drag from (x0, y0) to (x1, y1): the pointer rests there first, as a hand would.
    bool drag(int x0, int y0, int x1, int y1)
    {
        return X11Test::dragPointer(window, x0, y0, x1 - x0, y1 - y0, [&](int ms) { loop.run(ms); },
                                    {60, 60, 50, 150});
    }
    long brightness(int x0, int y0, int x1, int y1) { return session.brightness(*host, x0, y0, x1, y1); }

    std::string binary, impulse;
    std::unique_ptr<X11Test::XvfbServer> server;
    std::unique_ptr<X11Test::Host> host;
    HostRunLoop loop;
    PlugFrame frame{&loop};
    Vst3EditorSession session;
    Plugin& plugin = session.plugin;
    Window& window = session.window;
};
} // namespace

TEST_F(ConvolvaWindow, PickerLoadsAResponseAndTheEnvelopeDragsIntoTheState)
{
    ASSERT_TRUE(open());
    loop.run(300);
    ASSERT_TRUE(host->writePNG(window, "screenshots/convolva-empty.png"));
    // The scope's upper half, away from the centre line: dark while no response is loaded.
    const long emptyScope = brightness(180, 86, 520, 120);

    // The picker (314, 56, 71 x 18): our chooser answers, the response loads and is drawn.
    const std::string w = std::to_string(window);
    ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", w, "349", "65", "click", "1"}));
    loop.run(400);
    const std::string args = TestSupport::readFile(root + "/chooser-args");
    EXPECT_NE(args.find("Select Impulse"), std::string::npos) << args;
    EXPECT_NE(args.find("*.wav"), std::string::npos) << args;
    EXPECT_GT(brightness(180, 86, 520, 120), emptyScope + 20000);
    ASSERT_TRUE(host->writePNG(window, "screenshots/convolva-loaded.png"));

    // The release point starts at the lower right of the envelope (527, 173); dragged up and left.
    const std::vector<char> before = stateOf(plugin);
    ASSERT_FALSE(before.empty());
    const long handleBefore = brightness(396, 114, 404, 122);
    ASSERT_TRUE(drag(527, 173, 400, 118));
    const std::vector<char> after = stateOf(plugin);
    EXPECT_NE(after, before);
    EXPECT_GT(brightness(396, 114, 404, 122), handleBefore + 500);

    // The dry/wet big dial (its knob at 280, 187): dragged up, the host hears the automation.
    const ParamID dryWet = plugin.findParameter("DryWet");
    ASSERT_NE(dryWet, kNoParamId);
    const ParamValue wetBefore = plugin.controller->getParamNormalized(dryWet);
    ASSERT_TRUE(drag(350, 250, 350, 200));
    EXPECT_GT(plugin.controller->getParamNormalized(dryWet), wetBefore + 0.1);
    ASSERT_TRUE(host->writePNG(window, "screenshots/convolva-dragged.png"));
}

TEST_F(ConvolvaWindow, SystemPageShowsTheThreadingBoxAndAClickSwitchesIt)
{
    ASSERT_TRUE(open());
    loop.run(300);
    const std::string w = std::to_string(window);
    // The gear at the lower right opens the system page (which starts 46 pixels down the window).
    ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", w, "679", "429", "click", "1"}));
    loop.run(300);
    // The check box's inside (the option view at 175, 146 of the page; its box 135 pixels in).
    const long before = brightness(312, 194, 320, 202);
    ASSERT_TRUE(host->writePNG(window, "screenshots/convolva-syspage.png"));
    ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", w, "316", "198", "click", "1"}));
    loop.run(200);
    const long after = brightness(312, 194, 320, 202);
    EXPECT_NE(after, before);
    ASSERT_TRUE(host->writePNG(window, "screenshots/convolva-syspage-switched.png"));
}
