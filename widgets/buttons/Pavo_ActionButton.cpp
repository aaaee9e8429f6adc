/*
 * A press becomes a new on/off state, which goes to the property, the control's own value and the
 * listener in that order, and draw then shows it. A state coming the other way enters through
 * parameterChanged, which stores it and does not write it back. Both directions meet in the on
 * flag; fadeAlpha trails behind it, and draw moves it a step per redraw until the picture has
 * caught up. The button rectangle derived from the bitmap serves both hit testing and drawing, so
 * it is recomputed whenever the view is resized.
 */
#include "widgets/buttons/Pavo_ActionButton.h"

#include "core/params/ParameterProperty.h"
#include "graphics/png/CBitmap.h"
#include "gui/editor/Animation.h"
#include "gui/editor/TimerService.h"
#include "gui/frame/CFrame.h"

#include <algorithm>

namespace Pavo
{
namespace
{
constexpr float kFullAlpha = 255.0f;
constexpr float kPressedAlpha = 128.0f;
} // namespace

Pavo_ActionButton::Pavo_ActionButton(const CRect& r, Arvo::ParameterProperty* property, CBitmap* bitmap, int fh,
                                     bool fadeOn, float speed)
    : CControl(r, nullptr, 0, bitmap), frameHeight(fh), fade(fadeOn), fadeSpeed(speed)
{
    computeButtonRect();
    lastChange = Pavo_getTicks();
    if (property)
    {
        attachedProperty = property;
        property->AddListener(this, true);
    }
    // Read after AddListener, so a state delivered during registration shows settled from the
    // first draw, at 255 or 0, instead of fading in.
    fadeAlpha = on ? kFullAlpha : 0.0f;
}

Pavo_ActionButton::Pavo_ActionButton(const CRect& r, CControlListener* l, long t, CBitmap* bitmap, int fh, bool fadeOn,
                                     float speed)
    : CControl(r, l, t, bitmap), frameHeight(fh), fadeAlpha(kFullAlpha), fade(fadeOn), fadeSpeed(speed)
{
    computeButtonRect();
    lastChange = Pavo_getTicks();
}

Pavo_ActionButton::Pavo_ActionButton(const Pavo_ActionButton& o)
    : CControl(o), buttonRect(o.buttonRect), on(o.on), actionStyle(o.actionStyle), frameHeight(o.frameHeight),
      fadeAlpha(o.fadeAlpha), lastChange(o.lastChange), fade(o.fade), fadeSpeed(o.fadeSpeed),
      sourceOffset(o.sourceOffset)
{
    // Drops whatever pointer the base copy left, because this copy is not registered yet;
    // otherwise setAttachedProperty would first unregister a listener that was never added.
    attachedProperty = nullptr;
    if (o.attachedProperty) setAttachedProperty(o.attachedProperty);
}

Pavo_ActionButton::~Pavo_ActionButton()
{
    if (attachedProperty) attachedProperty->ForgetListener(this);
}

void Pavo_ActionButton::computeButtonRect()
{
    buttonRect = size;
    CBitmap* bitmap = getBackground();
    if (!bitmap) return;
    // A height of 0 means two equal frames: a 40 by 60 bitmap gives 30, so the button covers 40 by
    // 30 from the view's top left corner. The result is kept, and later calls reuse it. Without a
    // bitmap the whole view stays clickable.
    if (frameHeight == 0) frameHeight = int(bitmap->getHeight() / 2);
    buttonRect.right = buttonRect.left + bitmap->getWidth();
    buttonRect.bottom = buttonRect.top + frameHeight;
}

void Pavo_ActionButton::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    computeButtonRect();
}

void Pavo_ActionButton::setValue(float v)
{
    value = v;
    // Exactly 0.5 counts as off. Neither the property nor the listener is told here; callers do
    // that themselves.
    on = v > 0.5f;
    lastChange = Pavo_getTicks();
    setDirty(true);
}

void Pavo_ActionButton::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    if (property == attachedProperty) on = property->getCurrentValue_asBOOL();
    else CControl::parameterChanged(property);
    setDirty(true);
}

void Pavo_ActionButton::setAttachedProperty(Arvo::ParameterProperty* property)
{
    if (attachedProperty) attachedProperty->ForgetListener(this);
    attachedProperty = property;
    if (property) property->AddListener(this, true);
}

