/*
 * Connects a tree of views with the platform window and the editor that owns them. Changed areas
 * are collected in the pending list, or as one whole repaint; draw takes them over, paints the
 * views and then reports the painted areas to the platform frame. Mouse, wheel and key events come
 * in here and go to the modal view, the focus view or the container's children, in an order that
 * depends on the event. The list flag guards the pending list only, while draw holds the frame
 * lock as it paints.
 */
#include "gui/frame/CFrame.h"

#include "graphics/bitmap/CMACBitmap.h"
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"
#include "gui/editor/CPavoraEditor.h"

namespace Pavo
{

namespace
{
// One flag for the whole bundle: a focus change that triggers another is not followed.
bool gFocusChanging = false;
// How often the main thread retries the dirty list while the audio thread appends (a few stores).
constexpr int kListSpinLimit = 1 << 20;
} // namespace

CFrame::CFrame(const CRect& rect, void* parentView, CPavoraEditor* owner)
    : CViewContainer(rect, nullptr, nullptr), parentSystemView(parentView), editor(owner),
      pending(new CDirtyRectHelper()), drawing(new CDirtyRectHelper())
{
    // The frame is the root of its tree: it counts as attached from the start and is its own
    // frame.
    isAttachedFlag = true;
    setFrame(this);
    platformFrame = IFrame::createPlatformFrame(this, size, parentView);
    offscreen = new CMACBitmap();
    offscreen->setSize(static_cast<uint32_t>(size.width() > 0 ? size.width() : 0),
                       static_cast<uint32_t>(size.height() > 0 ? size.height() : 0));
    renderer = new QuarnAGG();
    // The renderer is given the bitmap's pixel pointer, size and row length, so the bitmap must
    // have its size before this call.
    renderer->attach(offscreen->getPixelPtr(), offscreen->getWidth(), offscreen->getHeight(),
                     static_cast<int32_t>(offscreen->getBytesPerRow()));
    setDirty(true);
}

CFrame::~CFrame()
{
    // The modal view leaves first and without a forget, unlike the remaining children, which
    // removeAll(true) releases.
    if (modalView) CViewContainer::removeView(modalView, false);
    modalView = nullptr;
    if (platformFrame) platformFrame->setMouseCursor(kCursorDefault);
    focusView = nullptr;
    mouseOverView = nullptr;
    // The children go while the platform frame still exists; it is detached and released only
    // afterwards.
    CViewContainer::removeAll(true);
    if (platformFrame)
    {
        platformFrame->detachFrame();
        platformFrame->forget();
    }
    platformFrame = nullptr;
    delete renderer;
    delete offscreen;
    delete pending;
    delete drawing;
    renderer = nullptr;
    offscreen = nullptr;
    // The container part must not release the frame's link to itself.
    pParentFrame = nullptr;
}

void CFrame::remember()
{
    CViewContainer::remember();
}

bool CFrame::isTypeOf(const char* name) const
{
    // Falling back to the base class lets a frame also pass as the types its container answers to.
    return sameName(name, "CFrame") || CViewContainer::isTypeOf(name);
}

IOSBitmap* CFrame::getDrawFrameBitmap()
{
    return offscreen;
}

// Child list -----------------------------------------------------------------------------------------

bool CFrame::addView(CView* view)
{
    return CViewContainer::addView(view);
}

bool CFrame::addView(CView* view, const CRect& area, bool mouseEnabledFlag)
{
    return CViewContainer::addView(view, area, mouseEnabledFlag);
}

bool CFrame::addView(CView* view, CView* before)
{
    return CViewContainer::addView(view, before);
}

bool CFrame::removeView(CView* view, bool withForget)
{
    // Cleared before the removal, so input is no longer sent to a modal view that has left the
    // tree.
    if (view && view == modalView) modalView = nullptr;
    return CViewContainer::removeView(view, withForget);
}

bool CFrame::removeAll(bool withForget)
{
    modalView = nullptr;
    focusView = nullptr;
    mouseOverView = nullptr;
    return CViewContainer::removeAll(withForget);
}

void CFrame::onViewRemoved(CView* view)
{
    // These are plain pointers to views. One left set after the removal would send a later event
    // to a view outside the tree.
    if (mouseOverView == view) mouseOverView = nullptr;
    if (focusView == view) focusView = nullptr;
    if (mouseDownView == view) mouseDownView = nullptr;
}

// Dirty rectangles and drawing ------------------------------------------------------------------------

bool CFrame::tryHoldList(bool mayWait) const
{
    // test_and_set returns the previous state, so false means that this caller now holds the list.
    // A caller that may wait gives up after 1048576 tries, any other after one.
    for (int i = 0; i < (mayWait ? kListSpinLimit : 1); ++i)
        if (!listBusy.test_and_set(std::memory_order_acquire)) return true;
    return false;
}

bool CFrame::hasPendingDirtyRects() const
{
    // If the list cannot be taken the answer is true: a needless paint does less harm than a
    // missed change.
    if (!tryHoldList(true)) return true;
    const bool any = pending->size() > 0;
    releaseList();
    return any;
}

void CFrame::addDirtyRect(const CRect& rect, CView*)
{
    // Only the audio thread meets a busy list (the main thread holds it for a copy of 64 rectangles);
    // it never waits, so its report becomes a whole repaint.
    if (!tryHoldList(false))
    {
        setDirty(true);
        return;
    }
    if (pending->full())
    {
        setDirty(true);
        releaseList();
        return;
    }
    // A rectangle that lies inside a listed one adds nothing: 10, 10, 20, 20 is dropped when 0, 0,
    // 100, 100 is listed. The reverse case is not merged, so a larger rectangle is added beside
    // the smaller.
    for (int i = 0; i < pending->size(); ++i)
    {
        const CRect& listed = (*pending)[i];
        if (listed.left <= rect.left && listed.top <= rect.top && listed.right >= rect.right &&
            listed.bottom >= rect.bottom)
        {
            releaseList();
            return;
        }
    }
    pending->push_back(rect);
    releaseList();
}

CRect CFrame::localRectToFrameRect(const CView* view, const CRect& rect) const
{
    // The rectangle is in the coordinates of the view's parent, so the offsets of the parents
    // below the frame are added, not the view's own. With parents at 10, 20 and 100, 50, a corner
    // at 0, 0 becomes 110, 70.
    CRect result = rect;
    for (const CView* parent = view ? view->getParentView() : nullptr;
         parent && parent != static_cast<const CView*>(this); parent = parent->getParentView())
        result.offset(parent->getViewSize().left, parent->getViewSize().top);
    return result;
}

CDrawContext* CFrame::createDrawContext()
{
    // The caller owns the new context and has to forget it, as draw and drawRect do.
    return new CDrawContext(this, nullptr, platformFrame ? platformFrame->getSystemWindow() : nullptr);
}

void CFrame::paintRect(CDrawContext* context, const CRect& rect)
{
    // The caller's clip is put back at the end, so painting several rectangles in a row does not
    // narrow the clip step by step.
    const CRect oldClip = context->getLocalClipRect();
    CRect clip = rect;
    clip.bound(oldClip);
    context->setClipRect(clip);
    if (rect.width() > 0 && rect.height() > 0) CViewContainer::drawRect(context, rect);
    context->setClipRect(oldClip);
}

void CFrame::draw(CDrawContext* givenContext)
{
    CDrawContext* context = givenContext ? givenContext : createDrawContext();
    bool shown = false;
    bool whole = false;
    {
        Core::Threads::ScopedLock lock(frameLock);
        if (renderer) renderer->masterAlpha(1.0);
        tryHoldList(true);
        // Reading and clearing are one step, so a request that comes in after it stays set for the
        // next draw.
        whole = fullRepaint.exchange(false, std::memory_order_acq_rel);
        if (whole)
        {
            // The whole repaint covers every listed rectangle, so the list is dropped.
            pending->clear();
            releaseList();
            if (size.width() > 0 && size.height() > 0) paintRect(context, size);
            shown = true;
        }
        else
        {
            // Painting works on a copy, so the list is held only for the copying. Rectangles
            // reported while the views paint go to the emptied pending list and wait for the next
            // draw.
            drawing->copyFrom(*pending);
            pending->clear();
            releaseList();
            for (int i = 0; i < drawing->size(); ++i)
                paintRect(context, (*drawing)[i]);
            shown = drawing->size() > 0;
        }
        context->resetClipRect();
    }
    // Only what was repainted is shown again, so a small change costs in proportion to its area.
    if (shown)
    {
        if (whole)
            invalidRect(size);
        else
            for (int i = 0; i < drawing->size(); ++i)
                invalidRect((*drawing)[i]);
        drawing->clear();
    }
    if (!givenContext) context->forget();
}

void CFrame::drawRect(CDrawContext* givenContext, const CRect& rect)
{
    CDrawContext* context = givenContext ? givenContext : createDrawContext();
    // Paints at once, without reading or clearing the pending list or the whole-repaint flag.
    paintRect(context, rect);
    if (!givenContext) context->forget();
}

void CFrame::invalidRect(const CRect& rect)
{
    if (platformFrame) platformFrame->invalidRect(rect);
}

void CFrame::invalid()
{
    invalidRect(size);
    setDirty(false);
}

bool CFrame::idle()
{
    return platformFrame ? platformFrame->paint() : false;
}

// Size and position -----------------------------------------------------------------------------------

bool CFrame::setSize(double width, double height)
{
    if (!platformFrame) return false;
    const bool answer = platformFrame->setSize(CRect(size.left, size.top, size.left + width, size.top + height));
    CViewContainer::setViewSize(size, true);
    return answer;
}

void CFrame::setViewSize(const CRect& rect, bool invalidate)
{
    // The window is resized first. The container then takes the full rectangle, including its left
    // and top, which setSize is not given.
    setSize(rect.width(), rect.height());
    CViewContainer::setViewSize(rect, invalidate);
}

bool CFrame::getSize(CRect* rect) const
{
    return rect && getSize(*rect);
}

bool CFrame::getSize(CRect& rect) const
{
    return platformFrame ? platformFrame->getSize(rect) : false;
}

bool CFrame::getPosition(double& x, double& y) const
{
    CPoint p;
    // Without a platform frame, or when it cannot tell, the position is 0, 0 and the answer is
    // still true.
    if (!platformFrame || !platformFrame->getGlobalPosition(p)) p = CPoint(0, 0);
    x = p.x;
    y = p.y;
    return true;
}

bool CFrame::setPosition(double, double)
{
    return false;
}

long CFrame::getTicks() const
{
    return IFrame::getTicks();
}

// Mouse, wheel and keys ------------------------------------------------------------------------------

bool CFrame::getCurrentMouseLocation(CPoint& point) const
{
    point = lastMousePosition;
    return true;
}

long CFrame::getCurrentMouseButtons() const
{
    // The platform's current state is preferred; the buttons of the last event are the fallback.
    long buttons = 0;
    if (platformFrame && platformFrame->getCurrentMouseButtons(buttons)) return buttons;
    return lastMouseButtons;
}

void CFrame::setCursor(CCursorType cursor)
{
    if (platformFrame) platformFrame->setMouseCursor(cursor);
}

long CFrame::onMouseDown(const CPoint& where, long buttons)
{
    // Control with the left button acts as a right click, Command with it as a middle click;
    // Control wins when both are held. The assignment replaces the whole mask, so the views do not
    // see the modifier.
    if ((buttons & kMouseLeft) && (buttons & kModControl))
        buttons = kMouseRight;
    else if ((buttons & kMouseLeft) && (buttons & kModCommand))
        buttons = kMouseMiddle;
    lastMousePosition = where;
    lastMouseButtons = buttons;
    mouseDownView = nullptr;

    if (focusView)
    {
        // hitTest expects the coordinates of the view's own surroundings, so the point is
        // converted on a copy. A press outside the focus view takes the focus away before the
        // press is delivered.
        CPoint local = where;
        focusView->frameToLocal(local);
        if (!focusView->hitTest(local, buttons)) setFocusView(nullptr);
    }
    // While a modal view is set, a press that it misses or declines ends here and does not reach
    // the views behind it.
    if (modalView)
    {
        if (modalView->hitTest(where, buttons) && modalView->onMouseDown(where, buttons) == kMouseHandled)
        {
            mouseDownView = modalView;
            return kMouseHandled;
        }
        return kMouseNotHandled;
    }
    return CViewContainer::onMouseDown(where, buttons);
}

long CFrame::onMouseUp(const CPoint& where, long buttons)
{
    lastMousePosition = where;
    lastMouseButtons = buttons;
    if (mouseDownView)
    {
        const CRect& r = mouseDownView->getViewSize();
        CPoint local = where;
        mouseDownView->frameToLocal(local);
        // The edges count as inside. A release beyond them tells the pressed view that the mouse
        // has left, before the container handles the release itself.
        if (!(r.left <= local.x && local.x <= r.right && r.top <= local.y && local.y <= r.bottom))
            mouseDownView->onMouseExited(local, buttons);
    }
    return CViewContainer::onMouseUp(where, buttons);
}

long CFrame::onMouseMoved(const CPoint& where, long buttons)
{
    lastMousePosition = where;
    lastMouseButtons = buttons;
    // Moves reach the modal view without a hit test, so it also hears of those outside its area.
    if (modalView) return modalView->onMouseMoved(where, buttons);
    return CViewContainer::onMouseMoved(where, buttons);
}

long CFrame::onMouseExited(const CPoint& where, long buttons)
{
    if (mouseOverView)
    {
        CView* old = mouseOverView;
        // Cleared before the call, so a nested exit finds no view and does not report twice.
        mouseOverView = nullptr;
        old->onMouseExited(where, buttons);
    }
    return kMouseHandled;
}

bool CFrame::onWheel(const CPoint& where, float distance, long buttons)
{
    return onWheel(where, kMouseWheelVertical, distance, buttons);
}

bool CFrame::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, long buttons)
{
    lastMousePosition = where;
    lastMouseButtons = buttons;
    if (modalView)
    {
        if (modalView->isVisible() && modalView->getMouseEnabled() && modalView->hitTest(where, buttons) &&
            modalView->getEnabled() && modalView->onWheel(where, axis, distance, buttons))
        {
            // Recorded as for a press, so the next onMouseUp checks this view for an exit.
            mouseDownView = modalView;
            return true;
        }
        return false;
    }
    return CViewContainer::onWheel(where, axis, distance, buttons);
}

