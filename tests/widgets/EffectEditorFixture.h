#pragma once
// An effect's own editor as a user meets it (tests/widgets/EditorInstance.h), its shell open and the
// effect's view in it. The host runs at 120 BPM and records the edit gestures it hears.
// Test programs define ZH_SCREENSHOT_DIR for the pictures they write and ZH_GOLDEN_DIR for the golden
// pictures they compare with.

#include "tests/gui/GuiTestSupport.h"

#include "tests/widgets/EditorInstance.h"
#include "tests/widgets/GoldenImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace EditorTest
{

// The host runs at 120 BPM.
struct RecordingHost : GestureRecorder
{
    float CB_getHostTempo() override { return 120.0f; }
};

template <class Editor> struct EffectEditorFixture : EditorInstance<RecordingHost>
{
    void SetUp() override
    {
        EditorInstance::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(shell->open(&window));
        editor = dynamic_cast<Editor*>(shell->getEffectView());
        ASSERT_NE(editor, nullptr);
        clock.advance(100);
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
        const std::string shot = screenshotPath(std::string(name) + ".png");
        EXPECT_TRUE(PlatformUI::HeadlessSink::writeFramePNG(*frame, shot.c_str()));
        if (!golden) return;
        std::string why;
        EXPECT_TRUE(TestSupport::sameAsGolden(*frame, std::string(ZH_GOLDEN_DIR) + "/" + name + ".png", why))
            << why << "; this run's picture: " << shot;
    }
    // The state of a second instance whose parameters the caller set.
    template <class Setter> std::vector<char> stateOfAnotherInstance(Setter set)
    {
        return EditorInstance::stateOfAnotherInstance(
            [&](CInsertFX* fx) { set([fx](int r) { return fx->getParameterProperty(r); }); });
    }

    Editor* editor = nullptr;
};

} // namespace EditorTest
