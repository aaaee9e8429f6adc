/*
 * Draws a rotary knob from a vertical filmstrip and turns drags, wheel turns and arrow keys into
 * edits of an attached property. The knob keeps two positions: value is the real one, and
 * shownValue is what is painted, which may trail behind while easing. User input changes value,
 * writes it to the property and then tells the control's listener; changes made elsewhere come in
 * through parameterChanged. Painting goes through an off-screen picture as large as the view,
 * which is rebuilt on every resize.
 */
#include "widgets/knobs/Pavo_AnimKnob.h"

#include "core/params/ParameterProperty.h"
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/png/CBitmap.h"
#include "gui/frame/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Pavo
{
namespace
{
constexpr float kEaseEpsilon = 0.001f;
constexpr float kSnapStartEpsilon = 0.00001f;
constexpr unsigned char kDisabledAlpha = 60;
// Arrow keys of the toolkit's key record.
constexpr unsigned char kVirtLeft = 11, kVirtUp = 12, kVirtRight = 13, kVirtDown = 14;
} // namespace

Pavo_AnimKnob* Pavo_AnimKnob::CInfo::createObject()
{
    created = new Pavo_AnimKnob(*this);
    return created;
}

Pavo_AnimKnob::Pavo_AnimKnob(const CRect& size, CControlListener* l, long t, long frameCount, double oneFrame,
                             CBitmap* filmstrip, const CPoint& offset, Arvo::ParameterProperty* property)
    : CControl(size, l, t, filmstrip)
{
    backOffset = offset;
    // Binding comes last: with a property given, it replaces the tag passed in with the property's
    // numeric ID and takes over its value.
    init(frameCount, oneFrame, filmstrip);
    bind(property);
}

Pavo_AnimKnob::Pavo_AnimKnob(const CInfo& info) : CControl(info.rect, nullptr, info.tag, info.bitmap)
{
    backOffset = info.backOffset;
    init(info.frames, info.frameHeight, info.bitmap);
    useSnap = info.useSnap;
    snapSize = info.snapSize;
    snapPoint = info.snapPoint;
    zoomFactor = info.zoomFactor;
    if (info.hitRadius > 0) hitRadius = int(info.hitRadius);
    circularHitTest = info.circularHitTest;
    resetToDefaultOnRelease = info.resetToDefaultOnRelease;
    // The step settings must be in place before bind, which uses them to work out the first
    // position.
    useSteps = info.useSteps;
    numSteps = info.numSteps;
    easeDisplay = info.easeDisplay;
    if (info.enabledProperty)
    {
        setEnabledProperty(info.enabledProperty);
        info.enabledProperty->AddListener(this, true);
    }
    furtherProperty = info.furtherProperty;
    if (furtherProperty) furtherProperty->AddListener(this, false);
    bind(info.property);
}

Pavo_AnimKnob::Pavo_AnimKnob(const Pavo_AnimKnob& o)
    : CControl(o), frames(o.frames), frameHeight(o.frameHeight), snapPoint(o.snapPoint), snapSize(o.snapSize),
      useSnap(o.useSnap), zoomFactor(o.zoomFactor), dragRange(o.dragRange), hitRadius(o.hitRadius),
      circularHitTest(o.circularHitTest), resetToDefaultOnRelease(o.resetToDefaultOnRelease), useSteps(o.useSteps),
      numSteps(o.numSteps), easeDisplay(o.easeDisplay), shownValue(o.shownValue)
{
    // The pointer is cleared so that bind can register the copy itself as a listener, and
    // setViewSize gives the copy an off-screen picture of its own.
    attachedProperty = nullptr;
    setViewSize(size);
    bind(o.attachedProperty);
}

Pavo_AnimKnob::~Pavo_AnimKnob()
{
    // Unregistering keeps the properties from calling a knob that no longer exists.
    if (attachedProperty) attachedProperty->ForgetListener(this);
    if (enabledProperty) enabledProperty->ForgetListener(this);
    if (furtherProperty) furtherProperty->ForgetListener(this);
    if (picture) picture->forget();
}

void Pavo_AnimKnob::init(long frameCount, double oneFrame, CBitmap* filmstrip)
{
    frames = frameCount;
    frameHeight = oneFrame;
    // With a filmstrip the frame count comes from its height and the passed count is ignored: a
    // strip 2600 high with frames of 40 has 65.
    if (filmstrip && oneFrame > 0) frames = long(int16_t(filmstrip->getHeight() / oneFrame));
    hitRadius = int(size.getWidth() / 2);
    setWantsFocus(true);
    setViewSize(size);
}

void Pavo_AnimKnob::bind(Arvo::ParameterProperty* property)
{
    // A null property leaves the knob unbound with its present value. An earlier property is not
    // unregistered here; setAttachedProperty does that first.
    if (!property) return;
    attachedProperty = property;
    property->AddListener(this, true);
    tag = long(property->getNumericID());
    value = normalizedFromProperty(property);
    shownValue = float(value);
    setDirty(true);
}

float Pavo_AnimKnob::normalizedFromProperty(const Arvo::ParameterProperty* p) const
{
    if (useSteps && numSteps > 1)
    {
        // The distance from the minimum is rounded to a whole step and spread over the range: with
        // 30 steps and a minimum of 0, a property value of 14 gives 14 / 29, about 0.483.
        const float k = std::floor(p->getCurrentValue() - p->getMin() + 0.5f);
        return std::clamp(k / float(numSteps - 1), 0.0f, 1.0f);
    }
    return float(p->getCurrentValue_normalized());
}

void Pavo_AnimKnob::setUseSteps(bool on)
{
    // Only the flag changes here; value keeps its old position until the next bind or property
    // change converts it again.
    useSteps = on;
    setDirty(true);
}

void Pavo_AnimKnob::setValue(float v)
{
    value = v;
    // With easing on, the painted position is left behind and draw brings it closer paint by
    // paint. Neither the property nor the listener is told.
    if (!easeDisplay) shownValue = v;
    setDirty(true);
}

void Pavo_AnimKnob::setVisible(bool flag)
{
    // Showing or hiding the knob ends any easing, so it reappears at its real position.
    shownValue = float(value);
    CControl::setVisible(flag);
}

void Pavo_AnimKnob::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    if (picture) picture->forget();
    picture = new CBitmap();
    picture->setSize(int(rect.getWidth()), int(rect.getHeight()));
}

