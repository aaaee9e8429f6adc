// Every built bundle's editor in a VST 3 host of our own: the view in a real X window under an Xvfb
// server of the test's own, served by the host's run loop, driven with xdotool, screenshots to the
// build folder.
#include "tests/hosts/Vst3EditorHost.h"
#include "tests/hosts/Vst3Host.h"

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, ...) would clash with the test framework's names: it comes last.
#include "tests/hosts/EditorTestSupport.h"
#include "tests/hosts/Vst3EditorSession.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ZhTest;

namespace
{
struct BundleEntry
{
    std::string name;
    std::string id;
};

std::vector<BundleEntry> builtBundles()
{
    std::vector<BundleEntry> out;
    std::ifstream list(bundlesDir() + "/bundles.txt");
    BundleEntry e;
    while (list >> e.name >> e.id)
        if (std::none_of(out.begin(), out.end(), [&](const BundleEntry& b) { return b.name == e.name; }))
            out.push_back(e);
    return out;
}

// One loaded bundle with its editor view; the host's objects outlive the plug-in.
struct Editor : Vst3EditorSession
{
    bool load(const BundleEntry& b)
    {
        std::string error;
        if (Vst3EditorSession::load(b.name, b.id.c_str(), error)) return true;
        if (!error.empty()) ADD_FAILURE() << b.name << ": " << error;
        return false;
    }
};

using EditorHostFixture = Vst3EditorFixture;
} // namespace

TEST_F(EditorHostFixture, EveryBundleOpensItsEditorAndClosesCleanly)
{
    const std::vector<BundleEntry> bundles = builtBundles();
    ASSERT_FALSE(bundles.empty());
    for (const BundleEntry& b : bundles)
    {
        SCOPED_TRACE(b.name);
        Editor e;
        ASSERT_TRUE(e.load(b));
        EXPECT_EQ(e.plugin.controller->createView("other"), nullptr);
        EXPECT_EQ(e.plugin.controller->createView(nullptr), nullptr);
        IPlugView* view = e.plugin.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        e.view = view;
        EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
        EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
        EXPECT_EQ(view->attached(nullptr, "HWND"), kResultFalse);
        ASSERT_TRUE(e.open(*host, frame));
        EXPECT_EQ(loop.handlerCount(), 1u);
        EXPECT_GE(loop.timerCount(), 1u);
        loop.run(400);
        EXPECT_TRUE(showsAPicture(*host, e.window));
        EXPECT_TRUE(host->writePNG(e.window, ("screenshots/vst3-" + b.name + ".png").c_str()));
        e.close(*host);
        loop.run(50);
        EXPECT_EQ(loop.handlerCount(), 0u);
        EXPECT_EQ(loop.timerCount(), 0u);
    }
}

TEST_F(EditorHostFixture, DraggingAKnobReachesTheInstanceAndTheComponentHandler)
{
    if (!X11Test::XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "no xdotool";
    Editor e;
    ASSERT_TRUE(e.load({"Testpass", "Xpth"}));
    const ParamID gain = e.plugin.findParameter("Input Gain");
    ASSERT_NE(gain, kNoParamId);
    const ParamValue before = e.plugin.controller->getParamNormalized(gain);
    ASSERT_TRUE(e.open(*host, frame));
    loop.run(200);
    // The shell's input gain knob sits at (14, 233), 86 x 38.
    ASSERT_TRUE(dragGainKnobUp(e.window, [&](int ms) { loop.run(ms); }));
    EXPECT_GT(e.plugin.controller->getParamNormalized(gain), before + 0.1);
    const std::string id = std::to_string(gain);
    const auto& calls = e.handler.calls;
    const auto first = std::find(calls.begin(), calls.end(), "begin " + id);
    ASSERT_NE(first, calls.end());
    EXPECT_NE(std::find_if(first, calls.end(), [&](const std::string& c) { return c.rfind("perform " + id, 0) == 0; }),
              calls.end());
    EXPECT_NE(std::find(first, calls.end(), "end " + id), calls.end());
    ASSERT_TRUE(host->writePNG(e.window, "screenshots/vst3-Testpass-dragged.png"));

    // Audio moves the meters: the lowest LED of the input meter lights.
    unsigned width = 0, height = 0;
    const auto ledOf = [&] {
        const std::vector<uint8_t> px = host->grab(e.window, width, height);
        const size_t at = (size_t(215) * width + 43) * 4;
        return px.size() > at + 2 ? int(px[at]) + px[at + 1] + px[at + 2] : -1;
    };
    const int silent = ledOf();
    std::vector<float> l(512, 0.5f), r(512, -0.5f), ol(512), orr(512);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (int i = 0; i < 20; ++i)
    {
        e.plugin.processStereo(in, out, 512);
        loop.run(12);
    }
    EXPECT_GT(ledOf(), silent + 60);
    ASSERT_TRUE(host->writePNG(e.window, "screenshots/vst3-Testpass-metering.png"));

    // Closed and opened again in a new window.
    e.close(*host);
    ASSERT_TRUE(e.open(*host, frame));
    loop.run(200);
    EXPECT_TRUE(showsAPicture(*host, e.window));

    // The component terminates with the view still attached: the editor closes first, and the view
    // does nothing afterwards.
    EXPECT_EQ(e.plugin.component->terminate(), kResultOk);
    EXPECT_EQ(loop.handlerCount(), 0u);
    EXPECT_EQ(loop.timerCount(), 0u);
    EXPECT_EQ(e.view->attached(reinterpret_cast<void*>(e.window), kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(e.view->onWheel(1.0f), kResultFalse);
    EXPECT_EQ(e.view->onKeyDown('a', 0, 0), kResultFalse);
    EXPECT_EQ(e.view->removed(), kResultOk);
    e.close(*host);
}

TEST_F(EditorHostFixture, TwoBundlesEditorsAtOnce)
{
    const std::vector<BundleEntry> bundles = builtBundles();
    auto other = std::find_if(bundles.begin(), bundles.end(), [](const BundleEntry& b) { return b.name != "Testpass"; });
    if (other == bundles.end()) GTEST_SKIP() << "only the test bundle is built";
    Editor a, b;
    ASSERT_TRUE(a.load({"Testpass", "Xpth"}));
    ASSERT_TRUE(b.load(*other));
    // Side by side on the 1280 x 1024 screen, apart.
    ASSERT_TRUE(a.open(*host, frame, 0, 0));
    ASSERT_TRUE(b.open(*host, frame, 560, 500));
    loop.run(300);
    EXPECT_TRUE(showsAPicture(*host, a.window));
    EXPECT_TRUE(showsAPicture(*host, b.window));
    a.close(*host);
    loop.run(100);
    EXPECT_TRUE(showsAPicture(*host, b.window));
    b.close(*host);
    EXPECT_EQ(loop.handlerCount(), 0u);
    EXPECT_EQ(loop.timerCount(), 0u);
}
