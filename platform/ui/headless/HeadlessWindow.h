#pragma once
// The headless platform view: a window in memory for tests. It records what the toolkit asks of a
// window (shown areas, cursors, sizes, presented frames), lets tests inject mouse, wheel and key
// events as the X11 window would deliver them, and drives a virtual clock whose advance fires the
// toolkit's timers. Thread contract: main thread only.

#include "gui/runloop/RunLoop.h"
#include "platform/ui/HeadlessSink.h"
#include "platform/ui/common/PlatformFrame.h"
#include "platform/ui/headless/HeadlessMenus.h"
#include "platform/ui/headless/HeadlessTextField.h"

#include <vector>

namespace PlatformUI
{

class HeadlessFrame;

// Hand its address to the editor's open (or a frame's constructor) as the parent view.
class HeadlessWindow
{
public:
    HeadlessWindow(uint32_t width, uint32_t height);
    ~HeadlessWindow();
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    // Makes headless platform views for every frame created afterwards.
    static void install();

    // Injected events, window coordinates; null effect without an open frame.
    void mouseDown(double x, double y, long buttons, long modifiers = 0);
    void mouseUp(double x, double y, long buttons, long modifiers = 0);
    void mouseMoved(double x, double y, long buttons = 0, long modifiers = 0);
    void mouseExited(double x, double y);
    void wheel(double x, double y, float dx, float dy, long modifiers = 0);
    bool keyDown(const Pavo::PavoKeyCode& key);
    bool keyUp(const Pavo::PavoKeyCode& key);
    // A drag from another program: the window keeps a reference to the container (for instance a
    // DragItemContainer) from enter to leave or drop. Enter answers false when it was refused.
    bool dragEnter(double x, double y, Pavo::CDragContainer* drag);
    void dragMove(double x, double y);
    void dragLeave(double x, double y);
    bool drop(double x, double y);
    // The host destroys the window under the editor.
    void destroy() { lost = true; }

    HeadlessFrame* getPlatformFrame() const { return platform; }
    // Pop-up menus of the frame: recorded and answered from the test's script.
    HeadlessMenus& menus() { return menuScript; }
    // The open text field (null when none) and every field opened so far.
    HeadlessTextField* textField() const { return openField; }
    const std::vector<TextFieldRecord>& fieldsOpened() const { return fieldRecords; }
    void fieldOpened(HeadlessTextField* field, const TextFieldRecord& record);
    void fieldClosed(HeadlessTextField* field);
    HeadlessSink& sink() { return frames; }
    const std::vector<Pavo::CRect>& shownAreas() const { return shown; }
    const std::vector<Pavo::CCursorType>& cursors() const { return cursorHistory; }
    const std::vector<Pavo::CRect>& sizes() const { return sizeHistory; }
    void clearRecords();
    bool isLost() const { return lost; }
    // Milliseconds of the virtual clock, for double-click timing.
    long now() const;

private:
    friend class HeadlessFrame;

    HeadlessSink frames;
    HeadlessMenus menuScript;
    HeadlessTextField* openField = nullptr;
    std::vector<TextFieldRecord> fieldRecords;
    HeadlessFrame* platform = nullptr;
    std::vector<Pavo::CRect> shown;
    std::vector<Pavo::CCursorType> cursorHistory;
    std::vector<Pavo::CRect> sizeHistory;
    bool lost = false;
};

class HeadlessFrame : public PlatformFrame
{
public:
    HeadlessFrame(Pavo::CFrame* frame, const Pavo::CRect& size, HeadlessWindow* window);
    ~HeadlessFrame() override;

    bool setSize(const Pavo::CRect& rect) override;
    bool getSize(Pavo::CRect& rect) const override;
    bool getCurrentMousePosition(Pavo::CPoint& point) const override;
    bool setMouseCursor(Pavo::CCursorType type) override;
    void* getSystemWindow() const override { return window; }
    bool isWindowLost() const override { return !window || window->lost; }
    Pavo::IPlatformOptionMenu* createOptionMenu(Pavo::CFrame* frame) override;
    Pavo::IPlatformTextEdit* createPlatformTextEdit(Pavo::CFrame* frame, Pavo::IPlatformTextEditCallback* callback,
                                                    Pavo::CView* view) override;

protected:
    void present(const Pavo::CRect* areas, int count) override;

private:
    HeadlessWindow* window;
    Pavo::CRect rect;
};

// The virtual clock: installs itself as the toolkit clock and a polled run loop as the current loop
// while it lives; advance moves time in steps to each due timer and fires it.
class HeadlessClock
{
public:
    explicit HeadlessClock(long startMs = 1000);
    ~HeadlessClock();
    HeadlessClock(const HeadlessClock&) = delete;
    HeadlessClock& operator=(const HeadlessClock&) = delete;

    void advance(long ms);
    long now() const { return current; }
    Pavo::CPolledRunLoop& loop() { return runLoop; }

private:
    Pavo::CPolledRunLoop runLoop{false};
    long current;
};

} // namespace PlatformUI
