#pragma once
// An effect's own editor as a user meets it: a real instance of the bundle the test links (its hooks and
// its resource store with the pictures), its editor shell open in a headless window on a virtual clock,
// and the effect's view in it. The host runs at 120 BPM and records the edit gestures it hears.
// Test programs define ZH_SCREENSHOT_DIR for the pictures they write and ZH_GOLDEN_DIR for the golden
// pictures they compare with.

#include "tests/gui/GuiTestSupport.h"

#include "core/plugin/ArvoCallback.h"
#include "core/plugin/InsertFX.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "platform/ui/HeadlessSink.h"
#include "widgets/shell/CFXEditorWrapper.h"

#include "tests/os/TempHome.h"
#include "tests/widgets/GoldenImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace EditorTest
{

struct RecordingHost : Arvo::ArvoCallback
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
    float CB_getHostTempo() override { return 120.0f; }
    std::vector<std::string> calls;
};

template <class Editor> struct EffectEditorFixture : TestSupport::TempHome
{
    void SetUp() override
    {
        TempHome::SetUp();
        PlatformUI::HeadlessWindow::install();
        instance.reset(createArvoInstance(&host, 0));
        plugin = static_cast<CVerdan_ArvoPlugin*>(instance.get());
        shell = static_cast<CFXEditorWrapper*>(plugin->getEditor());
        ASSERT_NE(shell, nullptr);
        ASSERT_TRUE(shell->open(&window));
        editor = dynamic_cast<Editor*>(shell->getEffectView());
        ASSERT_NE(editor, nullptr);
        clock.advance(100);
    }
    void TearDown() override
    {
        instance.reset();
        TempHome::TearDown();
    }

    Arvo::ParameterProperty* row(int r) { return plugin->getEffect()->getParameterProperty(r); }
    // The centre of a view in window coordinates (the effect's view sits at the window's origin).
    static std::pair<double, double> centre(const Pavo::CView* v)
    {
        const Pavo::CRect r = v->getViewSize();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // A left-button drag of dy pixels (negative: up) from (x, y), in four steps.
    void drag(double x, double y, double dy)
    {
        window.mouseDown(x, y, Pavo::kMouseLeft);
        for (int i = 1; i <= 4; ++i) window.mouseMoved(x, y + dy * i / 4, Pavo::kMouseLeft);
        window.mouseUp(x, y + dy, Pavo::kMouseLeft);
        clock.advance(30);
    }
    // The editor's direct children of a type.
    template <class T> std::vector<T*> viewsOf(const char* type) const
    {
        std::vector<T*> out;
        for (long i = 0; i < editor->getNbViews(); ++i)
            if (editor->getView(i)->isTypeOf(type)) out.push_back(static_cast<T*>(editor->getView(i)));
        return out;
    }
    // The control of a type bound to a row, or null.
    template <class T> T* controlOn(const char* type, int r)
    {
        for (T* c : viewsOf<T>(type))
            if (c->getAttachedProperty() == row(r)) return c;
        return nullptr;
    }
    // Lets animations settle and writes what the window shows; with golden set, compares it with the
    // golden picture of that name.
    void screenshot(const char* name, bool golden = false)
    {
        clock.advance(500);
        const PlatformUI::RecordedFrame* frame = window.sink().lastFrame();
        ASSERT_NE(frame, nullptr);
        std::filesystem::create_directories(ZH_SCREENSHOT_DIR);
        const std::string shot = std::string(ZH_SCREENSHOT_DIR) + "/" + name + ".png";
        EXPECT_TRUE(PlatformUI::HeadlessSink::writeFramePNG(*frame, shot.c_str()));
        if (!golden) return;
        std::string why;
        EXPECT_TRUE(TestSupport::sameAsGolden(*frame, std::string(ZH_GOLDEN_DIR) + "/" + name + ".png", why))
            << why << "; this run's picture: " << shot;
    }
    // The state of a second instance whose parameters the caller set.
    template <class Setter> std::vector<char> stateOfAnotherInstance(Setter set)
    {
        RecordingHost otherHost;
        std::unique_ptr<Arvo::ArvoOS> other(createArvoInstance(&otherHost, 0));
        CInsertFX* fx = static_cast<CVerdan_ArvoPlugin*>(other.get())->getEffect();
        set([fx](int r) { return fx->getParameterProperty(r); });
        char* chunk = nullptr;
        const long size = other->getDataChunk(&chunk);
        return size > 0 ? std::vector<char>(chunk, chunk + size) : std::vector<char>();
    }

    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window{700, 450};
    RecordingHost host;
    std::unique_ptr<Arvo::ArvoOS> instance;
    CVerdan_ArvoPlugin* plugin = nullptr;
    CFXEditorWrapper* shell = nullptr;
    Editor* editor = nullptr;
};

} // namespace EditorTest