long CFrame::onKeyDown(PavoKeyCode& key)
{
    long answer = kKeyNotHandled;
    // The focus view is asked first, then the modal view, then the container. The first answer
    // other than kKeyNotHandled ends the search, so Tab moves the focus only when nobody used it.
    if (focusView) answer = focusView->onKeyDown(key);
    if (answer != kKeyNotHandled) return answer;
    if (modalView) answer = modalView->onKeyDown(key);
    if (answer != kKeyNotHandled) return answer;
    answer = CViewContainer::onKeyDown(key);
    if (answer != kKeyNotHandled) return answer;
    if (key.virt == VKEY_TAB)
        return advanceNextFocusView(focusView, (key.modifier & kKeyModShift) != 0) ? kKeyHandled : kKeyNotHandled;
    return kKeyNotHandled;
}

long CFrame::onKeyUp(PavoKeyCode& key)
{
    long answer = kKeyNotHandled;
    // Unlike a key press, a release is not offered to the container.
    if (focusView) answer = focusView->onKeyUp(key);
    if (answer != kKeyNotHandled) return answer;
    if (modalView) answer = modalView->onKeyUp(key);
    return answer;
}

// Modal and focus view --------------------------------------------------------------------------------

bool CFrame::setModalView(CView* view)
{
    if (view)
    {
        // A second modal view, or a view already attached somewhere, is refused and nothing
        // changes.
        if (modalView || view->isAttached()) return false;
        modalView = view;
        return CViewContainer::addView(view);
    }
    // Null ends the modal state; the view leaves the tree without a forget.
    if (modalView) CViewContainer::removeView(modalView, false);
    modalView = nullptr;
    return true;
}

