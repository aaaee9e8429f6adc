#pragma once
// The fixtures of the X11 tests: one Xvfb server per suite, skipped cleanly when Xvfb or xdotool
// is missing, a host connection, and (EditorInXvfb) a host window with the editor open in it.

#include <gtest/gtest.h>

#include "XvfbHost.h"

#include "gui/editor/CPavoraEditor.h"
#include "platform/ui/x11/X11Frame.h"

#include <filesystem>
#include <memory>

namespace X11Test
{

// One Xvfb server per suite, skipped cleanly when Xvfb is missing, a host connection per test and
// the screenshots folder of the build.
class XvfbSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { server = new XvfbServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server && server->available()) << "Xvfb did not start";
        host = std::make_unique<Host>();
        ASSERT_NE(host->display(), nullptr);
        std::filesystem::create_directories(buildPath("screenshots"));
    }
    void TearDown() override { host.reset(); }
    // For tests that act as the user: skips the test where xdotool is missing (the caller then returns).
    void requireXdotool()
    {
        if (!XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "xdotool is not installed";
    }
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    static inline XvfbServer* server = nullptr;
    std::unique_ptr<Host> host;
};

// The same for editors of this process: xdotool required and our X11 frames installed.
class XvfbTest : public XvfbSuite
{
protected:
    void SetUp() override
    {
        XvfbSuite::SetUp();
        if (ready()) requireXdotool();
        if (ready()) PlatformUI::X11Frame::install();
    }
};

// The same with a host window of Width x Height and the editor open in it.
template <typename Editor, unsigned Width, unsigned Height>
class EditorInXvfb : public XvfbTest
{
protected:
    static constexpr int kSettleMs = 150;

    void SetUp() override
    {
        XvfbTest::SetUp();
        if (!ready()) return;
        parent = host->makeWindow(0, 0, Width, Height);
        ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
        host->run(kSettleMs);
    }
    void TearDown() override
    {
        editor.close();
        XvfbTest::TearDown();
    }

    Editor editor;
    Window parent = 0;
};

} // namespace X11Test
