/*
 * Turns the control's value into text and paints it in a box. draw picks a converter, fills a
 * local buffer and passes it to drawTextBody; subclasses with a text of their own enter through
 * drawText instead. drawTextBody paints from back to front: bitmap or fill, frame or 3D edges,
 * shadow, then the text. The colour, style, alignment and face setters ask for a redraw only when
 * something really changes.
 */
#include "gui/text/CParamDisplay.h"

#include "core/text/Format.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"

namespace Pavo
{

CParamDisplay::CParamDisplay(const CRect& rect, CBitmap* bitmap, long bits)
    : CControl(rect, nullptr, 0, bitmap), style(bits), font(kNormalFont), fontColor(kWhiteCColor),
      backColor(kBlackCColor), frameColor(kBlackCColor), shadowColor(kRedCColor)
{
    backOffset = CPoint(0, 0);
    // With this style drawTextBody returns before painting, so there is nothing to redraw at the
    // start.
    if (style & kNoDrawStyle) CControl::setDirty(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other), stringConvert(other.stringConvert), stringConvertWithData(other.stringConvertWithData),
      string2FloatConvert(other.string2FloatConvert), userData(other.userData), horiAlign(other.horiAlign),
      style(other.style), font(other.font), txtFace(other.txtFace), fontColor(other.fontColor),
      backColor(other.backColor), frameColor(other.frameColor), shadowColor(other.shadowColor),
      textTransparency(other.textTransparency), antialias(other.antialias), fontSize(kDefaultFontSize)
{
}

bool CParamDisplay::isTypeOf(const char* name) const
{
    return sameName(name, "CParamDisplay") || CControl::isTypeOf(name);
}

void CParamDisplay::setFont(CFontDesc* f, int32_t s)
{
    // The pointer is kept as given, with no reference taken here, so the font must outlive its use
    // by this control. A redraw is asked for even when nothing differs.
    font = f;
    fontSize = s;
    setDirty(true);
}

// Shared by the colour setters; field is a reference to the member to change, so the comparison
// and the assignment work on the control itself.
void CParamDisplay::changeColor(CColor& field, CColor color)
{
    if (field == color) return;
    field = color;
    setDirty(true);
}

void CParamDisplay::setFontColor(CColor color)
{
    changeColor(fontColor, color);
}
void CParamDisplay::setBackColor(CColor color)
{
    changeColor(backColor, color);
}
void CParamDisplay::setFrameColor(CColor color)
{
    changeColor(frameColor, color);
}
void CParamDisplay::setShadowColor(CColor color)
{
    changeColor(shadowColor, color);
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    if (horiAlign == align) return;
    horiAlign = align;
    setDirty(true);
}

void CParamDisplay::setStringConvert(StringConvertWithData convert, void* data)
{
    stringConvertWithData = convert;
    userData = data;
}

void CParamDisplay::setStyle(long bits)
{
    if (style == bits) return;
    style = bits;
    setDirty(true);
}

void CParamDisplay::setTxtFace(CTxtFace face)
{
    if (txtFace == face) return;
    txtFace = face;
    setDirty(true);
}

void CParamDisplay::draw(CDrawContext* context)
{
    // Cleared before the converter runs, so a setter called from inside it can still ask for
    // another redraw.
    setDirty(false);
    // Converters are not told the size and must stay within kTextSize bytes. The zero fill means
    // one that writes nothing shows an empty text.
    char text[kTextSize] = {};
    const float v = static_cast<float>(value);
    // The converter with data wins when both are set. With neither, 0.5 shows as "0.50".
    if (stringConvertWithData)
        stringConvertWithData(v, text, userData);
    else if (stringConvert)
        stringConvert(v, text);
    else
        Core::formatText(text, sizeof(text), "%2.2f", v);
    // A converter that forgot the terminating zero must not run the drawing off the buffer.
    text[kTextSize - 1] = 0;
    drawTextBody(context, text, nullptr);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, CBitmap* bitmap)
{
    setDirty(false);
    drawTextBody(context, text, bitmap);
}

void CParamDisplay::drawTextBody(CDrawContext* context, const char* text, CBitmap* bitmap)
{
    if (!context || (style & kNoDrawStyle)) return;

    // The passed bitmap replaces the background for this call only; the member stays as it was.
    CBitmap* box = bitmap ? bitmap : background;
    if (box)
    {
        if (transparent)
            box->drawTransparent(context, size, backOffset);
        else
            box->draw(context, size, backOffset);
    }
    else if (!transparent)
    {
        context->setFillColor(backColor);
        context->drawRect(size, kDrawFilled);
        // The 3D styles draw their own edges below, so the plain frame is left out for them.
        if (!(style & (kNoFrame | k3DIn | k3DOut)))
        {
            context->setFrameColor(frameColor);
            context->setLineWidth(1);
            context->drawRect(size, kDrawStroked);
        }
    }

    if (style & (k3DIn | k3DOut))
    {
        // a colours the left and top edges, b the right and bottom ones; k3DOut swaps the two
        // colours. If both bits are set, k3DIn decides.
        const CColor a = (style & k3DIn) ? backColor : frameColor;
        const CColor b = (style & k3DIn) ? frameColor : backColor;
        context->setLineWidth(1);
        context->setFrameColor(a);
        // For a box from (0,0) to (100,20) the first colour runs (0,20), (0,1), (99,1), and the
        // second (99,1), (99,20), (0,20).
        context->moveTo(CPoint(size.left, size.bottom));
        context->lineTo(CPoint(size.left, size.top + 1));
        context->lineTo(CPoint(size.right - 1, size.top + 1));
        context->setFrameColor(b);
        context->moveTo(CPoint(size.right - 1, size.top + 1));
        context->lineTo(CPoint(size.right - 1, size.bottom));
        context->lineTo(CPoint(size.left, size.bottom));
    }

    // The box is already painted here; only the text is skipped.
    if ((style & kNoTextStyle) || !text || !text[0]) return;
    const CRect oldClip = context->getLocalClipRect();
    CRect clip = size;
    // Intersected with the clip in force, so long text is cut at the box without painting outside
    // the area the caller allowed.
    clip.bound(oldClip);
    context->setClipRect(clip);
    context->setFont(font, fontSize, txtFace);
    if (style & kShadowText)
    {
        // One pixel right and down, and drawn first so that the text covers it. The clip is still
        // the box, which cuts the shadow at its edges.
        CRect shadow = size;
        shadow.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawString(text, shadow, !textTransparency, horiAlign);
    }
    context->setFontColor(fontColor);
    context->drawString(text, size, true, horiAlign);
    // The caller's clip must be put back, or later drawing in this context would stay confined to
    // this box.
    context->setClipRect(oldClip);
}

} // namespace Pavo
