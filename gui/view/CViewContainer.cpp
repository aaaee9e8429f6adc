/*
 * Keeps an ordered list of child views and passes drawing, events, keys, drags and attachment on
 * to them. A child's rectangle is relative to the container's top left corner, so going down
 * subtracts that corner and going up adds it. Children are drawn from first to last and asked for
 * events from last to first, so the last one lies on top and answers first. The container holds
 * one reference for each child; mouseOverView, mouseDownView and dragOverView are uncounted
 * pointers that carry state from one event to the next and are cleared when their view is removed.
 */
#include "gui/view/CViewContainer.h"

#include "graphics/context/CDrawContext.h"
#include "graphics/png/CBitmap.h"
#include "gui/control/CControl.h"
#include "gui/frame/CFrame.h"

#include <algorithm>
#include <cmath>

namespace Pavo
{

const char* const kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";

CViewContainer::CViewContainer(const CRect& rect, CFrame* frame, CBitmap* bitmap) : CView(rect)
{
    setFrame(frame);
    setBackground(bitmap);
}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColor(other.backgroundColor), backgroundOffset(other.backgroundOffset),
      offscreen(other.offscreen)
{
    for (CView* child : other.children)
    {
        CView* copy = child ? child->newCopy() : nullptr;
        if (!copy) continue;
        // addView would refuse an attached copy and leave its reference without a holder, so it is
        // given back here.
        if (copy->isAttached())
        {
            copy->forget();
            continue;
        }
        addView(copy);
    }
}

CViewContainer::~CViewContainer()
{
    std::vector<CView*> old;
    // The list is emptied first, so code reached through removed or forget finds no half-released
    // children here.
    old.swap(children);
    for (CView* child : old)
    {
        if (!child) continue;
        if (isAttachedFlag) child->removed(this);
        child->forget();
    }
    mouseOverView = mouseDownView = dragOverView = nullptr;
}

bool CViewContainer::isTypeOf(const char* name) const
{
    return sameName(name, "CViewContainer") || CView::isTypeOf(name);
}

CView* CViewContainer::newCopy() const
{
    return new CViewContainer(*this);
}

long CViewContainer::notify(CBaseObject* sender, const char* message)
{
    // The message is compared by address, so a sender must pass this very constant; equal text
    // elsewhere need not match.
    if (message == kMsgCheckIfViewContainer) return 1;
    long answer = 0;
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (!children[i]) continue;
        answer = children[i]->notify(sender, message);
        if (answer == 1) break;
    }
    return answer;
}

// Child list ---------------------------------------------------------------------------------------

bool CViewContainer::addView(CView* view)
{
    // On success the container takes over the caller's reference instead of adding one; on false
    // the caller still owns the view.
    if (!view || view->isAttached()) return false;
    children.push_back(view);
    if (isAttachedFlag)
    {
        // Attached first, because setDirty can report an area only once the view has its frame.
        view->attached(this);
        view->setDirty(true);
    }
    return true;
}

bool CViewContainer::addView(CView* view, const CRect& area, bool mouseEnabledFlag)
{
    if (!addView(view)) return false;
    view->setMouseEnabled(mouseEnabledFlag);
    view->setMouseableArea(area);
    return true;
}

bool CViewContainer::addView(CView* view, CView* before)
{
    if (!view || view->isAttached()) return false;
    // The view goes directly beneath before; when before is null or no child here, it is appended
    // and lies on top.
    auto at = std::find(children.begin(), children.end(), before);
    children.insert(at, view);
    // Attached like the other forms, so a view never sits in an attached tree without its links.
    if (isAttachedFlag)
    {
        view->attached(this);
        view->setDirty(true);
    }
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    if (mouseOverView == view) mouseOverView = nullptr;
    if (mouseDownView == view) mouseDownView = nullptr;
    if (dragOverView == view) dragOverView = nullptr;
    auto at = std::find(children.begin(), children.end(), view);
    if (!view || at == children.end()) return false;
    children.erase(at);
    // The container's reference must outlive removed, as forget may delete the view. With
    // withForget false that reference passes to the caller.
    if (isAttachedFlag) view->removed(this);
    if (withForget) view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    std::vector<CView*> old;
    old.swap(children);
    mouseOverView = mouseDownView = dragOverView = nullptr;
    for (CView* child : old)
    {
        if (!child) continue;
        if (isAttachedFlag) child->removed(this);
        if (withForget) child->forget();
    }
    return true;
}

