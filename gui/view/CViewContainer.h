#pragma once
// A view that holds other views: draws them in list order with its offset and clip, routes events to
// them last-to-first in its local coordinates, and clips visibility and invalidation to its rectangle.
// Thread contract: main thread only; nothing here locks.

#include "graphics/base/CColor.h"
#include "gui/view/CView.h"

#include <vector>

namespace Pavo
{

// Answered with 1 by every container; compared by pointer.
extern const char* const kMsgCheckIfViewContainer;

class CViewContainer : public CView
{
public:
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    long notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isDirty() const override;
    void invalidRect(const CRect& rect) override;
    void setVisible(bool flag) override;

    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    long onMouseEntered(const CPoint& where, long buttons) override;
    long onMouseExited(const CPoint& where, long buttons) override;
    bool hitTest(const CPoint& where, long buttons = -1) override;
    bool onWheel(const CPoint& where, float distance, long buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, long buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    long onKeyDown(PavoKeyCode& key) override;
    long onKeyUp(PavoKeyCode& key) override;

    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void parentSizeChanged() override;
    CPoint& frameToLocal(CPoint& point) const override;
    CPoint& localToFrame(CPoint& point) const override;
    void looseFocus() override;
    void takeFocus() override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CViewContainer"; }

    // The container takes over the caller's reference.
    virtual bool addView(CView* view);
    virtual bool addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
    virtual bool addView(CView* view, CView* before);
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    virtual bool isChild(CView* view) const;
    virtual long getNbViews() const { return static_cast<long>(children.size()); }
    virtual CView* getView(long index) const;
    virtual CView* getViewAt(const CPoint& where, bool deep = false) const;
    virtual CViewContainer* getContainerAt(const CPoint& where, bool deep = true);
    virtual void setBackgroundColor(CColor color);
    virtual CColor getBackgroundColor() const { return backgroundColor; }
    virtual void setBackgroundOffset(const CPoint& p) { backgroundOffset = p; }
    virtual const CPoint& getBackgroundOffset() const { return backgroundOffset; }
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);
    virtual void useOffscreen(bool flag) { offscreen = flag; }
    virtual bool advanceNextFocusView(CView* view, bool reverse = false);
    virtual void invalid();
    virtual bool invalidateDirtyViews();
    virtual void setSubViewsVisible(bool flag);
    // rect in local coordinates; the part of it that shows through this container and its ancestors.
    virtual CRect getVisibleSize(const CRect& rect) const;
    using CView::getVisibleSize;
    virtual bool checkUpdateRect(CView* view, const CRect& rect) const;
    virtual bool hitTestSubViews(const CPoint& where, long buttons = -1);

    void bringViewToFront(CView* view);

protected:
    // Draws R (local) with the context moved to the container's origin: background, then children.
    void drawLocal(CDrawContext* context, const CRect& local);
    // Mouse routing shared with the frame, which also asks its modal view.
    bool routable(CView* child) const;
    CPoint toLocal(const CPoint& where) const { return CPoint(where.x - size.left, where.y - size.top); }
    void updateMouseOver(const CPoint& local, long buttons);
    void invalidParent(const CRect& rect);
    long offerKey(PavoKeyCode& key, long (CView::*handler)(PavoKeyCode&));

    std::vector<CView*> children;
    CView* mouseOverView = nullptr;
    CColor backgroundColor{0, 0, 0, 255};
    CPoint backgroundOffset;
    bool offscreen = false;
    CView* dragOverView = nullptr;
    CView* mouseDownView = nullptr;
};

} // namespace Pavo
