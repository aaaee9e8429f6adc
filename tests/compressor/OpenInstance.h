#pragma once
// One instance of the bundle whose hooks the test links, with its editor shell open in a headless
// 700 x 450 window on a virtual clock, and a callback that records the edit gestures reaching the host.

#include "core/plugin/ArvoCallback.h"
#include "core/plugin/InsertFX.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "gui/view/CViewContainer.h"
#include "graphics/png/CBitmap.h"
#include "platform/os/Alert.h"
#include "presets/PresetBrowserInterface.h"
#include "platform/ui/HeadlessSink.h"
#include "platform/ui/headless/HeadlessWindow.h"
#include "widgets/shell/CFXEditorWrapper.h"

#include "../os/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace DynamicsTest
{

struct RecordingCallback : Arvo::ArvoCallback
{
    int CB_beginEdit(int index) override
    {
        gestures.push_back("begin " + std::to_string(index));
        return 0;
    }
    int CB_endEdit(int index) override
    {
        gestures.push_back("end " + std::to_string(index));
        return 0;
    }
    void CB_performEdit(int index, float value) override
    {
        gestures.push_back("perform " + std::to_string(index));
        lastPerformed = value;
    }
    std::vector<std::string> gestures;
    float lastPerformed = -1;
};

// The shell's preset store makes the effect's content folder: the test's own home keeps it.
struct OpenInstance : TestSupport::TempHome
{
    static constexpr size_t kToleratedPerThousand = 5;

    void SetUp() override
    {
        TempHome::SetUp();
        // Every question is answered with its last button (Ok, Yes), as a user going ahead would.
        previousAlerts = Platform::OS::setAlertHandler(
            [](const Platform::OS::AlertRequest& r) { return int(r.buttons.size()) - 1; });
        PlatformUI::HeadlessWindow::install();
        instance.reset(createArvoInstance(&callback, 0));
        plugin = static_cast<CVerdan_ArvoPlugin*>(instance.get());
        ASSERT_NE(plugin, nullptr);
        shell = static_cast<CFXEditorWrapper*>(plugin->getEditor());
        ASSERT_NE(shell, nullptr);
        ASSERT_TRUE(shell->open(&window));
    }
    void TearDown() override
    {
        if (shell && shell->isOpen()) shell->close();
        instance.reset();
        Platform::OS::setAlertHandler(previousAlerts);
        TempHome::TearDown();
    }
    // The children of a container of one class.
    static std::vector<Pavo::CView*> viewsOf(Pavo::CViewContainer* container, const char* className)
    {
        std::vector<Pavo::CView*> out;
        for (long i = 0; i < container->getNbViews(); ++i)
            if (Pavo::CView* v = container->getView(i); v && v->isTypeOf(className)) out.push_back(v);
        return out;
    }
    // The state chunk of a second instance of the bundle, its effect's parameters set by `set`.
    template <class Setter> static std::vector<char> stateOf(Setter set)
    {
        RecordingCallback otherCallback;
        std::unique_ptr<Arvo::ArvoOS> other(createArvoInstance(&otherCallback, 0));
        auto* otherPlugin = static_cast<CVerdan_ArvoPlugin*>(other.get());
        set(otherPlugin->getEffect());
        char* chunk = nullptr;
        const long size = otherPlugin->getDataChunk(&chunk);
        return size > 0 && chunk ? std::vector<char>(chunk, chunk + size) : std::vector<char>();
    }
    // Restores the bundle's factory presets into its folder and loads the one of that name.
    bool loadFactoryPreset(const char* name)
    {
        IPresetBrowserInterface* store = shell->getPresetStore();
        if (!store) return false;
        store->restoreFactory();
        store->refresh_list();
        for (int i = 0; i < store->getNumPresets(); ++i)
            if (const char* n = store->getPresetName(i); n && std::string(n) == name)
            {
                store->loadPreset(i);
                return true;
            }
        return false;
    }
    // The window's last frame against a golden picture: pixels differing by more than the decoder's
    // rounding, at most a few per thousand (other optimisation levels round edges differently; a
    // moved or missing control changes thousands).
    ::testing::AssertionResult matchesGolden(const std::string& golden)
    {
        const PlatformUI::RecordedFrame* frame = window.sink().lastFrame();
        if (!frame) return ::testing::AssertionFailure() << "no frame";
        Pavo::CBitmap expected(golden.c_str(), true);
        if (!expected.isLoaded()) return ::testing::AssertionFailure() << "no golden image " << golden;
        if (uint32_t(expected.getWidth()) != frame->width || uint32_t(expected.getHeight()) != frame->height)
            return ::testing::AssertionFailure() << "size differs from " << golden;
        const QuarnAGG::Image& image = expected.getImage();
        size_t differing = 0;
        for (uint32_t y = 0; y < frame->height; ++y)
            for (uint32_t x = 0; x < frame->width; ++x)
            {
                const uint8_t* a = frame->pixel(x, y);
                const uint8_t* b = image.firstRow + int64_t(y) * image.stride + x * 4;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(a[c]) - int(b[c])) > 1)
                    {
                        ++differing;
                        break;
                    }
            }
        if (differing <= size_t(frame->width) * frame->height * kToleratedPerThousand / 1000)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differing << " pixels differ from " << golden;
    }
    bool screenshot(const char* name)
    {
        std::filesystem::create_directories(ZH_SCREENSHOT_DIR);
        return window.sink().writeLastFramePNG((std::string(ZH_SCREENSHOT_DIR) + "/" + name).c_str());
    }

    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window{700, 450};
    RecordingCallback callback;
    std::unique_ptr<Arvo::ArvoOS> instance;
    CVerdan_ArvoPlugin* plugin = nullptr;
    CFXEditorWrapper* shell = nullptr;
    Platform::OS::AlertHandler previousAlerts;
};

} // namespace DynamicsTest