bool CViewContainer::isChild(CView* view) const
{
    return view && std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(long index) const
{
    if (index < 0 || static_cast<size_t>(index) >= children.size()) return nullptr;
    return children[static_cast<size_t>(index)];
}

void CViewContainer::bringViewToFront(CView* view)
{
    auto at = std::find(children.begin(), children.end(), view);
    if (!view || at == children.end()) return;
    children.erase(at);
    children.push_back(view);
}

// Lookup -------------------------------------------------------------------------------------------

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    // where is already in this container's coordinates, unlike in getContainerAt, which converts
    // it itself. Views with the mouse switched off are found too.
    if (!pParentFrame || !visible) return nullptr;
    for (size_t i = children.size(); i-- > 0;)
    {
        CView* child = children[i];
        if (!child || !child->isVisible() || !child->hitTest(where, -1)) continue;
        if (deep && child->isTypeOf("CViewContainer"))
        {
            const CRect& r = child->getViewSize();
            // The top-most container under the point answers alone: if none of its children is hit
            // the result is null, and views beneath it are not tried. With its left edge at 20, x
            // = 50 becomes 30.
            return static_cast<CViewContainer*>(child)->getViewAt(CPoint(where.x - r.left, where.y - r.top), deep);
        }
        return child;
    }
    return nullptr;
}

CViewContainer* CViewContainer::getContainerAt(const CPoint& where, bool deep)
{
    if (!pParentFrame) return nullptr;
    const CPoint local = toLocal(where);
    for (size_t i = children.size(); i-- > 0;)
    {
        CView* child = children[i];
        if (!child || !child->isVisible()) continue;
        const CRect& area = child->getMouseableArea();
        if (!(area.left <= local.x && local.x <= area.right && area.top <= local.y && local.y <= area.bottom))
            continue;
        if (deep && child->isTypeOf("CViewContainer"))
            return static_cast<CViewContainer*>(child)->getContainerAt(local, deep);
        // A plain view on top, or any child in a shallow search, ends it with this container as
        // the answer.
        break;
    }
    return this;
}

bool CViewContainer::hitTest(const CPoint& where, long buttons)
{
    return CView::hitTest(where, buttons);
}

bool CViewContainer::hitTestSubViews(const CPoint& where, long buttons)
{
    const CPoint local = toLocal(where);
    for (size_t i = children.size(); i-- > 0;)
    {
        CView* child = children[i];
        if (child && child->getMouseEnabled() && child->hitTest(local, buttons)) return true;
    }
    return false;
}

bool CViewContainer::checkUpdateRect(CView* view, const CRect& rect) const
{
    // The rectangle test comes first as it is cheap, while isVisible walks up through the parents.
    // view must not be null.
    return view->checkUpdate(rect) && view->isVisible();
}

// Visibility and invalidation ----------------------------------------------------------------------

CRect CViewContainer::getVisibleSize(const CRect& rect) const
{
    // The rectangle is moved to the parent's coordinates, cut there and further up, then moved
    // back. With the container from 10 to 110, a local span of 90 to 130 becomes 100 to 140, is
    // cut to 110 and returns as 90 to 100.
    CRect result = rect;
    result.offset(size.left, size.top);
    result.bound(size);
    // The frame, whose frame pointer is itself, stops here; otherwise it would call itself without
    // end.
    if (pParentFrame != static_cast<const CBaseObject*>(this))
    {
        if (CViewContainer* parent = parentContainer())
            result = parent->getVisibleSize(result);
        else if (pParentFrame)
            result = pParentFrame->getVisibleSize(result);
    }
    result.offset(-size.left, -size.top);
    return result;
}

void CViewContainer::invalidParent(const CRect& rect)
{
    if (parentView)
        parentView->invalidRect(rect);
    else if (pParentFrame && pParentFrame != static_cast<CBaseObject*>(this))
        pParentFrame->invalidRect(rect);
}

void CViewContainer::invalidRect(const CRect& rect)
{
    if (!visible) return;
    CRect r = rect;
    r.offset(size.left, size.top);
    r.bound(size);
    if (!r.isEmpty()) invalidParent(r);
}

void CViewContainer::invalid()
{
    if (visible) invalidParent(size);
}

