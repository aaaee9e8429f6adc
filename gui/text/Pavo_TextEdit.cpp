/*
 * Shows a property's value as text and lets the user change it by dragging or typing. Changes of
 * the property arrive in parameterChanged, which refreshes the normalized value and the text that
 * draw prints. A drag runs from onMouseDown through moveStep to onMouseUp, between beginEdit and
 * endEdit, and sends each new value to the property. Typing starts in takeFocus, which opens the
 * platform field, and ends in looseFocus, which applies the text only if textEditLooseFocus has
 * set editCommitted before.
 */
#include "gui/text/Pavo_TextEdit.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "graphics/fonts/CFontDesc.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "gui/text/TypedText.h"

#include <cmath>
#include <cstring>

namespace Pavo
{

namespace
{
constexpr long kBoldTxtFace = 1;
// An integer parameter's step lands on its whole number despite rounding.
constexpr double kIntegerRounding = 0.02;
const CRect kNoMouseArea(-1, -1, -1, -1);
} // namespace

CView* Pavo_TextEdit::CInfo::createObject()
{
    object = new Pavo_TextEdit(*this);
    return object;
}

Pavo_TextEdit::Pavo_TextEdit(const CInfo& info)
    : CTextEdit(info.rect, nullptr, 0, nullptr, nullptr, 0), editFontSize(info.editFontSize),
      valueProperty(info.valueProperty), draggable(info.draggable), renderUnits(info.renderUnits),
      unitsInSecondLine(info.unitsInSecondLine), renderDigits(info.renderDigits)
{
    setWantsFocus(true);
    setTransparency(true);
    fontColor = info.fontColor;
    backColor = info.backColor;
    if (info.font) font = info.font;
    fontSize = info.fontSize;
    horiAlign = info.horiAlign;
    // takeTextOfProperty cuts to this length, so it is set before the property is attached.
    setMaxTextLen(info.maxChars);
    attachedProperty = valueProperty;
    if (valueProperty) valueProperty->AddListener(this, true);
    setVisibleProperty(info.visibleProperty);
    // During construction this runs the version of this class, even when a derived class overrides
    // setEditable.
    setEditable(info.typingAllowed);
}

Pavo_TextEdit::Pavo_TextEdit(const CRect& rect, long t, const char* initial, CBitmap* background, long bits,
                             Arvo::ParameterProperty* property)
    : CTextEdit(rect, nullptr, t, initial, background, bits), valueProperty(property)
{
    setWantsFocus(true);
    attachedProperty = property;
    if (property) property->AddListener(this, true);
}

// platformEdit and editCommitted are left out on purpose of ownership: an open field belongs to
// the box that made it, and a shared pointer would be deleted twice. The copy therefore starts
// with no field, and registers itself with the property.
Pavo_TextEdit::Pavo_TextEdit(const Pavo_TextEdit& other)
    : CTextEdit(other), editFontSize(other.editFontSize), valueProperty(other.valueProperty),
      draggable(other.draggable), renderUnits(other.renderUnits), unitsInSecondLine(other.unitsInSecondLine),
      renderDigits(other.renderDigits), showName(other.showName), startPoint(other.startPoint),
      lastPoint(other.lastPoint), startValue(other.startValue), pixelsForRange(other.pixelsForRange),
      valuePerPixel(other.valuePerPixel), fineFactor(other.fineFactor), dragButtons(other.dragButtons),
      dragging(other.dragging)
{
    maxTextLen = 255;
    if (valueProperty) valueProperty->AddListener(this, false);
}

Pavo_TextEdit::~Pavo_TextEdit()
{
    // The field was given this box as its callback, so it has to go while the box is still whole.
    dropField();
    if (valueProperty) valueProperty->ForgetListener(this);
    valueProperty = nullptr;
}

void Pavo_TextEdit::takeTextOfProperty()
{
    if (!valueProperty || valueProperty->getUnitType() != Arvo::kUnitText) return;
    char copy[kTextSize] = {};
    copyTextProperty(valueProperty, copy, sizeof(copy));
    copyTextUtf8(text, static_cast<size_t>(maxTextLen) + 1, copy);
}

void Pavo_TextEdit::dropField()
{
    IPlatformTextEdit* field = platformEdit;
    // Cleared before the delete, so that if the field reports a lost focus while it dies,
    // looseFocus finds nothing to close.
    platformEdit = nullptr;
    editCommitted = false;
    delete field;
}

bool Pavo_TextEdit::isTypeOf(const char* name) const
{
    return sameName(name, "Pavo_TextEdit") || CTextEdit::isTypeOf(name);
}

void Pavo_TextEdit::setEditable(bool flag)
{
    setMouseEnabled(flag);
    setMouseableArea(flag ? size : kNoMouseArea);
}

void Pavo_TextEdit::setRenderDigits(bool flag)
{
    renderDigits = flag;
    if (valueProperty) parameterChanged(valueProperty);
}

void Pavo_TextEdit::setAttachedProperty(Arvo::ParameterProperty* property)
{
    // The old property must forget the box before the pointer changes, as the destructor only
    // unregisters from the current one. With a null property the box keeps its last text.
    if (valueProperty) valueProperty->ForgetListener(this);
    valueProperty = property;
    attachedProperty = property;
    if (property)
    {
        parameterChanged(property);
        property->AddListener(this, false);
    }
}

void Pavo_TextEdit::parameterChanged(Arvo::ParameterProperty* property)
{
    // Only the box's own value is rendered here; a null or other property is left to the base
    // class.
    if (!property || property != valueProperty)
    {
        CControl::parameterChanged(property);
        return;
    }
    value = property->getCurrentValue_normalized();
    if (property->getUnitType() == Arvo::kUnitText)
    {
        takeTextOfProperty();
    }
    else
    {
        char rendered[Arvo::kParameterTextSize] = {};
        // Units are left out when they have a line of their own, because draw then prints the unit
        // name itself.
        Arvo::renderPropertyText(property, rendered, !showName, renderUnits && !unitsInSecondLine, renderDigits);
        setText(rendered);
    }
    setDirty(true);
}

void Pavo_TextEdit::draw(CDrawContext* context)
{
    context->setFont(font, fontSize, txtFace == kBoldTxtFace ? kBoldTxtFace : 0);
    context->setFontColor(fontColor);
    if (!unitsInSecondLine)
    {
        context->drawString(text, size, true, horiAlign);
    }
    else
    {
        // Both lines use the full box, moved apart by half the font size: at size 12 the value
        // goes up 6 and the unit name down 6, so they stand 12 apart.
        const double h = fontSize / 2;
        CRect up = size, down = size;
        up.offset(0, -h);
        down.offset(0, h);
        context->drawString(text, up, true, horiAlign);
        context->drawString(valueProperty ? valueProperty->getUnitName() : "", down, true, horiAlign);
    }
    setDirty(false);
}

// Mouse ---------------------------------------------------------------------------------------------------

long Pavo_TextEdit::onMouseDown(const CPoint& where, long buttons)
{
    if ((buttons & kMouseLeft) && (buttons & kMouseDoubleClick))
    {
        takeTextOfProperty();
        if (CFrame* frame = getFrame()) frame->setFocusView(this);
        // If setFocusView has already led to takeFocus, this second call stops at the check for an
        // open field.
        takeFocus();
        return kMouseHandledNoTrack;
    }
    if (!draggable) return kMouseNotHandled;
    dragging = true;
    beginEdit();
    // An exact comparison: a further button or modifier makes it an ordinary press. The reset
    // closes the edit itself, as it returns without asking for tracking.
    if (buttons == kMouseMiddle || buttons == (kMouseLeft | kModCommand))
    {
        value = getDefaultValue();
        if (valueProperty)
        {
            value = valueProperty->getDefaultValue_normalized();
            valueProperty->setValue_Normalized(static_cast<float>(value));
            performEdit(valueProperty);
        }
        dragging = false;
        endEdit();
        setDirty(true);
        return kMouseHandledNoTrack;
    }
    startPoint = where;
    lastPoint = CPoint(-1, -1);
    pixelsForRange = kDragPixels;
    fineFactor = kFineFactor;
    if (valueProperty) value = valueProperty->getCurrentValue_normalized();
    startValue = getValue();
    // For a range of 0 to 1 this is 0.005 per pixel, and 0.0005 in fine mode below, so 40 pixels
    // change the value by 0.2 or 0.02.
    valuePerPixel = (getMax() - getMin()) / pixelsForRange;
    dragButtons = buttons;
    if (buttons & (kMouseLeft | kMouseRight))
    {
        if ((buttons & kModShift) || (buttons & kMouseRight))
        {
            pixelsForRange = kDragPixels * fineFactor;
            valuePerPixel = (getMax() - getMin()) / pixelsForRange;
        }
        // With lastPoint at the press, the moveStep call below returns at its test for an
        // unchanged y, so a press alone does not alter the value.
        lastPoint = where;
    }
    return moveStep(where, buttons);
}

long Pavo_TextEdit::onMouseMoved(const CPoint& where, long buttons)
{
    return moveStep(where, buttons);
}

long Pavo_TextEdit::moveStep(const CPoint& where, long buttons)
{
    CFrame* frame = getFrame();
    // Without an active drag the pointer merely passes over the box: the readout and cursor are
    // updated and the value stays.
    if (!((buttons & (kMouseLeft | kMouseRight)) && dragging && draggable))
    {
        updateReadout();
        if (draggable && frame) frame->setCursor(kCursorVSize);
        return kMouseNotHandled;
    }
    if (frame) frame->setCursor(kCursorVSize);
    if (where.y == lastPoint.y) return kMouseHandled;
    lastPoint = where;
    // Measured from the press, not from the last move, and positive upwards because y grows
    // downwards.
    const double dy = startPoint.y - where.y;
    if (buttons != dragButtons)
    {
        float pixels = kDragPixels;
        if ((buttons & kModShift) || (buttons & kMouseRight)) pixels *= fineFactor;
        const float newPerPixel = (getMax() - getMin()) / pixels;
        // Moves the start value so that a change between coarse and fine does not make the value
        // jump. Started at 0.3 and dragged up 40 pixels, the value is 0.5; on pressing Shift the
        // start becomes 0.3 + 0.0045 * 40 = 0.48, and 0.48 + 0.0005 * 40 is again 0.5.
        startValue += static_cast<float>((valuePerPixel - newPerPixel) * dy);
        valuePerPixel = newPerPixel;
        pixelsForRange = pixels;
        dragButtons = buttons;
    }
    const float old = getValue();
    float v = static_cast<float>(startValue + valuePerPixel * dy);
    // Only the result is limited, not the distance: from 0.9, 40 coarse pixels up reach 1.1 and
    // give 1, and the pointer must come back 20 pixels before the value falls.
    v = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
    value = v;
    bounceValue();
    if (v != old && valueProperty)
    {
        if (valueProperty->getUnitType() == Arvo::kUnitInteger)
        {
            const int n = static_cast<int>(std::fabs(valueProperty->getMax()) + std::fabs(valueProperty->getMin()));
            const double x = static_cast<double>(n) * v;
            // The fraction is cut after adding the small rounding margin. With limits -12 and 12,
            // n is 24: v = 0.75 gives 18 and sets the property to 6, while v = 0.74 gives 17.76,
            // cut to 17, and sets 5. As v comes from startValue and not from this snapped value,
            // moves smaller than a step still add up.
            const int s = static_cast<int>(x >= 0 ? x + kIntegerRounding : x - kIntegerRounding);
            if (n > 0) value = static_cast<double>(s) / n;
            valueProperty->setValue(valueProperty->getMin() + static_cast<float>(s));
        }
        else
        {
            valueProperty->setValue_Normalized(v);
        }
        performEdit(valueProperty);
    }
    setDirty(true);
    updateReadout();
    doIdleStuff();
    return kMouseHandled;
}

long Pavo_TextEdit::onMouseUp(const CPoint&, long)
{
    endEdit();
    if (draggable)
        if (CFrame* frame = getFrame()) frame->setCursor(kCursorDefault);
    dragging = false;
    return kMouseHandled;
}

long Pavo_TextEdit::onMouseExited(const CPoint& where, long buttons)
{
    if (draggable)
        if (CFrame* frame = getFrame()) frame->setCursor(kCursorDefault);
    return CTextEdit::onMouseExited(where, buttons);
}

long Pavo_TextEdit::onKeyDown(PavoKeyCode& key)
{
    // The field may close (and be deleted) inside its own handler: nothing follows the call.
    return platformEdit ? platformEdit->onKeyDown(key) : kKeyNotHandled;
}

long Pavo_TextEdit::onKeyUp(PavoKeyCode& key)
{
    return platformEdit ? platformEdit->onKeyUp(key) : kKeyNotHandled;
}

// The platform field -----------------------------------------------------------------------------------------

void Pavo_TextEdit::takeFocus()
{
    takeTextOfProperty();
    CFrame* frame = getFrame();
    // One field at a time: a second one would overwrite the pointer to the first, which could then
    // no longer be deleted.
    if (platformEdit || !frame) return;
    // A close that does not pass through textEditLooseFocus must count as a cancel.
    editCommitted = false;
    platformEdit = frame->createOSTextEdit(this, this);
}

void Pavo_TextEdit::looseFocus()
{
    if (!platformEdit) return;
    IPlatformTextEdit* field = platformEdit;
    // Detached first, so a call that comes back here while the listener, the frame or the field's
    // deletion runs returns at once. From here the local pointer owns the field.
    platformEdit = nullptr;
    char typed[kTextSize] = {};
    // Copied because the field's string lasts only until its next call, and the field itself is
    // deleted below.
    copyTextUtf8(typed, sizeof(typed), field->getText());
    // Unchanged text causes no edit and no notification, even on Return.
    if (std::strcmp(typed, text) != 0)
    {
        if (valueProperty) beginEdit(valueProperty);
        if (editCommitted)
        {
            // The property receives the typed string itself. The box's own text is not written
            // here but in parameterChanged, in the property's rendering.
            if (valueProperty)
                valueProperty->setValue(static_cast<const char*>(typed));
            else
                setText(typed);
            if (listener) listener->valueChanged(this);
        }
        if (CFrame* frame = getFrame()) frame->setDirty(true);
        if (valueProperty) endEdit(valueProperty);
    }
    editCommitted = false;
    delete field;
}

void Pavo_TextEdit::textEditLooseFocus(bool commit)
{
    // Closing can run listeners that release the box; this reference keeps it alive until the
    // forget at the end, after which no member may be touched.
    remember();
    // Must come before the focus changes, since looseFocus reads the flag.
    editCommitted = commit;
    CFrame* frame = getFrame();
    // While the box holds the frame's focus the close goes through the frame, so that focus does
    // not stay on a box without a field.
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    else
        looseFocus();
    forget();
}

bool Pavo_TextEdit::textEditOnKeyDown(PavoKeyCode& key)
{
    CFrame* frame = getFrame();
    return frame && frame->onKeyDown(key) == kKeyHandled;
}

CColor Pavo_TextEdit::textEditGetFontColor() const
{
    return convertCColorNoAlpha(fontColor);
}

CRect Pavo_TextEdit::textEditGetSize() const
{
    CFrame* frame = getFrame();
    // Without a frame there is nothing to convert to, and the box's own coordinates are returned.
    return frame ? frame->localRectToFrameRect(this, size) : size;
}

CRect Pavo_TextEdit::textEditGetVisibleSize() const
{
    CFrame* frame = getFrame();
    const CRect visible = getVisibleSize();
    return frame ? frame->localRectToFrameRect(this, visible) : visible;
}

void Pavo_TextEdit::convertPluginToWorld(CRect& rect)
{
    CFrame* frame = getFrame();
    if (frame && frame->getEditor()) frame->getEditor()->convertPluginToWorld(rect);
}

} // namespace Pavo
