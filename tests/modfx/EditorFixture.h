#pragma once
// The modulation bundles' editors as a user meets them, headless: the bundle's instance with its
// editor shell open in a window on a virtual clock, the effect's editor view found in it, and the
// user's gestures (drags, clicks) injected as the window would deliver them.

#include "core/params/ParameterProperty.h"
#include "core/plugin/ArvoCallback.h"
#include "core/plugin/InsertFX.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "gui/control/CControl.h"
#include "gui/frame/CFrame.h"
#include "platform/ui/HeadlessSink.h"
#include "platform/ui/headless/HeadlessWindow.h"
#include "widgets/editor/CFXWindowedEditor.h"
#include "widgets/shell/CFXEditorWrapper.h"

#include <gtest/gtest.h>

#include "tests/os/TempHome.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ModEditorTest
{

using Pavo::CRect;

// One child of the editor as the layout puts it: its class, its rectangle (x, y, width, height) and
// the row of the parameter it is bound to (-1: none checked).
struct Placed
{
    const char* className;
    double x, y, w, h;
    long row;
};

class EditorFixture : public TestSupport::TempHome
{
protected:
    struct NullCallback : Arvo::ArvoCallback
    {
    };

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
        instance.reset();
        TempHome::TearDown();
    }

    CInsertFX* effect() const { return plugin->getEffect(); }
    Pavo::CFXGenericEditor* view() const { return shell->getEffectView(); }
    Arvo::ParameterProperty* param(int row) const { return effect()->getParameterProperty(row); }
    // The panel picture with the controls' names is the editor's first child; the controls follow.
    long firstControl() const
    {
        auto* w = dynamic_cast<Pavo::CFXWindowedEditor*>(view());
        return w && w->getPanel() && view()->getNbViews() > 0 ? 1 : 0;
    }
    Pavo::CView* child(long index) const { return view()->getView(index + firstControl()); }
    Pavo::CControl* control(long index) const { return dynamic_cast<Pavo::CControl*>(child(index)); }

    static long rowOf(const Pavo::CControl* c)
    {
        return c && c->getAttachedProperty() ? long(c->getAttachedProperty()->getNumericID()) : -1;
    }

    // The panel, then the controls in order, each with its class, place and parameter.
    void expectLayout(const std::vector<Placed>& table) const
    {
        ASSERT_EQ(firstControl(), 1) << "no panel";
        EXPECT_EQ(view()->getView(0)->getViewSize(), CRect(0, 0, 700, 450));
        ASSERT_EQ(view()->getNbViews(), long(table.size()) + 1);
        for (size_t i = 0; i < table.size(); ++i)
        {
            const Placed& p = table[i];
            SCOPED_TRACE("child " + std::to_string(i) + " " + p.className);
            Pavo::CView* v = child(long(i));
            ASSERT_NE(v, nullptr);
            EXPECT_STREQ(v->getClassName(), p.className);
            const CRect& r = v->getViewSize();
            EXPECT_EQ(r.left, p.x);
            EXPECT_EQ(r.top, p.y);
            EXPECT_EQ(r.getWidth(), p.w);
            EXPECT_EQ(r.getHeight(), p.h);
            if (p.row >= 0)
            {
                EXPECT_EQ(rowOf(control(long(i))), p.row);
            }
        }
    }

    // A press at the centre of the view, a drag by dy pixels (up is negative) and the release.
    void drag(const Pavo::CView* v, double dy, double dx = 0)
    {
        const CRect& r = v->getViewSize();
        const double x = r.left + r.getWidth() / 2, y = r.top + r.getHeight() / 2;
        dragFrom(x, y, dx, dy);
    }
    void dragFrom(double x, double y, double dx, double dy)
    {
        clock.advance(600); // never a double click
        window.mouseDown(x, y, Pavo::kMouseLeft);
        for (int step = 1; step <= 4; ++step)
            window.mouseMoved(x + dx * step / 4, y + dy * step / 4, Pavo::kMouseLeft);
        window.mouseUp(x + dx, y + dy, Pavo::kMouseLeft);
        clock.advance(100);
    }
    void click(const Pavo::CView* v)
    {
        const CRect& r = v->getViewSize();
        clock.advance(600);
        window.mouseDown(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2, Pavo::kMouseLeft);
        window.mouseUp(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2, Pavo::kMouseLeft);
        clock.advance(100);
    }
    // Every working dial of the table reaches its parameter: a drag towards the far end of its range
    // moves it.
    void expectEveryDialEdits(const std::vector<Placed>& table)
    {
        for (size_t i = 0; i < table.size(); ++i)
        {
            Pavo::CControl* c = control(long(i));
            if (!c || std::string(c->getClassName()) != "Pavo_AnimKnob" || table[i].row < 0 || !c->getEnabled())
                continue;
            SCOPED_TRACE("knob " + std::to_string(i));
            Arvo::ParameterProperty* p = param(int(table[i].row));
            const double before = p->getCurrentValue_normalized();
            drag(c, before > 0.5 ? 60 : -60);
            const double after = p->getCurrentValue_normalized();
            EXPECT_GT(std::abs(after - before), 0.02) << p->getParamLongName();
            EXPECT_NEAR(c->getValue(), after, 1e-4);
        }
    }
    // A state saved, the settings moved away, the state loaded: the controls show the saved values.
    std::string saveState()
    {
        char* data = nullptr;
        const long size = instance->getDataChunk(&data);
        return std::string(data, data + (size > 0 ? size : 0));
    }
    void loadState(const std::string& state)
    {
        std::string copy = state;
        instance->setDataChunk(copy.data(), long(copy.size()));
    }
    // Closes the window and opens it again after what happens in between.
    template <class F> void whileClosed(F&& f)
    {
        shell->close();
        EXPECT_EQ(view()->getNbViews(), 0); // closed, no control listens to anything
        f();
        ASSERT_TRUE(shell->open(&window));
        clock.advance(100);
    }
    // A copy of the editor in a window of its own, handed to check, then closed.
    template <class F> void inOwnWindow(Pavo::CView* copy, F&& check)
    {
        PlatformUI::HeadlessWindow other(700, 450);
        auto* frame = new Pavo::CFrame(CRect(0, 0, 700, 450), &other, nullptr);
        frame->addView(copy);
        check();
        frame->removeAll(true);
        frame->forget();
    }
    void screenshot(const std::string& name)
    {
        clock.advance(500);
        const PlatformUI::RecordedFrame* frame = window.sink().lastFrame();
        ASSERT_NE(frame, nullptr);
        std::filesystem::create_directories(ZH_SCREENSHOT_DIR);
        const std::string file = std::string(ZH_SCREENSHOT_DIR) + "/" + name + ".png";
        EXPECT_TRUE(PlatformUI::HeadlessSink::writeFramePNG(*frame, file.c_str()));
    }

    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window{700, 450};
    NullCallback callback;
    std::unique_ptr<Arvo::ArvoOS> instance;
    CVerdan_ArvoPlugin* plugin = nullptr;
    CFXEditorWrapper* shell = nullptr;
};

} // namespace ModEditorTest