void CFrame::setFocusView(CView* view)
{
    // Setting the same view again does nothing, and a request made during a focus change is
    // dropped, not queued.
    if (view == focusView || gFocusChanging) return;
    gFocusChanging = true;
    CView* old = focusView;
    // The new view is stored before the old one hears looseFocus, so code run from there already
    // sees the new focus.
    focusView = view;
    if (focusView && focusView->wantsFocus()) focusView->setDirty(true);
    if (old)
    {
        if (old->wantsFocus()) old->setDirty(true);
        old->looseFocus();
    }
    gFocusChanging = false;
}

bool CFrame::advanceNextFocusView(CView* view, bool reverse)
{
    if (modalView)
    {
        // A modal view confines the focus: a container moves it among its own children, any other
        // view just takes it, and the answer is false once it was already the starting view.
        if (modalView->isTypeOf("CViewContainer"))
            return static_cast<CViewContainer*>(modalView)->advanceNextFocusView(view, reverse);
        if (view == modalView) return false;
        setFocusView(modalView);
        return true;
    }
    if (!view) view = focusView;
    // With no starting point at all, the container is asked with null.
    if (!view) return CViewContainer::advanceNextFocusView(nullptr, reverse);
    if (view->getParentView() != this)
    {
        // The containers on the way up, innermost first, each asked to move past its own child.
        CView* child = view;
        // For a field in a panel of the frame, the panel is asked to move past the field. If it
        // cannot, the loop reaches the frame, which goes on from the panel as its direct child.
        for (CView* parent = view->getParentView(); parent; child = parent, parent = parent->getParentView())
        {
            if (!parent->isTypeOf("CViewContainer")) continue;
            if (parent == this) return advanceNextFocusView(child, reverse);
            if (static_cast<CViewContainer*>(parent)->advanceNextFocusView(child, reverse)) return true;
        }
        return false;
    }
    if (CViewContainer::advanceNextFocusView(view, reverse)) return true;
    // Past the last view the focus is dropped, so the next Tab begins again without a starting
    // point.
    setFocusView(nullptr);
    return false;
}