void Pavo_AnimKnob::setAttachedProperty(Arvo::ParameterProperty* property)
{
    if (attachedProperty) attachedProperty->ForgetListener(this);
    attachedProperty = nullptr;
    bind(property);
}

void Pavo_AnimKnob::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    // The attached property moves the knob, the further property merely causes a repaint, and any
    // other goes to the base class.
    if (property == attachedProperty) value = normalizedFromProperty(property);
    else if (property != furtherProperty) CControl::parameterChanged(property);
    setDirty(true);
}

bool Pavo_AnimKnob::isDirty() const
{
    // An unfinished ease counts as dirty, so the knob keeps asking for paints until it has caught
    // up.
    if (easeDisplay && std::fabs(float(value) - shownValue) > kEaseEpsilon) return true;
    return CControl::isDirty();
}

void Pavo_AnimKnob::draw(CDrawContext* context)
{
    if (easeDisplay && std::fabs(float(value) - shownValue) > kEaseEpsilon)
        shownValue += kFadeTime * (float(value) - shownValue) + 1e-19f;
    else
        shownValue = float(value);
    const float shown = std::clamp(shownValue, 0.0f, 1.0f);
    CBitmap* strip = getBackground();
    if (strip && picture && frames > 0 && frameHeight > 0)
    {
        // The position usually falls between two frames, which are mixed by weight. With 65 frames
        // and a position of 0.51, p is 32.64: frame 32 is drawn with alpha 92 and frame 33 with
        // 163.
        const float p = float(frames - 1) * shown;
        const long e = long(std::floor(p));
        const int f = int((p - float(e)) * 255.0f);
        CDrawContext* own = picture->getDrawContext();
        QuarnAGG* agg = picture->getRenderer();
        if (agg)
        {
            agg->blendMode(QuarnAGG::BlendSrcOver);
            agg->clearAll(0, 0, 0, 0);
        }
        const CRect local(0, 0, size.getWidth(), size.getHeight());
        strip->drawAlphaBlend(own, local, CPoint(backOffset.x, backOffset.y + double(e) * frameHeight),
                              static_cast<unsigned char>(255 - f));
        // At full scale there is no next frame, and a weight of 0 would add nothing. The second
        // frame is added rather than laid over the first, so the two weights sum to full opacity.
        if (e + 1 < frames && f != 0)
        {
            if (agg) agg->blendMode(QuarnAGG::BlendAdd);
            strip->drawAlphaBlend(own, local, CPoint(backOffset.x, backOffset.y + double(e + 1) * frameHeight),
                                  static_cast<unsigned char>(f));
        }
        picture->drawAlphaBlend(context, size, CPoint(), getEnabled() ? 255 : kDisabledAlpha);
    }
    if (!easeDisplay || std::fabs(float(value) - shownValue) <= kEaseEpsilon)
        CView::setDirty(false);
    else
        CView::setDirty(true); // still easing: the next paint takes the picture a step further
}

