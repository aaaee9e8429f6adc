/*
 * Holds a control's value and carries its edits outward: beginEdit and endEdit tell the listener,
 * and the gesture calls reach the parent frame with the property being edited. In the other
 * direction parameterChanged turns a property's value into the visible or enabled state. A
 * difference between value and oldValue marks the control dirty, and the mouse handlers keep the
 * frame's readout line in step with the pointer.
 */
#include "gui/control/CControl.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "core/params/ParameterUnitType.h"
#include "core/text/Format.h"
#include "gui/frame/CFrame.h"

#include <cstring>

namespace Pavo
{

namespace
{
// Compared for equality, so the whole button state must match: the middle button with an extra
// modifier bit is no reset.
constexpr long kResetMiddle = kMouseMiddle;
constexpr long kResetCommandLeft = kMouseLeft | kModCommand;
} // namespace

CControl::CControl(const CRect& rect, CControlListener* l, long t, CBitmap* bitmap)
    : CView(rect), listener(l), tag(t)
{
    transparent = false;
    mouseEnabled = true;
    setBackground(bitmap);
    setDirty(true);
    oldValue = -1.0f;
}

// Property bindings, back offset and readout text are not carried over, so the copy starts
// unbound.
CControl::CControl(const CControl& other)
    : CView(other), Arvo::ParameterChangeListener(), listener(other.listener), tag(other.tag),
      oldValue(other.oldValue), defaultValue(other.defaultValue), value(other.value), vmin(other.vmin),
      vmax(other.vmax), wheelInc(other.wheelInc)
{
}

CControl::~CControl()
{
    // The properties would otherwise keep a pointer to a destroyed listener. attachedProperty gets
    // no such call because setAttachedProperty does not register the control.
    if (visibleProperty) visibleProperty->ForgetListener(this);
    if (enabledProperty) enabledProperty->ForgetListener(this);
    visibleProperty = enabledProperty = nullptr;
}

bool CControl::isTypeOf(const char* name) const
{
    return sameName(name, "CControl") || CView::isTypeOf(name);
}

bool CControl::isDirty() const
{
    return value != static_cast<double>(oldValue) || CView::isDirty();
}

void CControl::setDirty(bool flag)
{
    CView::setDirty(flag);
    // Marks by making oldValue differ from value. The marker is -1 unless value is itself -1:
    // value 0.5 gives oldValue -1, value -1 gives 0.
    if (flag)
        oldValue = value == -1.0 ? 0.0f : -1.0f;
    else
        oldValue = static_cast<float>(value);
}

float CControl::getDefaultValue() const
{
    if (attachedProperty) return static_cast<float>(attachedProperty->getDefaultValue_normalized());
    return defaultValue;
}

void CControl::bounceValue()
{
    if (value > vmax)
        value = vmax;
    else if (value < vmin)
        value = vmin;
}

void CControl::copyBackOffset()
{
    backOffset = CPoint(size.left, size.top);
}

bool CControl::checkDefaultValue(long buttons)
{
    if (buttons != kResetMiddle && buttons != kResetCommandLeft) return false;
    beginEdit();
    value = getDefaultValue();
    // The property must hold the default before performEdit, which passes on the property and not
    // the number.
    if (attachedProperty) attachedProperty->setValue_Normalized(static_cast<float>(value));
    performEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    return true;
}

// Gestures ---------------------------------------------------------------------------------------------

void CControl::beginEdit()
{
    // The listener is told even without a frame or property. endEdit notifies in reverse order, so
    // the listener's begin and end enclose the frame's.
    if (listener) listener->controlBeginEdit(this);
    if (pParentFrame)
    {
        pParentFrame->setFocusView(this);
        if (attachedProperty) pParentFrame->beginEdit(attachedProperty);
    }
}

void CControl::performEdit()
{
    performEdit(attachedProperty);
}

void CControl::endEdit()
{
    if (pParentFrame && attachedProperty) pParentFrame->endEdit(attachedProperty);
    if (listener) listener->controlEndEdit(this);
}

void CControl::beginEdit(Arvo::ParameterProperty* property)
{
    if (!pParentFrame || !property) return;
    pParentFrame->setFocusView(this);
    pParentFrame->beginEdit(property);
}

void CControl::endEdit(Arvo::ParameterProperty* property)
{
    if (pParentFrame && property) pParentFrame->endEdit(property);
}

void CControl::performEdit(Arvo::ParameterProperty* property)
{
    if (pParentFrame && property) pParentFrame->performEdit(property);
}

// Properties -------------------------------------------------------------------------------------------

void CControl::setAttachedProperty(Arvo::ParameterProperty* property)
{
    attachedProperty = property;
    if (property) parameterChanged(property);
}

void CControl::setVisibleProperty(Arvo::ParameterProperty* property)
{
    // Ends the old property's notifications before the pointer to it is lost. Passing null just
    // unbinds and leaves the current visibility as it is.
    if (visibleProperty) visibleProperty->ForgetListener(this);
    visibleProperty = property;
    if (visibleProperty) visibleProperty->AddListener(this, true);
}

void CControl::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    // Two separate tests, because one property may drive both states.
    if (property == visibleProperty) setVisible(property->getCurrentValue_asBOOL());
    if (property == enabledProperty) setEnabled(property->getCurrentValue_asBOOL());
}

bool CControl::copyTextProperty(const Arvo::ParameterProperty* property, char* out, size_t capacity)
{
    const char* text = property ? static_cast<const char*>(property->getDataPointer()) : nullptr;
    if (!text || capacity == 0) return false;
    // The owner's buffer may lack its terminating zero; never read past what it declared.
    size_t length = property->getDataCapacity() ? strnlen(text, property->getDataCapacity()) : std::strlen(text);
    // Keeps room for the zero: a 9-byte text with capacity 8 is cut to 7 bytes. Capacity 0 is
    // refused above, as the subtraction would wrap.
    if (length >= capacity) length = capacity - 1;
    std::memcpy(out, text, length);
    out[length] = 0;
    return true;
}

// Readout line -----------------------------------------------------------------------------------------

void CControl::updateReadout()
{
    if (!enabled) return;
    // Cleared first because copyTextProperty leaves the buffer alone when it fails; the previous
    // text would otherwise be shown again.
    readoutText[0] = 0;
    if (attachedProperty)
    {
        if (attachedProperty->getUnitType() == Arvo::kUnitText)
        {
            copyTextProperty(attachedProperty, readoutText, sizeof(readoutText));
        }
        else
        {
            char rendered[Arvo::kParameterTextSize] = {};
            Arvo::renderPropertyText(attachedProperty, rendered, false, true, true);
            Core::copyText(readoutText, sizeof(readoutText), rendered);
        }
    }
    if (pParentFrame) pParentFrame->setDataReadOutText(readoutText);
}

long CControl::onMouseEntered(const CPoint&, long buttons)
{
    if (buttons == 0) updateReadout();
    return kMouseHandled;
}

long CControl::onMouseMoved(const CPoint& where, long buttons)
{
    if (!hitTest(where, buttons)) return 0;
    updateReadout();
    return kMouseHandled;
}

long CControl::onMouseExited(const CPoint&, long buttons)
{
    // While a button is held, as in a drag that leaves the control, the readout stays up.
    if (buttons == 0 && pParentFrame) pParentFrame->setDataReadOutText("");
    return kMouseHandled;
}

} // namespace Pavo
