#pragma once
// The fixture of the Snaproom, Grimehall and Decimora editor tests: the bundle's instance with its
// editor shell and a headless window (tests/widgets/EditorInstance.h), and the editor's controls found
// by place.

#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "core/params/ParameterText.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"
#include "gui/menu/COptionMenu.h"
#include "gui/text/Pavo_TextEdit.h"
#include "presets/PresetFile.h"
#include "tests/widgets/EditorInstance.h"
#include "widgets/editor/CFXGenericEditor.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace EditorTest
{

struct EditorFixture : EditorInstance<>
{
    void SetUp() override
    {
        EditorInstance::SetUp();
        if (HasFatalFailure()) return;
        effect = plugin->getEffect();
        ASSERT_NE(effect, nullptr);
    }

    Pavo::CFXGenericEditor* view() const { return shell->getEffectView(); }
    Arvo::ParameterProperty* row(int r) const { return effect->getParameterProperty(r); }

    // The view of that class whose top-left corner is (x, y), or null.
    template <class View>
    View* at(const char* className, double x, double y) const
    {
        Pavo::CFXGenericEditor* v = view();
        for (long i = 0; v && i < v->getNbViews(); ++i)
        {
            Pavo::CView* child = v->getView(i);
            const Pavo::CRect& r = child->getViewSize();
            if (child->isTypeOf(className) && r.left == x && r.top == y) return static_cast<View*>(child);
        }
        return nullptr;
    }
    Pavo::Pavo_AnimKnob* knobAt(double x, double y) const { return at<Pavo::Pavo_AnimKnob>("Pavo_AnimKnob", x, y); }
    Pavo::Pavo_TextEdit* valueAt(double x, double y) const { return at<Pavo::Pavo_TextEdit>("Pavo_TextEdit", x, y); }
    long controlCount() const
    {
        long n = 0;
        for (long i = 0; view() && i < view()->getNbViews(); ++i) n += view()->getView(i)->isTypeOf("CControl");
        return n;
    }

    // The effect's own view, as the shell found it: its class, accepting the mouse, and closed, no
    // control of it listening to the parameters.
    void expectClosedEditorOfClass(const char* className) const
    {
        ASSERT_NE(view(), nullptr);
        EXPECT_STREQ(view()->getClassName(), className);
        for (const char* name : {className, "CFXGenericEditor", "CViewContainer", "CView"})
            EXPECT_TRUE(view()->isTypeOf(name)) << name;
        EXPECT_FALSE(view()->isTypeOf("CFXPlainEditor"));
        EXPECT_TRUE(view()->getMouseEnabled());
        EXPECT_EQ(controlCount(), 0);
    }

    // One dial as the editor lays it out: the knob of the row at (x, y), its value box at (vx, vy).
    struct Dial
    {
        int row;
        double x, y, vx, vy;
        bool big;
    };
    void expectDial(const Dial& d) const
    {
        SCOPED_TRACE("row " + std::to_string(d.row));
        const Pavo::Pavo_AnimKnob* knob = knobAt(d.x, d.y);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->getAttachedProperty(), row(d.row));
        const Pavo::CRect& r = knob->getViewSize();
        EXPECT_EQ(r.getWidth(), d.big ? 140 : 40);
        EXPECT_EQ(r.getHeight(), d.big ? 120 : 40);
        EXPECT_EQ(knob->getFrameCount(), d.big ? Pavo::CFXGenericEditor::kBigDialFrames
                                               : Pavo::CFXGenericEditor::kNormalDialFrames);
        const Pavo::Pavo_TextEdit* box = valueAt(d.vx, d.vy);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getAttachedProperty(), row(d.row));
        EXPECT_EQ(box->getViewSize().getWidth(), Pavo::CFXGenericEditor::kValueBoxWidth);
        EXPECT_EQ(box->getViewSize().getHeight(), Pavo::CFXGenericEditor::kValueBoxHeight);
        // The big dial's box is opaque, the small ones' lie on the panel.
        EXPECT_EQ(box->getTransparency(), !d.big);
    }
    // Every knob and value box shows the value its property holds now.
    void expectControlsShowTheEffect() const
    {
        for (long i = 0; view() && i < view()->getNbViews(); ++i)
        {
            Pavo::CView* child = view()->getView(i);
            if (!child->isTypeOf("CControl")) continue;
            auto* control = static_cast<Pavo::CControl*>(child);
            const Arvo::ParameterProperty* p = control->getAttachedProperty();
            ASSERT_NE(p, nullptr) << child->getClassName();
            SCOPED_TRACE(p->getParamLongName());
            if (child->isTypeOf("Pavo_AnimKnob"))
            {
                EXPECT_NEAR(control->getValue(), p->getCurrentValue_normalized(), 1e-6);
            }
            else if (child->isTypeOf("Pavo_TextEdit"))
            {
                char expected[Arvo::kParameterTextSize] = {};
                Arvo::renderPropertyText(p, expected, true, true, true);
                EXPECT_STREQ(static_cast<Pavo::Pavo_TextEdit*>(child)->getText(), expected);
            }
            else if (child->isTypeOf("COptionMenu"))
            {
                EXPECT_EQ(static_cast<Pavo::COptionMenu*>(child)->getCurrentIndex(), p->getCurrentValue_asINT());
            }
        }
    }
    // The panel picture lies first, beneath the controls, and takes no clicks.
    void expectPanel(const char* name) const
    {
        ASSERT_GT(view()->getNbViews(), 0);
        const Pavo::CView* back = view()->getView(0);
        ASSERT_NE(back->getBackground(), nullptr) << name;
        EXPECT_TRUE(back->getBackground()->isLoaded());
        EXPECT_FALSE(back->getMouseEnabled());
        EXPECT_EQ(back->getViewSize().left, 104);
        EXPECT_EQ(back->getViewSize().top, 48);
    }
    // Each row's values moved away and back: a state saved with `values`, then the defaults, then
    // the state loaded again; the controls (open now or opened later) show what was restored.
    void expectStateLoadsShow(const std::vector<float>& plainValues)
    {
        for (size_t r = 0; r < plainValues.size(); ++r) row(int(r))->setValue(plainValues[r]);
        const std::vector<char> state = saveState();
        ASSERT_FALSE(state.empty());
        for (size_t r = 0; r < plainValues.size(); ++r) row(int(r))->setValueToDefault();
        expectControlsShowTheEffect();
        loadState(state);
        for (size_t r = 0; r < plainValues.size(); ++r) EXPECT_NEAR(row(int(r))->getCurrentValue(), plainValues[r], 1e-4);
        expectControlsShowTheEffect();
        shell->close();
        for (size_t r = 0; r < plainValues.size(); ++r) row(int(r))->setValueToDefault();
        loadState(state);
        ASSERT_TRUE(shell->open(&window));
        expectControlsShowTheEffect();
    }
    // A factory preset of the bundle, read as the preset browser reads it.
    bool loadFactoryPreset(const std::string& name)
    {
        const std::string path =
            std::string(ZH_BINARY_DIR) + "/bundles/" + getPluginName() + "-presets/" + name + ".fxPreset";
        return view()->presetStore.presetFile().loadFromFile(effect, path.c_str());
    }

    // A vertical drag of dy pixels (up is positive) from the middle of a view, in window coordinates.
    void drag(const Pavo::CView* v, double dy)
    {
        const Pavo::CRect& r = v->getViewSize();
        const double x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        window.mouseDown(x, y, Pavo::kMouseLeft);
        window.mouseMoved(x, y - dy / 2, Pavo::kMouseLeft);
        window.mouseMoved(x, y - dy, Pavo::kMouseLeft);
        window.mouseUp(x, y - dy, Pavo::kMouseLeft);
    }

    void screenshot(const char* name)
    {
        clock.advance(500);
        EXPECT_TRUE(writeScreenshot(std::string(name) + ".png")) << name;
    }

    CInsertFX* effect = nullptr;
};

} // namespace EditorTest
