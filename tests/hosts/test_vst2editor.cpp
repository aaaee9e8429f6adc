// The pass-through bundle's editor in a VST 2.4 host of our own: effEditOpen with a real X window of
// an Xvfb server of the test's own, pumped only by effEditIdle as such hosts do, a knob dragged with
// xdotool, closed and reopened.
#include "tests/hosts/Vst2Host.h"

#include "platform/vst2/Editor.h"

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, ...) would clash with the test framework's names: it comes last.
#include "tests/hosts/EditorTestSupport.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace ZhTest::Vst2Host;

namespace
{
struct Vst2EditorFixture : X11Test::XvfbSuite
{
    void SetUp() override
    {
        XvfbSuite::SetUp();
        if (!ready()) return;
        std::string error;
        ASSERT_TRUE(module.open(bundleObject("Testpass"), RTLD_NOW | RTLD_LOCAL, error)) << error;
        ASSERT_TRUE(plugin.create(module.pluginMain, vst2Host));
        plugin.start(44100.0f, 512);
    }
    void TearDown() override
    {
        plugin.close();
        XvfbSuite::TearDown();
    }
    // The host's GUI loop: its own events, then the plug-in's idle, every 10 ms.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 10)
        {
            host->run(10);
            plugin.dispatch(effEditIdle);
        }
    }
    // Opens the editor in a new window of the size the plug-in asks for.
    Window open()
    {
        ERect* rect = nullptr;
        EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
        if (rect == nullptr) return 0;
        const unsigned width = unsigned(rect->right - rect->left), height = unsigned(rect->bottom - rect->top);
        EXPECT_GT(width, 0u);
        EXPECT_GT(height, 0u);
        const Window w = host->makeWindow(0, 0, width, height);
        EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(w)), 1);
        run(300);
        return w;
    }

    Host vst2Host;
    Module module;
    Plugin plugin;
};
} // namespace

TEST_F(Vst2EditorFixture, AKnobDraggedAutomatesOnceAGestureAndTheEditorReopens)
{
    if (!X11Test::XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "no xdotool";
    ASSERT_NE(plugin.effect->flags & effFlagsHasEditor, 0);
    const int32 gain = plugin.findParameter("Input Gain");
    ASSERT_GE(gain, 0);
    const float before = plugin.effect->getParameter(plugin.effect, gain);

    Window w = open();
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(host->writePNG(w, "screenshots/vst2-Testpass.png"));
    vst2Host.forget();
    // The shell's input gain knob sits at (14, 233), 86 x 38: dragged upwards.
    ASSERT_TRUE(ZhTest::dragGainKnobUp(w, [&](int ms) { run(ms); }));

    EXPECT_GT(plugin.effect->getParameter(plugin.effect, gain), before + 0.1f);
    // One gesture: one begin and one end around the automation the drag sent.
    EXPECT_EQ(vst2Host.count(audioMasterBeginEdit), 1);
    EXPECT_EQ(vst2Host.count(audioMasterEndEdit), 1);
    const auto automated = vst2Host.automated();
    ASSERT_FALSE(automated.empty());
    for (const auto& [index, value] : automated)
        EXPECT_EQ(index, gain);
    EXPECT_NEAR(automated.back().second, plugin.effect->getParameter(plugin.effect, gain), 1e-6);
    EXPECT_TRUE(host->writePNG(w, "screenshots/vst2-Testpass-dragged.png"));

    // Closed with its window gone, then opened again in a new one.
    EXPECT_EQ(plugin.dispatch(effEditClose), 1);
    host->destroyWindow(w);
    run(50);
    w = open();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(plugin.dispatch(effEditClose), 1);
    host->destroyWindow(w);
    run(50);
}
