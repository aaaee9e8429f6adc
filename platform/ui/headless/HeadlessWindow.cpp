/*
 * Simulates a window, its platform view and the toolkit clock in memory. Once install() has set
 * the factory, a new frame gets a view that registers itself with the window given as parent;
 * injected events then go from the window through that view into the toolkit, and cursors, sizes
 * and shown areas come back as records. The clock is separate: it replaces the tick source and the
 * current run loop while it lives, so time moves just when advance() is called.
 */
#include "platform/ui/headless/HeadlessWindow.h"

#include "graphics/bitmap/IOSBitmap.h"
#include "gui/editor/TimerService.h"
#include "gui/frame/CFrame.h"
#include "platform/ui/headless/HeadlessFileChooser.h"

namespace PlatformUI
{

using Pavo::CRect;

namespace
{

// The tick source is a plain function without a context argument, so the living clock is reached
// through this pointer; there is room for one clock at a time.
HeadlessClock* gClock = nullptr;

long virtualTicks()
{
    return gClock ? gClock->now() : 0;
}

Pavo::IFrame* makeHeadlessFrame(Pavo::CFrame* frame, const CRect& size, void* parentView)
{
    // The cast from void* is unchecked: the parent must be the address of a HeadlessWindow, or
    // null for a view that records nothing.
    return new HeadlessFrame(frame, size, static_cast<HeadlessWindow*>(parentView));
}

} // namespace

// Window ---------------------------------------------------------------------------------------------

HeadlessWindow::HeadlessWindow(uint32_t width, uint32_t height) : frames(width, height) {}

HeadlessWindow::~HeadlessWindow()
{
    if (platform) platform->detachFrame();
    // A field that outlives the window must forget it, or its destructor would call fieldClosed on
    // a dead object.
    if (openField) openField->detach();
}

void HeadlessWindow::install()
{
    Pavo::setFileChooser(&HeadlessFileChooser::instance());
    Pavo::IFrame::setPlatformFactory(makeHeadlessFrame);
}

long HeadlessWindow::now() const
{
    return Pavo::Pavo_getTicks();
}

void HeadlessWindow::mouseDown(double x, double y, long buttons, long modifiers)
{
    // The press alone carries a time, which double-click detection needs.
    if (platform) platform->deliverMouseDown(Pavo::CPoint(x, y), buttons, modifiers, now());
}

void HeadlessWindow::mouseUp(double x, double y, long buttons, long modifiers)
{
    if (platform) platform->deliverMouseUp(Pavo::CPoint(x, y), buttons, modifiers);
}

void HeadlessWindow::mouseMoved(double x, double y, long buttons, long modifiers)
{
    if (platform) platform->deliverMouseMoved(Pavo::CPoint(x, y), buttons, modifiers);
}

void HeadlessWindow::mouseExited(double x, double y)
{
    if (platform) platform->deliverMouseExited(Pavo::CPoint(x, y), 0);
}

void HeadlessWindow::wheel(double x, double y, float dx, float dy, long modifiers)
{
    if (platform) platform->deliverWheel(Pavo::CPoint(x, y), dx, dy, modifiers);
}

bool HeadlessWindow::keyDown(const Pavo::PavoKeyCode& key)
{
    // Without a frame the key counts as not handled.
    return platform && platform->deliverKeyDown(key);
}

bool HeadlessWindow::keyUp(const Pavo::PavoKeyCode& key)
{
    return platform && platform->deliverKeyUp(key);
}

bool HeadlessWindow::dragEnter(double x, double y, Pavo::CDragContainer* drag)
{
    return platform && platform->deliverDragEnter(drag, Pavo::CPoint(x, y));
}

void HeadlessWindow::dragMove(double x, double y)
{
    if (platform) platform->deliverDragMove(Pavo::CPoint(x, y));
}

void HeadlessWindow::dragLeave(double x, double y)
{
    if (platform) platform->deliverDragLeave(Pavo::CPoint(x, y));
}

bool HeadlessWindow::drop(double x, double y)
{
    return platform && platform->deliverDrop(Pavo::CPoint(x, y));
}

void HeadlessWindow::clearRecords()
{
    // Field records, menu requests and the frames in the sink are kept.
    shown.clear();
    cursorHistory.clear();
    sizeHistory.clear();
}

// Platform view ---------------------------------------------------------------------------------------

HeadlessFrame::HeadlessFrame(Pavo::CFrame* f, const CRect& size, HeadlessWindow* w)
    : PlatformFrame(f, size), window(w), rect(size)
{
    if (window) window->platform = this;
}

HeadlessFrame::~HeadlessFrame()
{
    // A newer view may have registered with the same window since; its entry must survive the end
    // of this one.
    if (window && window->platform == this) window->platform = nullptr;
}

Pavo::IPlatformOptionMenu* HeadlessFrame::createOptionMenu(Pavo::CFrame* f)
{
    return new HeadlessOptionMenu(f, window ? &window->menus() : nullptr);
}

Pavo::IPlatformTextEdit* HeadlessFrame::createPlatformTextEdit(Pavo::CFrame*, Pavo::IPlatformTextEditCallback* callback,
                                                               Pavo::CView*)
{
    return callback ? new HeadlessTextField(window, callback) : nullptr;
}

void HeadlessWindow::fieldOpened(HeadlessTextField* field, const TextFieldRecord& record)
{
    openField = field;
    fieldRecords.push_back(record);
}

void HeadlessWindow::fieldClosed(HeadlessTextField* field)
{
    // A field opened later may already hold the slot, so a late close of the older one leaves it
    // alone.
    if (openField == field) openField = nullptr;
}

bool HeadlessFrame::setSize(const CRect& r)
{
    // Only the width and height are taken and the origin stays: with rect at (10, 20), a request
    // of (0, 0, 300, 200) gives (10, 20, 310, 220). The history keeps the request as it came.
    rect = CRect(rect.left, rect.top, rect.left + r.width(), rect.top + r.height());
    if (window) window->sizeHistory.push_back(r);
    return true;
}

bool HeadlessFrame::getSize(CRect& r) const
{
    r = rect;
    return true;
}

bool HeadlessFrame::getCurrentMousePosition(Pavo::CPoint& point) const
{
    point = frame ? frame->getLastMousePosition() : Pavo::CPoint();
    return true;
}

bool HeadlessFrame::setMouseCursor(Pavo::CCursorType type)
{
    if (window) window->cursorHistory.push_back(type);
    return true;
}

void HeadlessFrame::present(const CRect* areas, int count)
{
    if (!window || window->lost || !frame) return;
    for (int i = 0; i < count; ++i)
        window->shown.push_back(areas[i]);
    // The recorder keeps whole frames: the bitmap as it now stands is what the window shows.
    Pavo::IOSBitmap* bitmap = frame->getDrawFrameBitmap();
    if (bitmap) bitmap->drawToContext(static_cast<IFrameSink*>(&window->frames), nullptr, nullptr);
}

// Clock -------------------------------------------------------------------------------------------------

HeadlessClock::HeadlessClock(long startMs) : current(startMs)
{
    // The pointer is set before virtualTicks is installed, so the first tick read already sees the
    // start time; the destructor removes the source before it clears the pointer.
    gClock = this;
    Pavo::setTickSource(virtualTicks);
    Pavo::setCurrentRunLoop(&runLoop);
    runLoop.pump(current);
}

HeadlessClock::~HeadlessClock()
{
    Pavo::retireRunLoop(&runLoop);
    Pavo::setTickSource(nullptr);
    gClock = nullptr;
}

void HeadlessClock::advance(long ms)
{
    // A negative step counts as zero, so time never runs backwards, but timers already due still
    // fire.
    const long target = current + (ms > 0 ? ms : 0);
    long due = 0;
    // Time stops at each due timer, so callbacks read the time they were due. From 1000,
    // advance(250) with a timer due at 1100 pumps at 1100, asks again for timers set meanwhile,
    // and ends with a pump at 1250.
    while (runLoop.nextDue(due) && due <= target)
    {
        // An overdue timer fires at the present time instead of turning the clock back.
        current = due > current ? due : current;
        runLoop.pump(current);
    }
    current = target;
    runLoop.pump(current);
}

} // namespace PlatformUI