void Pavo_ActionButton::beginEdit()
{
    // A gesture needs both a frame and a property; endEdit tests the same pair, so a button bound
    // only to a listener opens and closes none.
    if (pParentFrame && attachedProperty) pParentFrame->beginEdit(attachedProperty);
}

void Pavo_ActionButton::endEdit()
{
    if (pParentFrame && attachedProperty) pParentFrame->endEdit(attachedProperty);
}

long Pavo_ActionButton::onMouseDown(const CPoint& where, long buttons)
{
    const bool inside = where.x >= buttonRect.left && where.x < buttonRect.right && where.y >= buttonRect.top &&
                        where.y < buttonRect.bottom;
    // The right and bottom edges are excluded: with left 10 and width 40, x = 49 hits and x = 50
    // misses. A miss is still reported as handled but changes nothing.
    if (!inside || !(buttons & (kMouseLeft | kMouseRight))) return kMouseHandled;
    beginEdit();
    if (actionStyle == kMomentary)
    {
        on = true;
        // Starts the fade half way, so that even a short press is visible at once; draw then
        // climbs from 128 towards 255.
        fadeAlpha = kPressedAlpha;
    }
    else if (actionStyle == kToggle)
    {
        on = !on;
    }
    lastChange = Pavo_getTicks();
    if (attachedProperty)
    {
        performEdit(attachedProperty);
        attachedProperty->setValue(this, on ? 1.0f : 0.0f);
        performEdit(attachedProperty);
    }
    // The value is set before the listener is called, so a listener that reads the control back
    // sees the new state.
    setValue(on ? 1.0f : 0.0f);
    if (listener) listener->valueChanged(this);
    updateReadout();
    setDirty(true);
    return kMouseHandled;
}

long Pavo_ActionButton::onMouseMoved(const CPoint&, long)
{
    updateReadout();
    return kMouseHandled;
}

long Pavo_ActionButton::onMouseUp(const CPoint&, long)
{
    // Only a momentary button that is still on springs back; a toggle keeps its state until the
    // next press.
    if (actionStyle == kMomentary && on)
    {
        on = false;
        lastChange = Pavo_getTicks();
        if (attachedProperty) attachedProperty->setValue(this, 0.0f);
        setValue(0.0f);
        if (listener) listener->valueChanged(this);
        performEdit(attachedProperty);
        updateReadout();
    }
    endEdit();
    setDirty(true);
    return kMouseHandled;
}

void Pavo_ActionButton::draw(CDrawContext* context)
{
    CBitmap* bitmap = getBackground();
    if (!bitmap) return;
    const CPoint offFrame = sourceOffset;
    const CPoint onFrame(sourceOffset.x, sourceOffset.y + frameHeight);
    if (!fade)
    {
        bitmap->drawAlphaBlend(context, buttonRect, on ? onFrame : offFrame, 255);
        CView::setDirty(false);
        return;
    }
    const float c = getFPSCoeff(lastChange, kFadeRate);
    const float d = c * kFullAlpha * fadeSpeed;
    // The step is a share of the full range: c = 0.1 at speed 1 gives 25.5, so 128 becomes 153.5
    // when on and 102.5 when off. The clamp makes the end values exact, which the settled test
    // below relies on.
    fadeAlpha = std::clamp(on ? fadeAlpha + d : fadeAlpha - d, 0.0f, kFullAlpha);
    bitmap->drawAlphaBlend(context, buttonRect, offFrame, 255);
    if (on || fadeAlpha > 0)
        bitmap->drawAlphaBlend(context, buttonRect, onFrame,
                               static_cast<unsigned char>(std::clamp(int(fadeAlpha + 0.01f), 0, 255)));
    const bool settled = on ? fadeAlpha >= kFullAlpha : fadeAlpha <= 0.0f;
    // An unfinished fade marks itself dirty again to get another redraw; clearing the flag early
    // would freeze the blend part way.
    if (settled) CView::setDirty(false);
    else CView::setDirty(true);
}

bool Pavo_ActionButton::isTypeOf(const char* name) const
{
    return sameName(name, "Pavo_ActionButton") || CControl::isTypeOf(name);
}

} // namespace Pavo
