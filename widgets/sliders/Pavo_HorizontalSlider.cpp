/*
 * Draws a handle over a background and turns its horizontal position into a property value. value
 * is the target and shownValue the eased position that draw brings towards it; handleRect follows
 * from shownValue and must be recomputed whenever that changes, because the hit tests use it. A
 * press opens an edit gesture and passes on to the virtual onMouseMoved, which writes the property
 * until onMouseUp closes the gesture; the wheel opens and closes its own. CMySlider reuses this
 * path but converts between position and gain.
 */
#include "widgets/sliders/Pavo_HorizontalSlider.h"

#include "core/params/ParameterProperty.h"
#include "graphics/png/CBitmap.h"
#include "gui/frame/CFrame.h"

#include <algorithm>
#include <cmath>

namespace Pavo
{
namespace
{
// A share of the remaining distance per draw, not a time: a jump from 0 to 1 shows 0.5, 0.75,
// 0.875 and so on. After ten draws about 0.00098 is left, under kEaseEpsilon, and the next draw
// snaps to the target.
constexpr float kFadeTime = 0.5f;
constexpr float kEaseEpsilon = 0.001f;
constexpr unsigned char kDisabledAlpha = 60;
} // namespace

Pavo_HorizontalSlider* Pavo_HorizontalSlider::CInfo::createObject()
{
    created = new Pavo_HorizontalSlider(*this);
    return created;
}

Pavo_HorizontalSlider::Pavo_HorizontalSlider(const CInfo& info)
    : CControl(info.rect, nullptr, 0, info.background), handle(info.handle), handleStart(info.handleStart),
      travel(info.handleEnd - info.handleStart), handleOffset(info.handleOffset)
{
    if (handle) handle->remember();
    if (info.property)
    {
        // Set before AddListener, because parameterChanged compares against this pointer; a
        // callback arriving earlier would go to CControl instead of updating value.
        attachedProperty = info.property;
        info.property->AddListener(this, true);
        tag = long(info.property->getNumericID());
        shownValue = float(value);
    }
    if (info.mouseArea.right > 0 && info.mouseArea.bottom > 0) setMouseableArea(info.mouseArea);
    if (info.textBuffer) textBuffer = std::make_unique<char[]>(kTextBufferSize);
    if (info.enabledProperty)
    {
        setEnabledProperty(info.enabledProperty);
        info.enabledProperty->AddListener(this, true);
    }
    handleRect = handleFor(shownValue);
}

Pavo_HorizontalSlider::~Pavo_HorizontalSlider()
{
    if (attachedProperty) attachedProperty->ForgetListener(this);
    if (enabledProperty) enabledProperty->ForgetListener(this);
    if (handle) handle->forget();
}

CRect Pavo_HorizontalSlider::handleFor(float shown) const
{
    const double x = size.left + handleStart + double(float(travel) * shown);
    const double w = handle ? handle->getWidth() : 0, h = handle ? handle->getHeight() : 0;
    return CRect(x, size.top, x + w, size.top + h);
}

// Inverse of handleFor for the grabbed point. With size.left 100, handleStart 10, travel 200 and a
// grab 5 pixels into the handle, x 165 gives (165 - 5 - 100 - 10) / 200 = 0.25. Zero travel
// returns 0 rather than divide.
float Pavo_HorizontalSlider::valueAt(double x) const
{
    if (travel == 0) return 0;
    return std::clamp(float((x - grabOffset - size.left - handleStart) / travel), 0.0f, 1.0f);
}

void Pavo_HorizontalSlider::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    if (property == attachedProperty) value = property->getCurrentValue_normalized();
    else CControl::parameterChanged(property);
    setDirty(true);
}

void Pavo_HorizontalSlider::beginEdit()
{
    if (pParentFrame && attachedProperty) pParentFrame->beginEdit(attachedProperty);
}

void Pavo_HorizontalSlider::endEdit()
{
    if (pParentFrame && attachedProperty) pParentFrame->endEdit(attachedProperty);
}

long Pavo_HorizontalSlider::onMouseDown(const CPoint& where, long buttons)
{
    const bool inside = where.x >= size.left && where.x <= size.right && where.y >= size.top && where.y <= size.bottom;
    // The press must be exactly the left button, with no modifier bit, while the move handler
    // tests just the left bit, so a modifier added during a drag does not stop it.
    if (buttons != kMouseLeft || !inside) return kMouseNotHandled;
    const bool onHandle = where.x >= handleRect.left && where.x <= handleRect.right && where.y >= handleRect.top &&
                          where.y <= handleRect.bottom;
    beginEdit();
    if (!onHandle)
    {
        if (attachedProperty && travel != 0)
            attachedProperty->setValue_Normalized(this, float((where.x - size.left - handleStart) / travel));
        // Half the handle's width puts its centre under the mouse; a press on the handle keeps its
        // own offset instead, so the handle does not jump.
        grabOffset = float(handleRect.getWidth() / 2);
    }
    else
    {
        grabOffset = float(where.x - handleRect.left);
    }
    // Set before the call below, which would otherwise treat the press as a hover.
    dragging = true;
    return onMouseMoved(where, buttons);
}

