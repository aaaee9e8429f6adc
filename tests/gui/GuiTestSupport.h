#pragma once
// Fixtures of the toolkit tests: a headless window on a virtual clock, an editor that records the
// gestures reaching it, and small views that record the events reaching them.

#include "core/params/ParameterProperty.h"
#include "graphics/context/CDrawContext.h"
#include "gui/control/CControl.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "platform/ui/headless/HeadlessWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace GuiTest
{

using Pavo::CPoint;
using Pavo::CRect;

// Every event a probe sees, as "down 10,20 2" and the like, in the probe's parent coordinates.
class ProbeView : public Pavo::CView
{
public:
    explicit ProbeView(const CRect& r, std::vector<std::string>* journal = nullptr, const char* name = "probe")
        : CView(r), log(journal), tag(name)
    {
    }
    long onMouseDown(const CPoint& p, long buttons) override
    {
        note("down", p, buttons);
        return downAnswer;
    }
    long onMouseUp(const CPoint& p, long buttons) override
    {
        note("up", p, buttons);
        return 1;
    }
    long onMouseMoved(const CPoint& p, long buttons) override
    {
        note("moved", p, buttons);
        return movedAnswer;
    }
    long onMouseEntered(const CPoint& p, long buttons) override
    {
        note("entered", p, buttons);
        return 1;
    }
    long onMouseExited(const CPoint& p, long buttons) override
    {
        note("exited", p, buttons);
        return 1;
    }
    bool onWheel(const CPoint& p, float distance, long buttons) override
    {
        note("wheel", p, buttons, distance);
        return wheelAnswer;
    }
    long onKeyDown(Pavo::PavoKeyCode& key) override
    {
        note("key", CPoint(key.character, key.virt), key.modifier);
        return keyAnswer;
    }
    void looseFocus() override { note("loosefocus", CPoint(), 0); }
    void draw(Pavo::CDrawContext* context) override
    {
        ++draws;
        if (fill.alpha)
        {
            context->setFillColor(fill);
            context->drawRect(size, Pavo::kDrawFilled);
        }
        CView::draw(context);
    }

    long downAnswer = 1;
    long movedAnswer = 1;
    long keyAnswer = -1;
    bool wheelAnswer = true;
    int draws = 0;
    Pavo::CColor fill{0, 0, 0, 0};

private:
    void note(const char* what, const CPoint& p, long buttons, float extra = 0)
    {
        if (!log) return;
        // Appended piece by piece: g++ 12 misreads chained operator+ on strings (-Wrestrict).
        std::string line(tag);
        for (const std::string& piece : {std::string(what), std::to_string(static_cast<long>(p.x)) + ",",
                                         std::to_string(static_cast<long>(p.y)), std::to_string(buttons)})
        {
            if (!line.empty() && line.back() != ',') line += ' ';
            line += piece;
        }
        if (extra != 0)
        {
            line += ' ';
            line += std::to_string(static_cast<int>(extra));
        }
        log->push_back(line);
    }
    std::vector<std::string>* log;
    const char* tag;
};

// An editor whose gestures land in a journal instead of a plug-in.
class RecordingEditor : public Pavo::CPavoraEditor
{
public:
    RecordingEditor(double w, double h)
    {
        setSize(w, h);
    }
    void beginEdit(Arvo::ParameterProperty*) override { gestures.push_back("begin"); }
    void performEdit(Arvo::ParameterProperty* p) override
    {
        gestures.push_back("perform " + std::to_string(p->getCurrentValue_normalized()));
    }
    void endEdit(Arvo::ParameterProperty*) override { gestures.push_back("end"); }
    void onIdle() override { ++idles; }
    void prepeareGUI(Pavo::CFrame* f) override
    {
        if (build) build(f);
    }
    Core::Threads::CriticalSection& lock() { return editorLock; }

    std::vector<std::string> gestures;
    int idles = 0;
    void (*build)(Pavo::CFrame*) = nullptr;
};

// A headless window of 200 x 100 on a virtual clock, and a frame in it.
struct HeadlessFixture
{
    HeadlessFixture(double w = 200, double h = 100) : window(static_cast<uint32_t>(w), static_cast<uint32_t>(h))
    {
        PlatformUI::HeadlessWindow::install();
        frame = new Pavo::CFrame(CRect(0, 0, w, h), &window, nullptr);
    }
    ~HeadlessFixture() { closeFrame(frame); }
    // As the editor closes its window: the views go first, since each holds a reference on the frame.
    static void closeFrame(Pavo::CFrame* f)
    {
        if (!f) return;
        f->removeAll(true);
        f->forget();
    }
    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window;
    Pavo::CFrame* frame = nullptr;
};

inline std::unique_ptr<Arvo::ParameterProperty> makeProperty(float lo, float hi, float initial, float def,
                                                             int32_t unit = Arvo::kUnitPlain)
{
    auto p = std::make_unique<Arvo::ParameterProperty>();
    Arvo::ParameterPropertySetup row{"kTest", "Test", "Tst", lo, hi, initial, def, true, 0.f, unit, 1};
    p->setup(&row);
    return p;
}

} // namespace GuiTest
