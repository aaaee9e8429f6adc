/*
 * Gives a view its default behaviour: it tests and clips rectangles, links itself to a parent and
 * a frame, paints an optional background and declines events. Setting the dirty flag clips the
 * view's rectangle through the chain of parents and hands the result to the frame. The view holds
 * a reference on its background and its frame, but the parent pointer is a bare link. attached
 * sets the links and removed drops them, and each refuses when the view is already in that state.
 */
#include "gui/view/CView.h"

#include "dsp/SampleRates.h"
#include "core/plugin/ArvoOS.h"
#include "graphics/png/CBitmap.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "gui/view/CViewContainer.h"

#include <cstring>

namespace Pavo
{

namespace
{
constexpr float kSampleRateOutsideWindow = DSP::kDefaultSampleRate;
}

CView::CView(const CRect& rect) : size(rect), mouseableArea(rect) {}

// The copy shares the background under a reference of its own. It starts detached, clean, visible
// and enabled whatever the source's state, as those members keep their initial values.
CView::CView(const CView& other)
    : CBaseObject(), size(other.size), mouseableArea(other.mouseableArea), mouseEnabled(other.mouseEnabled),
      transparent(other.transparent), focusWanted(other.focusWanted), wheelActive(other.wheelActive),
      background(other.background)
{
    if (background) background->remember();
}

CView::~CView()
{
    if (background) background->forget();
    background = nullptr;
    // A frame that is its own frame took no reference in setFrame, so it has none to give back.
    if (pParentFrame && pParentFrame != static_cast<CBaseObject*>(this)) pParentFrame->forget();
    pParentFrame = nullptr;
}

bool CView::sameName(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

bool CView::isTypeOf(const char* name) const
{
    return sameName(name, "CView");
}

CView* CView::newCopy() const
{
    return new CView(*this);
}

CViewContainer* CView::parentContainer() const
{
    if (!parentView || !parentView->isTypeOf("CViewContainer")) return nullptr;
    return static_cast<CViewContainer*>(parentView);
}

CRect& CView::getViewSize(CRect& rect) const
{
    rect = size;
    return rect;
}

CRect& CView::getMouseableArea(CRect& rect) const
{
    rect = mouseableArea;
    return rect;
}

bool CView::hitTest(const CPoint& where, long)
{
    // All four edges count as inside: an area from 0 to 10 is hit at x = 10, so two neighbours
    // sharing that edge are both hit.
    return mouseableArea.left <= where.x && where.x <= mouseableArea.right && mouseableArea.top <= where.y &&
           where.y <= mouseableArea.bottom;
}

bool CView::checkUpdate(const CRect& rect) const
{
    return !(size.left > rect.right || rect.left > size.right || size.top > rect.bottom || size.bottom < rect.top);
}

CRect CView::getVisibleSize() const
{
    if (CViewContainer* parent = parentContainer()) return parent->getVisibleSize(size);
    if (pParentFrame) return pParentFrame->getVisibleSize(size);
    return CRect();
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    if (CViewContainer* parent = parentContainer()) return parent->frameToLocal(point);
    return point;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    if (CViewContainer* parent = parentContainer()) return parent->localToFrame(point);
    return point;
}

void CView::setVisible(bool flag)
{
    visible = flag;
    setDirty(true);
}

bool CView::isVisible() const
{
    if (!visible) return false;
    const CView* child = this;
    for (const CView* parent = parentView; parent; child = parent, parent = parent->parentView)
    {
        // Each step tests the child against its direct parent only, in the parent's own
        // coordinates: in a parent 100 wide, a child starting at 120 is not visible even with its
        // flag set.
        CRect area(0, 0, parent->size.width(), parent->size.height());
        area.bound(child->size);
        if (area.isEmpty() || !parent->visible) return false;
        // A frame is its own frame, so the walk ends there.
        if (parent == static_cast<const CBaseObject*>(parent->pParentFrame)) break;
    }
    return true;
}

void CView::setEnabled(bool flag)
{
    enabled = flag;
    setDirty(true);
}

void CView::setBackground(CBitmap* bitmap)
{
    if (background) background->forget();
    background = bitmap;
    if (background) background->remember();
    setDirty(true);
}

bool CView::attached(CView* parent)
{
    if (isAttachedFlag) return false;
    parentView = parent;
    if (parent) setFrame(parent->getFrame());
    isAttachedFlag = true;
    return true;
}

bool CView::removed(CView*)
{
    if (!isAttachedFlag) return false;
    // The frame is told first, while the view still has its links.
    if (pParentFrame) pParentFrame->onViewRemoved(this);
    parentView = nullptr;
    setFrame(nullptr);
    isAttachedFlag = false;
    return true;
}

void CView::setFrame(CFrame* frame)
{
    // A frame holding a reference on itself would never be freed, so this link is not counted.
    if (frame == static_cast<CBaseObject*>(this))
    {
        pParentFrame = frame;
        return;
    }
    if (pParentFrame && pParentFrame != static_cast<CBaseObject*>(this)) pParentFrame->forget();
    pParentFrame = frame;
    if (pParentFrame) pParentFrame->remember();
}

CPavoraEditor* CView::getEditor() const
{
    return pParentFrame ? pParentFrame->getEditor() : nullptr;
}

float CView::getSampleRate() const
{
    CPavoraEditor* editor = getEditor();
    Arvo::ArvoOS* plugin = editor ? editor->getPlugin() : nullptr;
    return plugin ? plugin->getSampleRate() : kSampleRateOutsideWindow;
}

void CView::draw(CDrawContext* context)
{
    if (background)
    {
        if (transparent)
            background->drawTransparent(context, size, CPoint(0, 0));
        else
            background->draw(context, size, CPoint(0, 0));
    }
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

void CView::reportVisibleArea()
{
    if (!pParentFrame) return;
    CRect visibleArea = getVisibleSize();
    pParentFrame->addDirtyRect(pParentFrame->localRectToFrameRect(this, visibleArea), this);
}

void CView::setDirty(bool flag)
{
    // Setting the flag reports the area each time, even when it was already set;
    // CViewContainer::invalidateDirtyViews relies on that.
    dirty = flag;
    if (!flag) return;
    reportVisibleArea();
}

void CView::invalidRect(const CRect& rect)
{
    // rect is in the parent's coordinates; a parent container shifts and clips it on the way up.
    if (!isAttachedFlag || !visible) return;
    if (parentView)
        parentView->invalidRect(rect);
    else if (pParentFrame)
        pParentFrame->invalidRect(rect);
}

void CView::setViewSize(const CRect& rect, bool invalidate)
{
    // The old area is reported before the move so that what the view uncovers is redrawn; setDirty
    // then reports the new one.
    if (invalidate) reportVisibleArea();
    size = rect;
    if (invalidate) setDirty(true);
}

long CView::onMouseDown(const CPoint&, long)
{
    return 0;
}
long CView::onMouseUp(const CPoint&, long)
{
    return 0;
}
long CView::onMouseMoved(const CPoint&, long)
{
    return 0;
}
long CView::onMouseEntered(const CPoint&, long)
{
    return 0;
}
long CView::onMouseExited(const CPoint&, long)
{
    return 0;
}

bool CView::onWheel(const CPoint&, float, long)
{
    return false;
}

bool CView::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, long buttons)
{
    // Shift lets a horizontal wheel through unchanged; without it the sign is turned, so 2 becomes
    // -2.
    if (axis == kMouseWheelVertical || (buttons & kModShift)) return onWheel(where, distance, buttons);
    return onWheel(where, -distance, buttons);
}

bool CView::onDrop(CDragContainer*, const CPoint&)
{
    return false;
}
void CView::onDragEnter(CDragContainer*, const CPoint&) {}
void CView::onDragLeave(CDragContainer*, const CPoint&) {}
void CView::onDragMove(CDragContainer*, const CPoint&) {}

long CView::onKeyDown(PavoKeyCode&)
{
    return kKeyNotHandled;
}
long CView::onKeyUp(PavoKeyCode&)
{
    return kKeyNotHandled;
}

} // namespace Pavo