bool Pavo_AnimKnob::hitTest(const CPoint& where, long)
{
    const CRect& area = getMouseableArea();
    if (where.x < area.left || where.x > area.right || where.y < area.top || where.y > area.bottom) return false;
    if (!circularHitTest) return true;
    // The round test runs after the rectangle test, so with a radius of half the width the corners
    // of a square knob do not react.
    const double cx = std::trunc(size.left + size.getWidth() / 2), cy = std::trunc(size.top + size.getHeight() / 2);
    const double dx = where.x - cx, dy = where.y - cy;
    return std::sqrt(dx * dx + dy * dy) <= hitRadius;
}

long Pavo_AnimKnob::onMouseDown(const CPoint& where, long buttons)
{
    mouseDown = true;
    // A reset to the default is complete at once: mouseDown is cleared again so that the release
    // does not end an edit this method never began.
    if (checkDefaultValue(buttons))
    {
        shownValue = float(value);
        mouseDown = false;
        updateReadout();
        setDirty(true);
        return kMouseHandledNoTrack;
    }
    beginEdit();
    firstPoint = where;
    lastPoint = CPoint(-1, -1);
    dragging = false;
    startValue = float(value);
    // The start is moved outwards by the snap width because onMouseMoved takes that width off
    // again. With a snap point of 0.5 and a width of 0.05, a knob at 0.7 starts from 0.75 and
    // still reads 0.7 before the mouse moves.
    if (useSnap && std::fabs(startValue - snapPoint) > kSnapStartEpsilon)
        startValue += startValue < snapPoint ? -snapSize : snapSize;
    currentRange = dragRange > 0 ? dragRange : kDefaultDragRange;
    valuePerPixel = (vmax - vmin) / currentRange;
    pressButtons = buttons;
    if (buttons & (kMouseLeft | kMouseRight))
    {
        if (buttons & (kMouseRight | kModShift))
        {
            currentRange *= zoomFactor;
            valuePerPixel = (vmax - vmin) / currentRange;
        }
        lastPoint = where;
        dragging = true;
    }
    // For a left or right press the point equals lastPoint, so this call returns without changing
    // the value.
    return onMouseMoved(where, buttons);
}

long Pavo_AnimKnob::onMouseMoved(const CPoint& where, long buttons)
{
    // Without a drag, moving over the knob just refreshes the readout.
    if (!(buttons & (kMouseLeft | kMouseRight)) || !dragging)
    {
        if (!hitTest(where, buttons)) return kMouseNotHandled;
        updateReadout();
        return kMouseHandled;
    }
    if (where == lastPoint) return kMouseHandled;
    lastPoint = where;
    const float delta = getMouseMoveDelta(firstPoint, where);
    if (buttons != pressButtons)
    {
        float range = dragRange > 0 ? dragRange : kDefaultDragRange;
        if (buttons & (kMouseRight | kModShift)) range *= zoomFactor;
        const float perPixel = (vmax - vmin) / range;
        // When a button or modifier changes in mid-drag, the start is shifted so the value does
        // not jump. At 50 pixels, going from 0.005 to 0.001 per pixel adds 0.2 to the start, which
        // makes up exactly for the smaller travel.
        startValue += (valuePerPixel - perPixel) * delta;
        valuePerPixel = perPixel;
        currentRange = range;
        pressButtons = buttons;
    }
    float v = startValue + delta * valuePerPixel;
    if (useSnap)
    {
        // Inside the snap zone the value rests on the snap point; beyond it the zone's width is
        // taken off, so movement resumes from there without a leap. With 0.5 and 0.05, a raw 0.56
        // becomes 0.51.
        if (v >= snapPoint - snapSize && v <= snapPoint + snapSize) v = snapPoint;
        else if (v < snapPoint - snapSize) v += snapSize;
        else v -= snapSize;
    }
    value = std::clamp(v, 0.0f, 1.0f);
    bounceValue();
    if (float(value) != oldValue)
    {
        oldValue = float(value);
        // The property is written before the listener is called, so a listener that reads it finds
        // the new value.
        publishValue();
        performEdit();
        if (listener) listener->valueChanged(this);
    }
    updateReadout();
    setDirty(true);
    return kMouseHandled;
}

