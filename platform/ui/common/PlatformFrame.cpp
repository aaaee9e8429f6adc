/*
 * Collects the areas that need showing, runs the paint cycle, and passes translated input and
 * drags on to the frame. invalidRect() fills the damage list, paint() draws if the frame has
 * something to draw, and showDamage() then hands the areas to present(). The mouse, wheel and drag
 * methods take window coordinates and convert them before calling the frame. A drag goes from
 * enter through moves to leave or drop, and gDragOwner keeps other views from starting one
 * meanwhile.
 */
#include "platform/ui/common/PlatformFrame.h"

#include "graphics/bitmap/IOSBitmap.h"
#include "graphics/context/CDrawContext.h"
#include "gui/frame/CFrame.h"

#include <cmath>

namespace PlatformUI
{

using Pavo::CPoint;
using Pavo::CRect;

namespace
{
// A delivered event may close the editor, which releases this object; it lives until delivery ends.
struct KeepAlive
{
    explicit KeepAlive(Pavo::CBaseObject* o) : object(o) { object->remember(); }
    // This may release the object, so it has to come last; as a local's destructor it runs after
    // the return value has been worked out.
    ~KeepAlive() { object->forget(); }
    Pavo::CBaseObject* object;
};

// The view that has the drag in progress, for the whole bundle.
PlatformFrame* gDragOwner = nullptr;
} // namespace

PlatformFrame::PlatformFrame(Pavo::CFrame* f, const CRect& rect) : frame(f), viewRect(rect) {}

PlatformFrame::~PlatformFrame()
{
    // Without this, gDragOwner could keep pointing at a destroyed view and every other view would
    // go on refusing drags.
    endDrag();
}

void PlatformFrame::damageAll()
{
    damageWhole = true;
    damage.clear();
}

bool PlatformFrame::invalidRect(const CRect& rect)
{
    // Once everything is marked, single areas add nothing until showDamage() resets the flag.
    if (damageWhole) return true;
    CRect r = rect;
    if (frame) frame->convertPluginToWorld(r);
    // A full list falls back to the whole window, so no damage is lost, only precision.
    if (damage.full())
    {
        damageAll();
        return true;
    }
    damage.push_back(r);
    return true;
}

void PlatformFrame::showDamage()
{
    if (!frame || (!damageWhole && damage.size() == 0)) return;
    Pavo::IOSBitmap* bitmap = frame->getDrawFrameBitmap();
    const CRect bounds(0, 0, bitmap ? bitmap->getWidth() : 0, bitmap ? bitmap->getHeight() : 0);
    CRect areas[Pavo::CDirtyRectHelper::kDefaultCapacity];
    int count = 0;
    if (damageWhole)
    {
        areas[count++] = bounds;
    }
    else
    {
        for (int i = 0; i < damage.size(); ++i)
        {
            // Whole pixels that cover the area, inside the bitmap.
            CRect r(std::floor(damage[i].left), std::floor(damage[i].top), std::ceil(damage[i].right),
                    std::ceil(damage[i].bottom));
            // Rounding outwards turns 10.2 to 19.5 into 10 to 20, so partly touched edge pixels
            // are shown too. An area wholly outside the bitmap has no size left after the clip and
            // is skipped.
            r.bound(bounds);
            if (r.width() > 0 && r.height() > 0) areas[count++] = r;
        }
    }
    // The areas are already copied, so the list is emptied before present(); damage reported
    // during that call is then kept for the next round.
    damage.clear();
    damageWhole = false;
    if (count > 0) present(areas, count);
}

bool PlatformFrame::paint()
{
    if (!frame) return false;
    // Nothing to draw: no context is made, so an editor with nothing changing costs next to nothing.
    if (!frame->isDirty() && !frame->hasPendingDirtyRects())
    {
        // Damage can still be waiting from earlier even when the frame has nothing new to draw.
        showDamage();
        return true;
    }
    Pavo::CDrawContext* context = new Pavo::CDrawContext(frame, nullptr, getSystemWindow());
    frame->draw(context);
    context->forget();
    showDamage();
    return true;
}

void PlatformFrame::deliverMouseDown(CPoint where, long buttons, long modifiers, long timeMs)
{
    if (!frame) return;
    KeepAlive alive(this);
    // Each press is compared with the one before it, and the starting time of -1 keeps the first
    // from counting as a repeat. Presses at 1000 and 1300 ms, 3 units apart, give a count of 2;
    // another at 1600 gives 3 and carries the double-click bit as well.
    const bool again = lastPressTime >= 0 && buttons == lastPressButton && timeMs - lastPressTime <= kDoubleClickMs &&
                       std::fabs(where.x - lastPressPoint.x) <= kDoubleClickDistance &&
                       std::fabs(where.y - lastPressPoint.y) <= kDoubleClickDistance;
    clickCount = again ? clickCount + 1 : 1;
    lastPressTime = timeMs;
    lastPressButton = buttons;
    // Stored before the conversion below, so that the distance is measured in window coordinates.
    lastPressPoint = where;
    long bits = buttons | (modifiers & Pavo::kModifierMask);
    if (clickCount >= 2) bits |= Pavo::kMouseDoubleClick;
    frame->convertWorldToPlugin(where);
    frame->onMouseDown(where, bits);
}

void PlatformFrame::deliverMouseUp(CPoint where, long buttons, long modifiers)
{
    if (!frame) return;
    KeepAlive alive(this);
    frame->convertWorldToPlugin(where);
    frame->onMouseUp(where, buttons | (modifiers & Pavo::kModifierMask));
}

void PlatformFrame::deliverMouseMoved(CPoint where, long buttons, long modifiers)
{
    if (!frame) return;
    KeepAlive alive(this);
    frame->convertWorldToPlugin(where);
    frame->onMouseMoved(where, buttons | (modifiers & Pavo::kModifierMask));
}

void PlatformFrame::deliverMouseExited(CPoint where, long modifiers)
{
    if (!frame) return;
    KeepAlive alive(this);
    frame->convertWorldToPlugin(where);
    frame->onMouseExited(where, modifiers & Pavo::kModifierMask);
}

void PlatformFrame::deliverWheel(CPoint where, float dx, float dy, long modifiers)
{
    if (!frame) return;
    KeepAlive alive(this);
    frame->convertWorldToPlugin(where);
    const long bits = modifiers & Pavo::kModifierMask;
    if (dx != 0.0f) frame->onWheel(where, Pavo::kMouseWheelHorizontal, dx, bits);
    // The first call may have closed the window.
    if (dy != 0.0f && frame) frame->onWheel(where, Pavo::kMouseWheelVertical, dy, bits);
}

bool PlatformFrame::deliverKeyDown(const Pavo::PavoKeyCode& key)
{
    if (!frame) return false;
    KeepAlive alive(this);
    // The frame works on a copy, so the caller's key stays as it was.
    Pavo::PavoKeyCode copy = key;
    return frame->onKeyDown(copy) == Pavo::kKeyHandled;
}

bool PlatformFrame::deliverKeyUp(const Pavo::PavoKeyCode& key)
{
    if (!frame) return false;
    KeepAlive alive(this);
    Pavo::PavoKeyCode copy = key;
    return frame->onKeyUp(copy) == Pavo::kKeyHandled;
}

// Drag and drop ---------------------------------------------------------------------------------------

bool PlatformFrame::deliverDragEnter(Pavo::CDragContainer* container, CPoint where)
{
    if (!frame || !container) return false;
    if (gDragOwner && gDragOwner != this) return false;
    KeepAlive alive(this);
    // A new drag over this view replaces one whose source vanished without leaving.
    if (drag) deliverDragLeave(where);
    // The leave above runs view code that may detach the frame, so it is checked again before a
    // reference is taken. The position was passed by value and is still unconverted here.
    if (!frame) return false;
    container->remember();
    // Set before the views hear of the drag, so that a leave or drop arriving from inside
    // onDragEnter() finds the state complete.
    drag = container;
    gDragOwner = this;
    frame->convertWorldToPlugin(where);
    frame->onDragEnter(drag, where);
    return true;
}

void PlatformFrame::deliverDragMove(CPoint where)
{
    if (!frame || !drag) return;
    KeepAlive alive(this);
    frame->convertWorldToPlugin(where);
    frame->onDragMove(drag, where);
}

void PlatformFrame::deliverDragLeave(CPoint where)
{
    if (!drag) return;
    KeepAlive alive(this);
    // With the frame gone no view is told, but the container and the ownership are still given up
    // below.
    if (frame)
    {
        frame->convertWorldToPlugin(where);
        frame->onDragLeave(drag, where);
    }
    if (frame) frame->setCursor(Pavo::kCursorDefault);
    endDrag();
}

bool PlatformFrame::deliverDrop(CPoint where)
{
    if (!drag) return false;
    KeepAlive alive(this);
    bool result = false;
    if (frame)
    {
        frame->convertWorldToPlugin(where);
        result = frame->onDrop(drag, where);
    }
    // The drop handler may have detached the frame, hence the second check.
    if (frame) frame->setCursor(Pavo::kCursorDefault);
    // The container is released only now because the views read it during onDrop().
    endDrag();
    return result;
}

void PlatformFrame::endDrag()
{
    if (gDragOwner == this) gDragOwner = nullptr;
    Pavo::CDragContainer* ending = drag;
    // Cleared before forget(), so a repeated call, such as the destructor's after a drop, releases
    // nothing twice.
    drag = nullptr;
    if (ending) ending->forget();
}

} // namespace PlatformUI
