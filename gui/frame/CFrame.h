#pragma once
// The root view of one editor window: a container that is its own frame and owns what the window
// needs below the platform: the platform view, one offscreen bitmap with its renderer, and the dirty
// rectangles that views report. Platform events enter the view tree here.
// Thread contract: main thread, except addDirtyRect and setDirty, which the audio thread may call
// (meters): they never wait there, and a report that meets a busy list becomes a whole repaint.

#include "core/threads/CriticalSection.h"
#include "graphics/context/IDrawFrame.h"
#include "gui/frame/CDirtyRectHelper.h"
#include "gui/frame/IFrame.h"
#include "gui/view/CViewContainer.h"

#include <atomic>

class QuarnAGG;

namespace Arvo
{
class ParameterProperty;
}

namespace Pavo
{

class CMACBitmap;
class CPavoraEditor;

class CFrame : public CViewContainer, public IDrawFrame
{
public:
    CFrame(const CRect& size, void* parentSystemView, CPavoraEditor* editor);
    ~CFrame() override;

    void remember() override;
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isDirty() const override { return fullRepaint.load(std::memory_order_acquire); }
    void setDirty(bool flag = true) override { fullRepaint.store(flag, std::memory_order_release); }
    void invalidRect(const CRect& rect) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    long onMouseExited(const CPoint& where, long buttons) override;
    bool onWheel(const CPoint& where, float distance, long buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, long buttons) override;
    long onKeyDown(PavoKeyCode& key) override;
    long onKeyUp(PavoKeyCode& key) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    CPavoraEditor* getEditor() const override { return editor; }
    bool isTypeOf(const char* name) const override;
    // Frames are never copied: a copy would need a window of its own.
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CFrame"; }
    bool addView(CView* view) override;
    bool addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true) override;
    bool addView(CView* view, CView* before) override;
    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;
    bool advanceNextFocusView(CView* view, bool reverse = false) override;
    void invalid() override;

    virtual long close() { return 0; }
    virtual bool idle();
    virtual void doIdleStuff() {}
    virtual long getTicks() const;
    virtual bool setPosition(double x, double y);
    virtual bool getPosition(double& x, double& y) const;
    virtual bool setSize(double width, double height);
    virtual bool getSize(CRect* rect) const;
    virtual bool getSize(CRect& rect) const;
    virtual bool setModalView(CView* view);
    virtual CView* getModalView() const { return modalView; }
    virtual void beginEdit(Arvo::ParameterProperty* property);
    virtual void endEdit(Arvo::ParameterProperty* property);
    virtual void performEdit(Arvo::ParameterProperty* property);
    virtual CPoint getLastMousePosition() const { return lastMousePosition; }
    virtual bool getCurrentMouseLocation(CPoint& point) const;
    virtual long getCurrentMouseButtons() const;
    virtual void setCursor(CCursorType cursor);
    virtual void setFocusView(CView* view);
    virtual CView* getFocusView() const { return focusView; }
    virtual void onViewRemoved(CView* view);
    virtual void invalidate(const CRect&) {}
    virtual IPlatformOptionMenu* createOptionMenu();
    virtual IPlatformTextEdit* createOSTextEdit(IPlatformTextEditCallback* callback, CView* view);
    virtual void setDataReadOutText(const char*) {}
    virtual double getEffectTempo() const;

    // Any thread (see the thread contract); rect in frame coordinates. The view is not used.
    void addDirtyRect(const CRect& rect, CView* view);
    // rect in the view's parent coordinates, returned in frame coordinates.
    CRect localRectToFrameRect(const CView* view, const CRect& rect) const;
    IFrame* getOSFrame() const { return platformFrame; }
    void* getParentSystemView() const { return parentSystemView; }
    // A new context on the frame's bitmap; the caller forgets it.
    CDrawContext* createDrawContext();
    CPoint& convertWorldToPlugin(CPoint& point) const;
    CPoint& convertPluginToWorld(CPoint& point) const;
    CRect& convertPluginToWorld(CRect& rect) const;

    // IDrawFrame
    CRect getDrawFrameSize() const override { return size; }
    QuarnAGG* getDrawFrameRenderer() override { return renderer; }
    IOSBitmap* getDrawFrameBitmap() override;

    // Main thread: whether rectangles wait to be drawn. The audio thread may be adding one, so the list
    // is read while held; a list that stays busy counts as holding some.
    bool hasPendingDirtyRects() const;
    // For tests and the benchmark, on one thread: the pending list as it stands.
    int pendingDirtyCount() const { return pending->size(); }
    const CDirtyRectHelper& pendingDirtyRects() const { return *pending; }

private:
    bool tryHoldList(bool mayWait) const;
    void releaseList() const { listBusy.clear(std::memory_order_release); }
    void paintRect(CDrawContext* context, const CRect& rect);
    void clearFocusQuietly();

    void* parentSystemView;
    CPavoraEditor* editor;
    CView* modalView = nullptr;
    CView* focusView = nullptr;
    QuarnAGG* renderer = nullptr;
    CMACBitmap* offscreen = nullptr;
    CDirtyRectHelper* pending;
    CDirtyRectHelper* drawing;
    IFrame* platformFrame = nullptr;
    CPoint lastMousePosition{-1, -1};
    long lastMouseButtons = 0;
    Core::Threads::CriticalSection frameLock;
    std::atomic<bool> fullRepaint{false};
    mutable std::atomic_flag listBusy = ATOMIC_FLAG_INIT;
};

} // namespace Pavo
