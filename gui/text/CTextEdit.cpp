/*
 * Keeps a text in a fixed buffer and runs it through optional converters when it is set and when
 * it is drawn. setText applies the plain edit converter before storing. draw prefers the edit
 * converter with data, then the plain one, then the value converters, then the stored text. A
 * click calls beginEdit and takeFocus; the latter is empty here, so a subclass has to supply the
 * actual editing.
 */
#include "gui/text/CTextEdit.h"

#include "gui/frame/CFrame.h"
#include "gui/text/TypedText.h"

#include <cstring>

namespace Pavo
{

CTextEdit::CTextEdit(const CRect& rect, CControlListener* l, long t, const char* initial, CBitmap* background,
                     long bits)
    : CParamDisplay(rect, background, bits)
{
    listener = l;
    tag = t;
    // Stored directly, since no converter can be set yet.
    storeText(initial);
}

CTextEdit::CTextEdit(const CTextEdit& other)
    : CParamDisplay(other), textEditConvert(other.textEditConvert),
      textEditConvertWithData(other.textEditConvertWithData)
{
    // The stored text may already have been through this converter in setText, and draw applies it
    // again, so a converter must accept its own output.
    if (other.textEditConvert)
    {
        char in[kTextSize] = {}, out[kTextSize] = {};
        copyTextUtf8(in, sizeof(in), other.text);
        other.textEditConvert(in, out);
        out[kTextSize - 1] = 0;
        storeText(out);
    }
    else
    {
        storeText(other.text);
    }
}

void CTextEdit::storeText(const char* value)
{
    copyTextUtf8(text, sizeof(text), value ? value : "");
}

void CTextEdit::setText(const char* value)
{
    if (!value)
    {
        // Null empties the text without asking the converter.
        text[0] = 0;
    }
    else
    {
        char converted[kTextSize] = {};
        if (textEditConvert)
        {
            // The converter gets its own copy: it may write where it reads.
            char in[kTextSize] = {};
            copyTextUtf8(in, sizeof(in), value);
            textEditConvert(in, converted);
            converted[kTextSize - 1] = 0;
            value = converted;
        }
        // When no converter is set, passing the control's own getText() compares equal, so the
        // buffer is not copied onto itself.
        if (std::strcmp(value, text) != 0) storeText(value);
    }
    setDirty(true);
}

void CTextEdit::getText(char* buffer) const
{
    // The caller's buffer needs room for up to kTextSize bytes, closing zero included.
    if (buffer) std::memcpy(buffer, text, std::strlen(text) + 1);
}

void CTextEdit::setTextEditConvert(TextEditConvertWithData convert, void* data)
{
    textEditConvertWithData = convert;
    userData = data;
}

void CTextEdit::setMaxTextLen(int32_t length)
{
    // Clamped to 0..254: 1000 becomes 254 and -5 becomes 0.
    maxTextLen = length < kMaxTextLen ? length : kMaxTextLen;
    if (maxTextLen < 0) maxTextLen = 0;
}

void CTextEdit::draw(CDrawContext* context)
{
    char shown[kTextSize] = {};
    char in[kTextSize] = {};
    copyTextUtf8(in, sizeof(in), text);
    if (textEditConvertWithData)
    {
        textEditConvertWithData(in, shown, userData);
    }
    else if (textEditConvert)
    {
        textEditConvert(in, shown);
    }
    else if (stringConvertWithData || stringConvert)
    {
        if (stringConvertWithData)
            stringConvertWithData(getValue(), shown, userData);
        else
            stringConvert(getValue(), shown);
        shown[kTextSize - 1] = 0;
        // The value's text replaces the stored one, so getText then returns what is on screen.
        storeText(shown);
    }
    else
    {
        copyTextUtf8(shown, sizeof(shown), text);
    }
    shown[kTextSize - 1] = 0;
    drawText(context, shown);
    setDirty(false);
}

long CTextEdit::onMouseDown(const CPoint&, long buttons)
{
    CFrame* frame = getFrame();
    // A click while this control already has the focus is not handled, so editing is not begun
    // twice.
    if ((buttons & kMouseLeft) && (!frame || frame->getFocusView() != this) &&
        (!(style & kDoubleClickStyle) || (buttons & kMouseDoubleClick)))
    {
        beginEdit();
        takeFocus();
        return kMouseHandledNoTrack;
    }
    return kMouseNotHandled;
}

bool CTextEdit::isTypeOf(const char* name) const
{
    return sameName(name, "CTextEdit") || CParamDisplay::isTypeOf(name);
}

} // namespace Pavo