void Pavo_AnimKnob::publishValue()
{
    if (useSteps && numSteps > 1)
    {
        const int n = numSteps - 1;
        // The position is rounded to the nearest step: with 30 steps, 0.4 gives step 12, so the
        // knob moves to 12 / 29 and the property gets its minimum plus 12. The rounding does not
        // pile up over a drag, since each move is computed from startValue.
        const float k = std::floor(float(value) * float(n) + 0.5f);
        value = k / float(n);
        shownValue = float(value);
        if (attachedProperty) attachedProperty->setValue(this, attachedProperty->getMin() + k);
    }
    else
    {
        shownValue = float(value);
        if (attachedProperty) attachedProperty->setValue_Normalized(this, float(value));
    }
}

long Pavo_AnimKnob::onMouseUp(const CPoint& where, long)
{
    // A knob that springs back does so before endEdit, so the return belongs to the same edit as
    // the drag.
    if (resetToDefaultOnRelease && attachedProperty)
    {
        attachedProperty->setValueToDefault();
        performEdit();
    }
    if (mouseDown || dragging) endEdit();
    dragging = false;
    // A drag may end outside the knob, in which case the exit handling is run from here.
    if (where.x < size.left || where.x > size.right || where.y < size.top || where.y > size.bottom)
        onMouseExited(where, 0);
    mouseDown = false;
    return kMouseHandled;
}

bool Pavo_AnimKnob::onWheel(const CPoint& where, float distance, long buttons)
{
    if (!getMouseEnabled() || !hitTest(where, buttons) || !getEnabled()) return false;
    float step = distance * wheelInc;
    if (buttons & kModShift) step *= 0.1f;
    stepBy(step);
    updateReadout();
    // The wheel counts as handled even when the knob could not move any further, since the result
    // of stepBy is not consulted.
    return true;
}

bool Pavo_AnimKnob::stepBy(float step)
{
    const float before = float(value);
    value = before + step;
    bounceValue();
    shownValue = float(value);
    // A step that leaves the value where it was returns before beginEdit, so no empty edit is
    // reported. Otherwise each step is a complete edit of its own, from begin to end.
    if (float(value) == before) return false;
    beginEdit();
    if (attachedProperty) attachedProperty->setValue_Normalized(this, float(value));
    performEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    setDirty(true);
    return true;
}

// The arrow keys write the attached property as the wheel does, so a knob bound only to a property
// does not show a value the plug-in never got.
long Pavo_AnimKnob::onKeyDown(PavoKeyCode& key)
{
    // Keys are taken only while this knob has the frame's focus; otherwise they are left for
    // others.
    if (!pParentFrame || pParentFrame->getFocusView() != this) return kKeyNotHandled;
    float step;
    if (key.virt == kVirtLeft || key.virt == kVirtDown) step = -1.0f;
    else if (key.virt == kVirtUp || key.virt == kVirtRight) step = 1.0f;
    else return kKeyNotHandled;
    step *= wheelInc;
    if (key.modifier & kKeyModShift) step *= 0.1f;
    stepBy(step);
    return kKeyHandled;
}

bool Pavo_AnimKnob::isTypeOf(const char* name) const
{
    // The knob also answers to two other type names, so code that asks for either of those accepts
    // it.
    return sameName(name, "Pavo_AnimKnob") || sameName(name, "CAnimKnob") || sameName(name, "CKnob") ||
           CControl::isTypeOf(name);
}

} // namespace Pavo