long Pavo_HorizontalSlider::onMouseMoved(const CPoint& where, long buttons)
{
    if (!dragging || !(buttons & kMouseLeft))
    {
        const bool onHandle = where.x >= handleRect.left && where.x <= handleRect.right &&
                              where.y >= handleRect.top && where.y <= handleRect.bottom;
        if (!onHandle) return kMouseNotHandled;
        updateReadout();
        return kMouseHandled;
    }
    value = valueAt(where.x);
    shownValue = float(value);
    handleRect = handleFor(shownValue);
    if (attachedProperty) attachedProperty->setValue_Normalized(this, float(value));
    performEdit();
    updateReadout();
    setDirty(true);
    return kMouseHandled;
}

long Pavo_HorizontalSlider::onMouseUp(const CPoint&, long)
{
    // Only a press that started a drag opened a gesture, so a stray release must not close one.
    if (dragging) endEdit();
    dragging = false;
    return kMouseNotHandled;
}

bool Pavo_HorizontalSlider::onWheel(const CPoint& where, float distance, long buttons)
{
    if (!getMouseEnabled() || !hitTest(where, buttons)) return false;
    float step = distance * wheelInc;
    if (buttons & kModShift) step *= 0.1f;
    // The wheel moves the slider the opposite way to the knobs.
    value = float(value) - step;
    bounceValue();
    shownValue = float(value);
    handleRect = handleFor(shownValue);
    beginEdit();
    if (attachedProperty) attachedProperty->setValue_Normalized(this, float(value));
    performEdit();
    endEdit();
    updateReadout();
    setDirty(true);
    return true;
}

void Pavo_HorizontalSlider::draw(CDrawContext* context)
{
    if (CBitmap* background = getBackground()) background->drawTransparent(context, size, CPoint(0, 0));
    bool settled = true;
    if (handle)
    {
        if (std::fabs(float(value) - shownValue) > kEaseEpsilon)
        {
            shownValue += kFadeTime * (float(value) - shownValue) + 1e-19f;
            settled = false;
        }
        else
        {
            shownValue = float(value);
        }
        handleRect = handleFor(shownValue);
        handle->drawAlphaBlend(context, handleRect, handleOffset, getEnabled() ? 255 : kDisabledAlpha);
    }
    // Staying dirty asks for another draw, which keeps the glide going until the handle arrives.
    if (settled) CView::setDirty(false);
    else CView::setDirty(true);
}

bool Pavo_HorizontalSlider::isTypeOf(const char* name) const
{
    return sameName(name, "Pavo_HorizontalSlider") || CControl::isTypeOf(name);
}

CMySlider::CMySlider(const CInfo& info) : Pavo_HorizontalSlider(info)
{
    // The base showed the property's linear position while it was built; show the dB position.
    if (!attachedProperty) return;
    // During the base constructor a virtual call reaches the base's own version, so this class's
    // conversion has to run here. Copying the result to shownValue lets the first draw start in
    // place instead of gliding there.
    parameterChanged(attachedProperty);
    shownValue = float(value);
    handleRect = handleFor(shownValue);
}

// The factor 0.05 is the 1/20 of the decibel formula: c = 1 gives 1, c = 0.5 gives -24 dB or about
// 0.063, and c = 0 gives -48 dB or about 0.004.
float CMySlider::gainAt(float c)
{
    return std::pow(10.0f, (1.0f - c) * kRangeDb * 0.05f);
}

// Inverse of gainAt; 8.6859 is 20 / ln 10. The floor keeps the logarithm away from 0: a gain of 0
// comes out at -600 dB, is raised to -48 dB and gives position 0.
float CMySlider::positionOf(float gain)
{
    const float plain = std::max(gain, 1e-30f);
    const float d = float(8.685889638065037 * std::log(double(plain)));
    return 1.0f - std::max(kRangeDb, d) / kRangeDb;
}

void CMySlider::moveTo(float c)
{
    shownValue = c;
    handleRect = handleFor(shownValue);
    if (attachedProperty) attachedProperty->setValue(gainAt(c));
    // The host hears the new value too, not only the effect.
    performEdit();
    updateReadout();
    setDirty(true);
}

long CMySlider::onMouseMoved(const CPoint& where, long buttons)
{
    if (!dragging || !(buttons & kMouseLeft)) return kMouseNotHandled;
    moveTo(valueAt(where.x));
    return kMouseHandled;
}

bool CMySlider::onWheel(const CPoint& where, float distance, long buttons)
{
    if (!getMouseEnabled() || !hitTest(where, buttons)) return false;
    float step = distance * wheelInc;
    if (buttons & kModShift) step *= 0.1f;
    // In handle positions, as a drag moves it, and the opposite way to the knobs like every slider.
    const float c = std::clamp(float(value) - step, 0.0f, 1.0f);
    beginEdit();
    moveTo(c);
    endEdit();
    return true;
}

void CMySlider::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property || property != attachedProperty) return;
    value = positionOf(property->getCurrentValue());
    setDirty(true);
}

} // namespace Pavo