bool CViewContainer::invalidateDirtyViews()
{
    if (!visible) return true;
    // The plain flag is tested, not isDirty, which also counts children. When set, the whole
    // container is invalidated and its children need no pass of their own.
    if (dirty)
    {
        invalidParent(size);
        return true;
    }
    for (size_t i = 0; i < children.size(); ++i)
    {
        CView* child = children[i];
        if (!child || !child->isDirty() || !child->isVisible()) continue;
        // A container is entered so that just its dirty parts are reported; a plain view reports
        // its area again through setDirty.
        if (child->isTypeOf("CViewContainer"))
            static_cast<CViewContainer*>(child)->invalidateDirtyViews();
        else
            child->setDirty(true);
    }
    return true;
}

bool CViewContainer::isDirty() const
{
    if (dirty) return true;
    const CRect local(0, 0, size.width(), size.height());
    for (CView* child : children)
    {
        if (!child || !child->isDirty() || !child->isVisible()) continue;
        // A dirty child makes its container dirty, and so on upwards, which is how
        // invalidateDirtyViews finds its way down to it. A child wholly outside the container does
        // not count.
        CRect r = child->getViewSize();
        r.bound(local);
        if (r.width() > 0 && r.height() > 0) return true;
    }
    return false;
}

void CViewContainer::setSubViewsVisible(bool flag)
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->setVisible(flag);
}

void CViewContainer::setVisible(bool flag)
{
    setSubViewsVisible(flag);
    CView::setVisible(flag);
}

void CViewContainer::setViewSize(const CRect& rect, bool invalidate)
{
    CView::setViewSize(rect, invalidate);
    parentSizeChanged();
}

void CViewContainer::parentSizeChanged()
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->parentSizeChanged();
}

// Tree links and coordinates -------------------------------------------------------------------------

bool CViewContainer::attached(CView* parent)
{
    // The frame is set before the children are attached, because each child takes its frame from
    // getFrame of this container.
    if (parent) setFrame(parent->getFrame());
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->attached(this);
    return CView::attached(parent);
}

bool CViewContainer::removed(CView* parent)
{
    // Children go first, while this container still has its links. They stay in the list, so the
    // container can be attached again.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->removed(this);
    return CView::removed(parent);
}

CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    // The result is relative to this container's own corner, while a plain view converts only to
    // its parent's. At 30 inside a container at 100, a frame x of 150 gives 120 and then 20.
    point.x -= size.left;
    point.y -= size.top;
    if (CViewContainer* parent = parentContainer()) return parent->frameToLocal(point);
    return point;
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    point.x += size.left;
    point.y += size.top;
    if (CViewContainer* parent = parentContainer()) return parent->localToFrame(point);
    return point;
}

void CViewContainer::looseFocus()
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->looseFocus();
}

void CViewContainer::takeFocus()
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->takeFocus();
}

// Drawing ------------------------------------------------------------------------------------------

void CViewContainer::setBackgroundColor(CColor color)
{
    backgroundColor = color;
    setDirty(true);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    if (background)
    {
        const CRect oldClip = context->getLocalClipRect();
        CRect clip = rect;
        clip.bound(oldClip);
        context->setClipRect(clip);
        // Only rect is painted, but the bitmap is placed over the whole container, so a partly
        // redrawn background lines up with the rest.
        const CRect whole(0, 0, size.width(), size.height());
        if (transparent)
            background->drawTransparent(context, whole, backgroundOffset);
        else
            background->draw(context, whole, backgroundOffset);
        context->setClipRect(oldClip);
    }
    else if (!transparent)
    {
        context->setFillColor(backgroundColor);
        context->setFrameColor(backgroundColor);
        context->drawRect(rect, kDrawFilledAndStroked);
    }
}

