// Run: build/bench/gui/gui_bench. Starts its own Xvfb; every case is skipped without one.

#include <benchmark/benchmark.h>

#include "XvfbHost.h"

#include "graphics/bitmap/IOSBitmap.h"
#include "graphics/context/CDrawContext.h"
#include "gui/control/CControl.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "gui/runloop/RunLoop.h"
#include "gui/text/CParamDisplay.h"
#include "platform/ui/x11/X11Frame.h"

#include <X11/Xutil.h>

#include <time.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

using Pavo::CRect;

// Measures an X11 plug-in editor: whole-window redraws and copies, one dial's update, the
// processor share of idling and the delay from a click to changed pixels, with a bare memcpy of
// one window's bytes as a yardstick. The GUI cases share one session, built on first use, that
// holds the server, the host and the open editor, so dial values carry over from case to case.
// Redraw and copy cases drive the frame directly; the idle and click cases go through the editor
// pump, as a host does.
constexpr unsigned kWidth = 700, kHeight = 500;
constexpr int kKnob = 60;

// A knob-sized control that draws a dial: enough shapes to cost what a filmstrip frame costs.
class Dial : public Pavo::CControl
{
public:
    explicit Dial(const CRect& r) : CControl(r) {}
    void draw(Pavo::CDrawContext* c) override
    {
        c->setFillColor(Pavo::CColor(34, 36, 42, 255));
        c->drawRect(size, Pavo::kDrawFilled);
        c->setFrameColor(Pavo::CColor(230, 140, 40, 255));
        c->setLineWidth(4);
        // At 0.1 the arc runs from 135 to 162 degrees; at 0.9 it runs to 378, past the full turn,
        // which is what lets BM_MouseToPixels tell the two apart at three o'clock.
        c->drawArc(CRect(size.left + 6, size.top + 6, size.right - 6, size.bottom - 6), 135.f,
                   270.f * getValue(), Pavo::kDrawStroked);
        c->setFillColor(Pavo::CColor(200, 200, 210, 255));
        c->drawEllipse(CRect(size.left + 20, size.top + 20, size.right - 20, size.bottom - 20), Pavo::kDrawFilled);
        setDirty(false);
    }
    long onMouseDown(const Pavo::CPoint&, long) override
    {
        // The two values lie on either side of the threshold, so each click changes the picture: a
        // dial at 0 goes to 0.9, then 0.1, then 0.9 again.
        setValue(getValue() > 0.5f ? 0.1f : 0.9f);
        setDirty(true);
        return Pavo::kMouseHandledNoTrack;
    }
    CView* newCopy() const override { return nullptr; }
};

class BenchEditor : public Pavo::CPavoraEditor
{
public:
    BenchEditor() { setSize(kWidth, kHeight); }
    void prepeareGUI(Pavo::CFrame* f) override
    {
        f->setBackgroundColor(Pavo::CColor(24, 26, 30, 255));
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 9; ++col)
            {
                // The last column starts at 620 and the last row at 380, so the dials and the
                // readouts below them end at 685 and 456, inside the 700 by 500 window.
                const double x = 20 + col * 75, y = 20 + row * 90;
                auto* dial = new Dial(CRect(x, y, x + kKnob, y + kKnob));
                dial->setValue(static_cast<float>((row * 9 + col) % 10) / 10.f);
                f->addView(dial);
                dials.push_back(dial);
                auto* text = new Pavo::CParamDisplay(CRect(x - 5, y + 62, x + kKnob + 5, y + 76), nullptr, Pavo::kNoFrame);
                // Set once: the cases change only the dial, so the readout keeps the starting
                // value.
                text->setValue(dial->getValue());
                f->addView(text);
            }
    }
    std::vector<Dial*> dials;
};

struct Session
{
    Session()
    {
        if (!server.available()) return;
        host = std::make_unique<X11Test::Host>();
        // Has to precede open(), since view() casts the editor's platform frame to X11Frame.
        PlatformUI::X11Frame::install();
        parent = host->makeWindow(0, 0, kWidth, kHeight);
        editor.open(reinterpret_cast<void*>(parent));
        host->run(100);
    }
    ~Session()
    {
        // Closes the editor while the host and its parent window still exist; only then may the
        // host go.
        editor.close();
        host.reset();
    }
    bool ready() { return host && editor.isOpen(); }
    // Call only after ready() returned true: the frame is dereferenced without a check.
    PlatformUI::X11Frame* view() { return static_cast<PlatformUI::X11Frame*>(editor.getFrame()->getOSFrame()); }

    // Declared first so that it starts before anything connects to it and is destroyed last.
    X11Test::XvfbServer server;
    std::unique_ptr<X11Test::Host> host;
    Window parent = 0;
    BenchEditor editor;
};

Session& session()
{
    static Session s;
    return s;
}

