#pragma once
// An effect's editor as a user meets it without a display: a real instance of the bundle whose hooks
// and picture store the test links, in a home of the test's own (the shell's preset store makes the
// effect's content folder there), its editor shell and a headless 700 x 450 window on a virtual clock,
// and a callback that records the edit gestures reaching the host.

#include "core/plugin/ArvoCallback.h"
#include "core/plugin/InsertFX.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "platform/ui/HeadlessSink.h"
#include "platform/ui/headless/HeadlessWindow.h"
#include "tests/support/TempHome.h"
#include "widgets/shell/CFXEditorWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace EditorTest
{

// The gestures as "begin i", "perform i" and "end i", by automation index.
struct GestureRecorder : Arvo::ArvoCallback
{
    int CB_beginEdit(int index) override
    {
        gestures.push_back("begin " + std::to_string(index));
        return 0;
    }
    void CB_performEdit(int index, float value) override
    {
        gestures.push_back("perform " + std::to_string(index));
        lastPerformed = value;
    }
    int CB_endEdit(int index) override
    {
        gestures.push_back("end " + std::to_string(index));
        return 0;
    }
    bool saw(const std::string& call) const { return std::find(gestures.begin(), gestures.end(), call) != gestures.end(); }
    // True when begin, at least one perform and end of that automation index came in that order.
    bool sawGesture(int64_t index) const
    {
        const std::string i = std::to_string(index);
        size_t at = 0;
        for (const char* step : {"begin ", "perform ", "end "})
        {
            while (at < gestures.size() && gestures[at] != step + i) ++at;
            if (at == gestures.size()) return false;
        }
        return true;
    }
    std::vector<std::string> gestures;
    float lastPerformed = -1;
};

template <class Callback = GestureRecorder> struct EditorInstance : ZhTest::TempHomeTest
{
    void SetUp() override
    {
        TempHomeTest::SetUp();
        if (!HasFatalFailure()) makeInstance();
    }
    void TearDown() override
    {
        closeInstance();
        TempHomeTest::TearDown();
    }

    // The instance and its shell, not yet open.
    void makeInstance()
    {
        PlatformUI::HeadlessWindow::install();
        instance.reset(createArvoInstance(&callback, 0));
        plugin = static_cast<CVerdan_ArvoPlugin*>(instance.get());
        ASSERT_NE(plugin, nullptr);
        shell = static_cast<CFXEditorWrapper*>(plugin->getEditor());
        ASSERT_NE(shell, nullptr);
    }
    // Also after a test ended the instance itself (the shell went with it).
    void closeInstance()
    {
        if (instance && shell && shell->isOpen()) shell->close();
        instance.reset();
        plugin = nullptr;
        shell = nullptr;
    }

    // The instance's state as a host would save it, and restored from such a state.
    std::vector<char> saveState()
    {
        char* data = nullptr;
        const long size = plugin->getDataChunk(&data);
        return data && size > 0 ? std::vector<char>(data, data + size) : std::vector<char>();
    }
    void loadState(std::vector<char> state) { plugin->setDataChunk(state.data(), long(state.size())); }
    // The state of a second instance of the bundle, its effect's parameters set by `set`.
    static std::vector<char> stateOfAnotherInstance(const std::function<void(CInsertFX*)>& set)
    {
        Callback otherCallback;
        std::unique_ptr<Arvo::ArvoOS> other(createArvoInstance(&otherCallback, 0));
        auto* otherPlugin = static_cast<CVerdan_ArvoPlugin*>(other.get());
        set(otherPlugin->getEffect());
        char* chunk = nullptr;
        const long size = otherPlugin->getDataChunk(&chunk);
        return size > 0 && chunk ? std::vector<char>(chunk, chunk + size) : std::vector<char>();
    }

    // Where a screenshot of that file name goes: the test program's ZH_SCREENSHOT_DIR or the build's
    // screenshots folder, made here.
    static std::string screenshotPath(const std::string& fileName)
    {
#ifdef ZH_SCREENSHOT_DIR
        const std::string dir = ZH_SCREENSHOT_DIR;
#else
        const std::string dir = std::string(ZH_BINARY_DIR) + "/screenshots";
#endif
        std::filesystem::create_directories(dir);
        return dir + "/" + fileName;
    }
    // The window's last frame as a picture of that file name.
    bool writeScreenshot(const std::string& fileName) { return window.sink().writeLastFramePNG(screenshotPath(fileName).c_str()); }

    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window{700, 450};
    Callback callback;
    std::unique_ptr<Arvo::ArvoOS> instance;
    CVerdan_ArvoPlugin* plugin = nullptr;
    CFXEditorWrapper* shell = nullptr;
};

} // namespace EditorTest
