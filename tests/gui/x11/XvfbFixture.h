#pragma once
// The fixture of the X11 menu and text-field tests: one Xvfb server per suite, skipped cleanly
// when Xvfb or xdotool is missing, a host connection and a host window with the editor open in it.

#include <gtest/gtest.h>

#include "XvfbHost.h"

#include "gui/editor/CPavoraEditor.h"
#include "platform/ui/x11/X11Frame.h"

#include <memory>

namespace X11Test
{

template <typename Editor, unsigned Width, unsigned Height>
class EditorInXvfb : public ::testing::Test
{
protected:
    static constexpr int kSettleMs = 150;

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
        if (!XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "xdotool is not installed";
        host = std::make_unique<Host>();
        ASSERT_NE(host->display(), nullptr);
        PlatformUI::X11Frame::install();
        parent = host->makeWindow(0, 0, Width, Height);
        ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
        host->run(kSettleMs);
    }
    void TearDown() override
    {
        editor.close();
        host.reset();
    }

    static inline XvfbServer* server = nullptr;
    std::unique_ptr<Host> host;
    Editor editor;
    Window parent = 0;
};

} // namespace X11Test