void CViewContainer::drawLocal(CDrawContext* context, const CRect& local)
{
    const CPoint savedOffset = context->getOffset();
    CPoint moved = savedOffset;
    // Rounded down so that children start on a whole unit: a left edge of 10.6 moves the origin by
    // 10.
    moved.x += std::floor(size.left);
    moved.y += std::floor(size.top);
    context->setOffset(moved);

    // Read after the offset is set and put back before it is restored, so both clip calls work
    // from the same origin.
    const CRect oldClip = context->getLocalClipRect();
    CRect clip = local;
    clip.bound(oldClip);
    context->setClipRect(clip);

    drawBackgroundRect(context, local);
    for (size_t i = 0; i < children.size(); ++i)
    {
        CView* child = children[i];
        if (!child || !checkUpdateRect(child, local)) continue;
        CRect childClip = child->getViewSize();
        childClip.bound(clip);
        // checkUpdate also accepts touching edges: for an update up to 50, a child from 50 to 80
        // gets a clip of no width and is skipped here.
        if (childClip.width() == 0 || childClip.height() == 0) continue;
        context->setClipRect(childClip);
        child->drawRect(context, clip);
    }

    context->setClipRect(oldClip);
    context->setOffset(savedOffset);
}

void CViewContainer::draw(CDrawContext* context)
{
    if (!context) return;
    drawLocal(context, CRect(0, 0, size.width(), size.height()));
    setDirty(false);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!context) return;
    CRect local = updateRect;
    local.offset(-size.left, -size.top);
    drawLocal(context, local);
    dirty = false;
}

// Events -------------------------------------------------------------------------------------------

bool CViewContainer::routable(CView* child) const
{
    return child && child->isVisible() && child->getMouseEnabled() && child->getEnabled();
}

long CViewContainer::onMouseDown(const CPoint& where, long buttons)
{
    if (children.empty()) return kMouseNotHandled;
    const CPoint local = toLocal(where);
    for (size_t i = children.size(); i-- > 0;)
    {
        // A handler may have removed children since the last step, so the index is checked again.
        if (i >= children.size()) continue;
        CView* child = children[i];
        if (!routable(child) || !child->hitTest(local, buttons)) continue;
        if ((buttons & kModifierMask) && child->isTypeOf("CControl"))
        {
            auto* control = static_cast<CControl*>(child);
            // With a modifier held, the control's listener is asked first; a nonzero answer ends
            // the click without tracking the control.
            CControlListener* listener = control->getListener();
            if (listener && listener->controlModifierClicked(control, buttons) != 0) return kMouseHandled;
        }
        // kMouseHandled makes the child the receiver of the following moves and the release,
        // kMouseHandledNoTrack just ends the search, and another answer lets the child beneath
        // try.
        const long answer = child->onMouseDown(local, buttons);
        if (answer == kMouseHandled)
        {
            mouseDownView = child;
            return kMouseHandled;
        }
        if (answer == kMouseHandledNoTrack) return kMouseHandledNoTrack;
    }
    return kMouseNotHandled;
}

long CViewContainer::onMouseUp(const CPoint& where, long buttons)
{
    if (!mouseDownView) return kMouseNotHandled;
    CView* view = mouseDownView;
    view->onMouseUp(toLocal(where), buttons);
    mouseDownView = nullptr;
    return kMouseHandled;
}

void CViewContainer::updateMouseOver(const CPoint& local, long buttons)
{
    CView* under = getViewAt(local, false);
    if (under == mouseOverView) return;
    if (mouseOverView)
    {
        CView* old = mouseOverView;
        // Cleared before the call, so a handler that comes back here does not cause a second exit.
        mouseOverView = nullptr;
        old->onMouseExited(local, buttons);
    }
    if (under)
    {
        under->onMouseEntered(local, buttons);
        mouseOverView = under;
    }
}

long CViewContainer::onMouseMoved(const CPoint& where, long buttons)
{
    const CPoint local = toLocal(where);
    long result = kMouseNotHandled;
    bool handled = false;
    if (mouseDownView)
    {
        // The tracked child is asked first, even with the pointer outside it. Unless it answers
        // kMouseHandled, the normal search runs too and may ask it again.
        result = mouseDownView->onMouseMoved(local, buttons);
        handled = result == kMouseHandled;
    }
    if (!handled)
    {
        for (size_t i = children.size(); i-- > 0;)
        {
            if (i >= children.size()) continue;
            CView* child = children[i];
            if (!routable(child) || !child->hitTest(local, buttons)) continue;
            if (child->onMouseMoved(local, buttons) == kMouseHandled)
            {
                result = kMouseHandled;
                break;
            }
        }
    }
    updateMouseOver(local, buttons);
    return result;
}

long CViewContainer::onMouseEntered(const CPoint& where, long buttons)
{
    updateMouseOver(toLocal(where), buttons);
    return kMouseHandled;
}

