#pragma once
// One instance of the bundle the test links (its hooks and resource store) with its editor open in a
// headless window of the shell's size on a virtual clock; the host's edit gestures are recorded.

#include "core/plugin/ArvoCallback.h"
#include "core/plugin/InsertFX.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "platform/ui/HeadlessSink.h"
#include "platform/ui/headless/HeadlessWindow.h"
#include "tests/gui/GoldenImage.h"
#include "tests/os/TempHome.h"
#include "gui/text/CTextLabel.h"
#include "widgets/shell/CFXEditorWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace EditorTest
{

struct RecordingCallback : Arvo::ArvoCallback
{
    int CB_beginEdit(int index) override
    {
        calls.push_back("begin " + std::to_string(index));
        return 0;
    }
    int CB_endEdit(int index) override
    {
        calls.push_back("end " + std::to_string(index));
        return 0;
    }
    void CB_performEdit(int index, float) override { calls.push_back("perform " + std::to_string(index)); }
    std::vector<std::string> calls;
};

class BundleEditorFixture : public TestSupport::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        PlatformUI::HeadlessWindow::install();
        instance.reset(createArvoInstance(&callback, 0));
        plugin = static_cast<CVerdan_ArvoPlugin*>(instance.get());
        shell = static_cast<CFXEditorWrapper*>(plugin->getEditor());
        ASSERT_NE(shell, nullptr);
        ASSERT_TRUE(shell->open(&window));
        clock.advance(100);
    }
    void TearDown() override
    {
        if (shell && shell->isOpen()) shell->close();
        instance.reset();
        TempHome::TearDown();
    }

    Arvo::ParameterProperty* row(int r) { return plugin->getEffect()->getParameterProperty(r); }
    // A click or drag as the user makes it, in window coordinates (the effect editor sits at 0, 0).
    void press(double x, double y, long buttons = Pavo::kMouseLeft, long modifiers = 0)
    {
        window.mouseDown(x, y, buttons, modifiers);
    }
    void drag(double x, double y, long modifiers = 0) { window.mouseMoved(x, y, Pavo::kMouseLeft, modifiers); }
    void release(double x, double y) { window.mouseUp(x, y, Pavo::kMouseLeft); }
    // The window as it is drawn now, to the build folder for a reviewer.
    bool screenshot(const std::string& name)
    {
        clock.advance(60);
        std::filesystem::create_directories(ZH_SCREENSHOT_DIR);
        return window.sink().writeLastFramePNG((std::string(ZH_SCREENSHOT_DIR) + "/" + name + ".png").c_str());
    }
    // The screenshot against the test's golden image of the same name.
    void expectGolden(const std::string& name)
    {
        // The shell's buttons fade in as the window opens; they settle within 360 ms.
        clock.advance(500);
        ASSERT_TRUE(screenshot(name));
        const PlatformUI::RecordedFrame* frame = window.sink().lastFrame();
        ASSERT_NE(frame, nullptr);
        std::string why;
        EXPECT_TRUE(TestSupport::sameAsGolden(*frame, std::string(ZH_GOLDEN_DIR) + "/" + name + ".png", why))
            << why << "; this run's picture: " << ZH_SCREENSHOT_DIR << "/" << name << ".png";
    }
    std::string readout() const { return shell->getReadoutLabel()->getText(); }
    int countCalls(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& c : callback.calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window{700, 450};
    RecordingCallback callback;
    std::unique_ptr<Arvo::ArvoOS> instance;
    CVerdan_ArvoPlugin* plugin = nullptr;
    CFXEditorWrapper* shell = nullptr;
};

} // namespace EditorTest
