#pragma once
// The X11 platform view: a child window of the window id the host hands the editor, on a Display
// connection of our own that is pumped on the host's GUI thread through the current run loop (its
// descriptor registered there). The offscreen bitmap reaches the window with MIT-SHM where the
// server offers it, plain XPutImage otherwise, and only the areas that changed are sent.
// Thread contract: main (GUI) thread only; never a thread of our own.

#include "gui/runloop/RunLoop.h"
#include "platform/ui/common/PlatformFrame.h"
#include "platform/ui/x11/X11DragTarget.h"
#include "platform/ui/x11/X11EventClient.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <vector>

namespace PlatformUI
{

class X11Frame : public PlatformFrame, private Pavo::IRunLoopFdHandler
{
public:
    // Makes X11 platform views for every frame created afterwards; the parent view is the host's
    // X11 Window id, cast to a pointer.
    static void install();
    // Main thread, before frames are made: false keeps every new view on plain XPutImage, as on a
    // server without MIT-SHM (the tests cover both paths with it).
    static void allowSharedMemory(bool allowed);

    X11Frame(Pavo::CFrame* frame, const Pavo::CRect& size, unsigned long parentWindow);
    ~X11Frame() override;

    bool setSize(const Pavo::CRect& rect) override;
    bool getSize(Pavo::CRect& rect) const override;
    bool getCurrentMousePosition(Pavo::CPoint& point) const override;
    bool setMouseCursor(Pavo::CCursorType type) override;
    void* getSystemWindow() const override;
    // The editor's idle also gives up a drop whose data never came.
    bool paint() override;
    bool isWindowLost() const override { return lost; }
    Pavo::IPlatformOptionMenu* createOptionMenu(Pavo::CFrame* frame) override;
    Pavo::IPlatformTextEdit* createPlatformTextEdit(Pavo::CFrame* frame, Pavo::IPlatformTextEditCallback* callback,
                                                    Pavo::CView* view) override;

    // Menus and text fields over this window: offered every event first, closed before it goes.
    void addEventClient(IX11EventClient* client);
    void removeEventClient(IX11EventClient* client);
    Visual* getVisual() const { return visual; }
    bool isConnectionDead() const { return connectionDead; }
    Colormap getColormap() const { return colormap; }

    // Handles every event waiting on the connection; the run loop calls it when the descriptor is
    // readable. Shows exposed areas before it returns.
    void pump();
    unsigned long getWindow() const { return window; }
    Display* getDisplay() const { return display; }
    bool usesSharedMemory() const { return shmReady; }
    // Waits until the server has taken every image sent (the benchmark and the tests measure with it).
    void sync();

protected:
    void present(const Pavo::CRect* areas, int count) override;

private:
    void onRunLoopFd(int) override { pump(); }
    void handle(XEvent& event);
    void handleKey(XKeyEvent& event, bool press);
    bool prepareImage(uint32_t width, uint32_t height);
    void releaseImage();
    void markLost();
    bool offerToClients(XEvent& event);
    void closeClients();
    static void connectionLost(Display* display, void* self);

    Display* display = nullptr;
    Window window = 0;
    Window parent = 0;
    Visual* visual = nullptr;
    Colormap colormap = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmOffered = false;
    bool shmReady = false;
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    Cursor cursors[10] = {};
    Pavo::IRunLoop* loop = nullptr;
    Pavo::CRect rect;
    bool lost = false;
    bool connectionDead = false;
    std::vector<IX11EventClient*> clients;
    std::unique_ptr<X11DragTarget> dragTarget;
};

} // namespace PlatformUI
