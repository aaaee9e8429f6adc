#pragma once
// The base of every element of an editor window: a rectangle in its parent's coordinates, a few
// flags, an optional background, and links to its container and to the window's frame. Marking a
// view dirty hands its visible rectangle to the frame's dirty list.
// Thread contract: main thread only (platform events, the idle tick, the timer service); nothing
// here locks or waits.

#include "graphics/base/CBaseObject.h"
#include "graphics/base/CPoint.h"
#include "graphics/base/CRect.h"
#include "gui/view/CDragContainer.h"
#include "gui/view/ViewTypes.h"

namespace Pavo
{

class CBitmap;
class CDrawContext;
class CFrame;
class CPavoraEditor;

class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;

    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& rect) const;
    virtual bool isDirty() const { return dirty; }
    virtual void setDirty(bool flag = true);
    virtual void invalidRect(const CRect& rect);
    virtual void setVisible(bool flag);
    virtual void setEnabled(bool flag);

    virtual long onMouseDown(const CPoint& where, long buttons);
    virtual long onMouseUp(const CPoint& where, long buttons);
    virtual long onMouseMoved(const CPoint& where, long buttons);
    virtual long onMouseEntered(const CPoint& where, long buttons);
    virtual long onMouseExited(const CPoint& where, long buttons);
    virtual bool hitTest(const CPoint& where, long buttons = -1);
    virtual bool onWheel(const CPoint& where, float distance, long buttons);
    virtual bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, long buttons);
    virtual void setMouseWheelState(bool flag) { wheelActive = flag; }
    virtual bool isWheelActive() const { return wheelActive; }
    virtual void setMouseEnabled(bool flag) { mouseEnabled = flag; }
    virtual bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    virtual CRect& getMouseableArea(CRect& rect) const;
    virtual const CRect& getMouseableArea() const { return mouseableArea; }

    virtual bool onDrop(CDragContainer* drag, const CPoint& where);
    virtual void onDragEnter(CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint& where);
    virtual void onDragMove(CDragContainer* drag, const CPoint& where);

    virtual long onKeyDown(PavoKeyCode& key);
    virtual long onKeyUp(PavoKeyCode& key);

    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    virtual CRect& getViewSize(CRect& rect) const;
    virtual const CRect& getViewSize() const { return size; }
    virtual CRect getVisibleSize() const;
    virtual void parentSizeChanged() {}
    virtual CPoint& frameToLocal(CPoint& point) const;
    virtual CPoint& localToFrame(CPoint& point) const;

    virtual void looseFocus() {}
    virtual void takeFocus() {}
    virtual bool wantsFocus() const { return focusWanted; }
    virtual void setWantsFocus(bool flag) { focusWanted = flag; }

    virtual void setBackground(CBitmap* bitmap);
    virtual CBitmap* getBackground() const { return background; }
    virtual void setTransparency(bool flag) { transparent = flag; }
    virtual bool getTransparency() const { return transparent; }

    virtual bool removed(CView* parent);
    virtual bool attached(CView* parent);
    virtual void setParentView(CView* view) { parentView = view; }
    virtual void setFrame(CFrame* frame);
    virtual CPavoraEditor* getEditor() const;

    virtual bool isTypeOf(const char* name) const;
    virtual CView* newCopy() const;
    virtual const char* getClassName() const { return "CView"; }
    virtual float getSampleRate() const;

    bool isVisible() const;
    bool isAttached() const { return isAttachedFlag; }
    bool getVisibleFlag() const { return visible; }
    bool getEnabled() const { return enabled; }
    CView* getParentView() const { return parentView; }
    CFrame* getFrame() const { return pParentFrame; }

    // The one class-name comparison every isTypeOf uses.
    static bool sameName(const char* a, const char* b);

protected:
    // Adds the view's visible rectangle, in frame coordinates, to the frame's dirty list.
    void reportVisibleArea();
    // The parent when it is a container, else null.
    class CViewContainer* parentContainer() const;

    CRect size;
    CRect mouseableArea;
    bool dirty = false;
    bool mouseEnabled = true;
    bool transparent = false;
    bool focusWanted = false;
    bool isAttachedFlag = false;
    bool visible = true;
    bool enabled = true;
    bool wheelActive = true;
    CBitmap* background = nullptr;
    CFrame* pParentFrame = nullptr;
    CView* parentView = nullptr;
};

} // namespace Pavo