double threadCpuMs()
{
    // Counts the calling thread alone, so time spent asleep or inside the X server does not show.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wallMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_FullRedrawAndCopy(benchmark::State& state)
{
    Session& s = session();
    if (!s.ready()) return state.SkipWithError("no Xvfb");
    Pavo::CFrame* frame = s.editor.getFrame();
    for (auto _ : state)
    {
        frame->setDirty(true);
        frame->idle(); // draws, copies to the window and waits for the server to take it
    }
    state.counters["shm"] = s.view()->usesSharedMemory() ? 1 : 0;
}
BENCHMARK(BM_FullRedrawAndCopy)->Unit(benchmark::kMillisecond);

void BM_FullCopyOnly(benchmark::State& state)
{
    Session& s = session();
    if (!s.ready()) return state.SkipWithError("no Xvfb");
    Pavo::CFrame* frame = s.editor.getFrame();
    for (auto _ : state)
    {
        // The frame is not set dirty and idle() is not called; the damage reaches the window
        // through showDamage() alone.
        frame->invalidRect(frame->getViewSize());
        s.view()->showDamage();
    }
}
BENCHMARK(BM_FullCopyOnly)->Unit(benchmark::kMillisecond);

void BM_KnobUpdate(benchmark::State& state)
{
    Session& s = session();
    if (!s.ready()) return state.SkipWithError("no Xvfb");
    Pavo::CFrame* frame = s.editor.getFrame();
    Dial* dial = s.editor.dials[20];
    for (auto _ : state)
    {
        // Alternates between 0.8 and 0.2, so no iteration sets the value the dial already has.
        dial->setValue(dial->getValue() > 0.5f ? 0.2f : 0.8f);
        dial->setDirty(true);
        frame->idle();
    }
}
BENCHMARK(BM_KnobUpdate)->Unit(benchmark::kMicrosecond);

void BM_BitmapMemcpy(benchmark::State& state)
{
    // 700 x 500 pixels of 4 bytes, 1,400,000 bytes per copy.
    std::vector<uint8_t> a(static_cast<size_t>(kWidth) * kHeight * 4, 1), b(a.size());
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BitmapMemcpy)->Unit(benchmark::kMicrosecond);

// Two seconds of the host's loop with the editor open and nothing changing; the CPU the editor's
// part of the loop takes, as a share of one core. The argument is the host's pump interval in ms:
// 20 for a host calling the editor idle at 50 Hz, 2 for a busy GUI loop (most of that is the poll
// of the connection's descriptor itself).
void BM_IdleCpuShare(benchmark::State& state)
{
    Session& s = session();
    if (!s.ready()) return state.SkipWithError("no Xvfb");
    double share = 0;
    for (auto _ : state)
    {
        const double start = wallMs();
        double cpu = 0;
        while (wallMs() - start < 2000)
        {
            const double before = threadCpuMs();
            Pavo::pumpEditorIdle();
            // Only the pump's own processor time is summed, while the divisor below is all the
            // wall time, sleeps included: 10 ms over 2000 ms gives 0.5 percent.
            cpu += threadCpuMs() - before;
            usleep(static_cast<useconds_t>(state.range(0)) * 1000);
        }
        share = cpu / (wallMs() - start);
    }
    state.counters["cpu_percent_of_core"] = share * 100.0;
}
BENCHMARK(BM_IdleCpuShare)->Arg(20)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// A click sent to the editor's window, then the host's loop until the dial's pixels changed.
void BM_MouseToPixels(benchmark::State& state)
{
    Session& s = session();
    if (!s.ready()) return state.SkipWithError("no Xvfb");
    Display* dpy = s.host->display();
    const Window child = s.view()->getWindow();
    Dial* dial = s.editor.dials[0];
    // A point of the dial's ring at three o'clock: lit at 0.9, dark at 0.1.
    const int x = static_cast<int>(dial->getViewSize().left) + 54, y = static_cast<int>(dial->getViewSize().top) + 30;
    // Each call is a round trip to the server, which becomes part of the measured delay. A failed
    // grab reads as 0.
    auto pixel = [&] {
        XImage* img = XGetImage(dpy, s.parent, x, y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long p = img ? XGetPixel(img, 0, 0) : 0;
        if (img) XDestroyImage(img);
        return p;
    };
    double total = 0;
    int64_t clicks = 0;
    for (auto _ : state)
    {
        const unsigned long before = pixel();
        XEvent e{};
        e.xbutton.type = ButtonPress;
        e.xbutton.display = dpy;
        e.xbutton.window = child;
        e.xbutton.x = 30 + static_cast<int>(dial->getViewSize().left);
        e.xbutton.y = 30 + static_cast<int>(dial->getViewSize().top);
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        const double start = wallMs();
        XSendEvent(dpy, child, False, ButtonPressMask, &e);
        e.xbutton.type = ButtonRelease;
        XSendEvent(dpy, child, False, ButtonReleaseMask, &e);
        XFlush(dpy);
        // The time limit keeps a click that never shows from hanging the run; it is counted as
        // about 500 ms.
        while (pixel() == before && wallMs() - start < 500)
            Pavo::pumpEditorIdle();
        total += wallMs() - start;
        ++clicks;
        // This wait falls inside the framework's timed iteration but outside the total, so the
        // ms_to_pixels counter is the figure to read, not the reported time.
        s.host->run(450); // no double clicks
    }
    state.counters["ms_to_pixels"] = clicks ? total / static_cast<double>(clicks) : 0;
}
BENCHMARK(BM_MouseToPixels)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