long CViewContainer::onMouseExited(const CPoint& where, long buttons)
{
    if (mouseOverView)
    {
        CView* old = mouseOverView;
        mouseOverView = nullptr;
        old->onMouseExited(where, buttons);
    }
    return 0;
}

bool CViewContainer::onWheel(const CPoint& where, float distance, long buttons)
{
    return onWheel(where, kMouseWheelVertical, distance, buttons);
}

bool CViewContainer::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, long buttons)
{
    if (children.empty()) return false;
    const CPoint local = toLocal(where);
    for (size_t i = children.size(); i-- > 0;)
    {
        if (i >= children.size()) continue;
        CView* child = children[i];
        if (!routable(child) || !child->isWheelActive() || !child->hitTest(local, buttons)) continue;
        if (child->onWheel(local, axis, distance, buttons))
        {
            mouseDownView = child;
            return true;
        }
    }
    return false;
}

long CViewContainer::offerKey(PavoKeyCode& key, long (CView::*handler)(PavoKeyCode&))
{
    // Keys reach every child, visible and enabled or not, the top-most first.
    for (size_t i = children.size(); i-- > 0;)
    {
        if (i >= children.size() || !children[i]) continue;
        // The call through the member pointer is virtual, so a nested container offers the key to
        // its own children in turn.
        const long answer = (children[i]->*handler)(key);
        if (answer != kKeyNotHandled) return answer;
    }
    return kKeyNotHandled;
}

long CViewContainer::onKeyDown(PavoKeyCode& key)
{
    return offerKey(key, &CView::onKeyDown);
}

long CViewContainer::onKeyUp(PavoKeyCode& key)
{
    return offerKey(key, &CView::onKeyUp);
}

void CViewContainer::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    if (!pParentFrame) return;
    const CPoint local = toLocal(where);
    if (dragOverView) dragOverView->onDragLeave(drag, local);
    dragOverView = getViewAt(local, false);
    if (dragOverView) dragOverView->onDragEnter(drag, local);
}

void CViewContainer::onDragMove(CDragContainer* drag, const CPoint& where)
{
    if (!pParentFrame) return;
    const CPoint local = toLocal(where);
    CView* under = getViewAt(local, false);
    if (under != dragOverView)
    {
        // On a change the old view is left before the new one is entered; the new one gets its
        // first onDragMove with the next move.
        if (dragOverView) dragOverView->onDragLeave(drag, local);
        if (under) under->onDragEnter(drag, local);
        dragOverView = under;
    }
    else if (dragOverView)
    {
        dragOverView->onDragMove(drag, local);
    }
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    if (!pParentFrame) return;
    if (dragOverView) dragOverView->onDragLeave(drag, toLocal(where));
    dragOverView = nullptr;
}

bool CViewContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (!pParentFrame) return false;
    const CPoint local = toLocal(where);
    CView* under = getViewAt(local, false);
    if (under != dragOverView)
    {
        // The view under the drop can differ from the one last moved over; it then gets onDrop
        // without an enter.
        if (dragOverView) dragOverView->onDragLeave(drag, local);
        dragOverView = under;
    }
    if (!under) return false;
    const bool result = under->onDrop(drag, local);
    // A leave follows the drop too, so a view can end its drag display in onDragLeave alone.
    under->onDragLeave(drag, local);
    dragOverView = nullptr;
    return result;
}

bool CViewContainer::advanceNextFocusView(CView* view, bool reverse)
{
    if (children.empty()) return false;
    // A null view makes the first child a candidate; otherwise the search starts after view. With
    // children A, B, C and view B, C comes next, or A in reverse.
    bool candidate = view == nullptr;
    const size_t n = children.size();
    for (size_t step = 0; step < n && step < children.size(); ++step)
    {
        CView* child = children[reverse ? children.size() - 1 - step : step];
        if (!candidate)
        {
            if (child == view) candidate = true;
            continue;
        }
        if (!child) continue;
        if (child->wantsFocus())
        {
            if (pParentFrame) pParentFrame->setFocusView(child);
            return true;
        }
        if (child->isTypeOf("CViewContainer") &&
            static_cast<CViewContainer*>(child)->advanceNextFocusView(nullptr, reverse))
            return true;
    }
    // There is no wrap-around: false means the end was reached, or view is no child here.
    return false;
}

} // namespace Pavo
