#pragma once
// One instance of the bundle whose hooks the test links, with its editor shell open in a headless
// window (tests/widgets/EditorInstance.h), the user's answers to questions and golden pictures.

#include "gui/view/CViewContainer.h"
#include "graphics/png/CBitmap.h"
#include "platform/os/Alert.h"
#include "presets/PresetBrowserInterface.h"
#include "tests/widgets/EditorInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace DynamicsTest
{

using RecordingCallback = EditorTest::GestureRecorder;

// Every question is answered with its last button (Ok, Yes), as a user going ahead would.
struct OpenInstance : EditorTest::EditorInstance<>
{
    static constexpr size_t kToleratedPerThousand = 5;

    void SetUp() override
    {
        TempHomeTest::SetUp();
        previousAlerts = Platform::OS::setAlertHandler(
            [](const Platform::OS::AlertRequest& r) { return int(r.buttons.size()) - 1; });
        makeInstance();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(shell->open(&window));
    }
    void TearDown() override
    {
        closeInstance();
        Platform::OS::setAlertHandler(previousAlerts);
        TempHomeTest::TearDown();
    }
    // The children of a container of one class.
    static std::vector<Pavo::CView*> viewsOf(Pavo::CViewContainer* container, const char* className)
    {
        std::vector<Pavo::CView*> out;
        for (long i = 0; i < container->getNbViews(); ++i)
            if (Pavo::CView* v = container->getView(i); v && v->isTypeOf(className)) out.push_back(v);
        return out;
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
    bool screenshot(const char* name) { return writeScreenshot(name); }

    Platform::OS::AlertHandler previousAlerts;
};

} // namespace DynamicsTest
