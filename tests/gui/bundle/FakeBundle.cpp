// A stand-in for a bundle: the toolkit linked into a shared object of its own with hidden
// visibility, exporting only a few C functions through which the isolation test drives it.

#include "gui/editor/CPavoraEditor.h"
#include "gui/editor/IdleList.h"
#include "gui/editor/TimerService.h"
#include "gui/frame/CFrame.h"
#include "platform/ui/headless/HeadlessWindow.h"

// Drives one headless editor, with its clock, window and timer, through C calls that share
// gBundle. fakeBundleOpen creates the Bundle on first use and opens the editor; fakeBundleClose
// deletes it. The calls that need a Bundle check for one first, while the two that count idle and
// timer entries read the toolkit's own lists and work without it.
#define FAKE_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

struct Editor : Pavo::CPavoraEditor
{
    Editor() { setSize(100, 100); }
    void prepeareGUI(Pavo::CFrame* f) override
    {
        field = new Pavo::CView(Pavo::CRect(0, 0, 10, 10));
        field->setWantsFocus(true);
        f->addView(field);
    }
    void onIdle() override { ++idles; }
    Pavo::CView* field = nullptr;
    int idles = 0;
};

struct Timer : Pavo::CTimerObject
{
};

// Members are destroyed in reverse order, so the timer and the editor go while the window and
// clock they were used with still exist.
struct Bundle
{
    PlatformUI::HeadlessClock clock;
    PlatformUI::HeadlessWindow window{100, 100};
    Editor editor;
    Timer timer;
};

Bundle* gBundle = nullptr;

} // namespace

FAKE_BUNDLE_EXPORT int fakeBundleOpen()
{
    if (!gBundle) gBundle = new Bundle();
    PlatformUI::HeadlessWindow::install();
    return gBundle->editor.open(&gBundle->window) ? 1 : 0;
}

FAKE_BUNDLE_EXPORT void fakeBundleClose()
{
    delete gBundle;
    gBundle = nullptr;
}

// Does not look at gBundle, so it can also be asked after fakeBundleClose for what is left in the
// list.
FAKE_BUNDLE_EXPORT int fakeBundleIdleListSize()
{
    return static_cast<int>(Arvo::idleList.size());
}

FAKE_BUNDLE_EXPORT void fakeBundleAddTimer()
{
    if (gBundle) Pavo::RegisterTimerObject(&gBundle->timer, 10, false);
}

FAKE_BUNDLE_EXPORT int fakeBundleTimerEntries()
{
    return static_cast<int>(Pavo::getTimerEntryCount());
}

FAKE_BUNDLE_EXPORT void fakeBundleFocus()
{
    if (gBundle && gBundle->editor.getFrame()) gBundle->editor.getFrame()->setFocusView(gBundle->editor.field);
}

FAKE_BUNDLE_EXPORT int fakeBundleHasFocus()
{
    return gBundle && gBundle->editor.getFrame() && gBundle->editor.getFrame()->getFocusView() ? 1 : 0;
}

FAKE_BUNDLE_EXPORT void fakeBundleAdvance(int ms)
{
    if (gBundle) gBundle->clock.advance(ms);
}

// -1 means there is no Bundle, which keeps it apart from an editor that has not idled yet (0).
FAKE_BUNDLE_EXPORT int fakeBundleIdles()
{
    return gBundle ? gBundle->editor.idles : -1;
}
