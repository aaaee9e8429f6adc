/*
 * Text is rendered when the parameter changes and merely painted in draw, with the buffer text as
 * the link between the two. The unit is either part of that buffer or, in two-line mode, fetched
 * from the property while drawing. Changing a render flag therefore does not alter a value already
 * in the buffer; it takes effect with the next parameterChanged.
 */
#include "widgets/display/Pavo_ParamDisplay.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"

#include <cmath>
#include <cstring>

namespace Pavo
{

Pavo_ParamDisplay::Pavo_ParamDisplay(const CRect& rect, CBitmap* bitmap, long bits)
    : CParamDisplay(rect, bitmap, bits)
{
}

Pavo_ParamDisplay::Pavo_ParamDisplay(const Pavo_ParamDisplay& other)
    : CParamDisplay(other), renderDigits(other.renderDigits), unitsInSecondLine(other.unitsInSecondLine),
      renderUnits(other.renderUnits)
{
    std::memcpy(text, other.text, sizeof(text));
    fontSize = other.fontSize;
}

Pavo_ParamDisplay::~Pavo_ParamDisplay()
{
    if (attachedProperty) attachedProperty->ForgetListener(this);
    // Cleared so that the base destructor, which runs next, finds no property to unregister from a
    // second time.
    attachedProperty = nullptr;
}

bool Pavo_ParamDisplay::isTypeOf(const char* name) const
{
    return sameName(name, "Pavo_ParamDisplay") || CParamDisplay::isTypeOf(name);
}

void Pavo_ParamDisplay::setAttachedProperty(Arvo::ParameterProperty* property)
{
    // The old property is let go first, so the box never listens to two at once; passing null just
    // detaches it.
    if (attachedProperty) attachedProperty->ForgetListener(this);
    attachedProperty = property;
    if (attachedProperty) attachedProperty->AddListener(this, true);
}

void Pavo_ParamDisplay::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property || property != attachedProperty)
    {
        CParamDisplay::parameterChanged(property);
        return;
    }
    if (property->getUnitType() == Arvo::kUnitText)
    {
        // A failed copy leaves an empty string rather than the previous text.
        if (!copyTextProperty(property, text, sizeof(text))) text[0] = 0;
    }
    else
    {
        static_assert(sizeof(text) >= Arvo::kParameterTextSize, "value texts fit the box's buffer");
        Arvo::renderPropertyText(property, text, true, renderUnits && !unitsInSecondLine, renderDigits);
    }
    setDirty(true);
}

void Pavo_ParamDisplay::draw(CDrawContext* context)
{
    // Cleared before the text is read, so a change arriving during the drawing marks the box dirty
    // again and is not lost.
    setDirty(false);
    if (!context) return;
    if (!transparent)
    {
        // Edges are snapped to pixel centres: 10.3 and 10.9 both become 10.5.
        const CRect box(std::floor(size.left) + 0.5, std::floor(size.top) + 0.5, std::floor(size.right) + 0.5,
                        std::floor(size.bottom) + 0.5);
        context->setFillColor(backColor);
        context->drawRect(box, kDrawFilled);
    }
    context->setFont(font, fontSize, txtFace);
    context->setFontColor(fontColor);
    if (!unitsInSecondLine)
    {
        context->drawString(text, size, true, horiAlign);
        return;
    }
    // Each line moves half a font size from the centre: at size 12 the value goes up 6 and the
    // unit down 6, which puts them 12 apart.
    const int32_t half = fontSize / 2;
    CRect upper = size;
    upper.offset(0, -half);
    context->drawString(text, upper, true, horiAlign);
    CRect lower = size;
    lower.offset(0, half);
    context->drawString(attachedProperty ? attachedProperty->getUnitName() : "", lower, true, horiAlign);
}

} // namespace Pavo