// Edit gestures and services ---------------------------------------------------------------------------

void CFrame::beginEdit(Arvo::ParameterProperty* property)
{
    // A gesture without an editor or a property is ignored, here and in the two methods below.
    if (editor && property) editor->beginEdit(property);
}

void CFrame::endEdit(Arvo::ParameterProperty* property)
{
    if (editor && property) editor->endEdit(property);
}

void CFrame::performEdit(Arvo::ParameterProperty* property)
{
    if (editor && property) editor->performEdit(property);
}

IPlatformOptionMenu* CFrame::createOptionMenu()
{
    // Null without a platform frame, so callers must check the result.
    return platformFrame ? platformFrame->createOptionMenu(this) : nullptr;
}

IPlatformTextEdit* CFrame::createOSTextEdit(IPlatformTextEditCallback* callback, CView* view)
{
    return platformFrame ? platformFrame->createPlatformTextEdit(this, callback, view) : nullptr;
}

double CFrame::getEffectTempo() const
{
    // -1 stands for no tempo when the frame has no editor.
    return editor ? editor->getEffectTempo() : -1.0;
}

CPoint& CFrame::convertWorldToPlugin(CPoint& point) const
{
    // The caller's own point is returned, unchanged when there is no editor.
    return editor ? editor->convertWorldToPlugin(point) : point;
}

CPoint& CFrame::convertPluginToWorld(CPoint& point) const
{
    return editor ? editor->convertPluginToWorld(point) : point;
}

CRect& CFrame::convertPluginToWorld(CRect& rect) const
{
    return editor ? editor->convertPluginToWorld(rect) : rect;
}

} // namespace Pavo
