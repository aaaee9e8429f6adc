/*
 * Shows a fixed text from a buffer that is never empty and always zero-terminated, so draw and
 * getText need no checks.
 */
#include "gui/text/CTextLabel.h"

#include <cstring>

namespace Pavo
{

CTextLabel::CTextLabel(const CRect& rect, const char* text, CBitmap* background, long bits)
    : CParamDisplay(rect, background, bits), buffer(kTextSize, 0)
{
    setText(text);
    setDirty(true);
}

CTextLabel::CTextLabel(const CTextLabel& other) : CParamDisplay(other), buffer(other.buffer) {}

void CTextLabel::setText(const char* text)
{
    // Null keeps the old text but still asks for a redraw.
    if (text)
    {
        const size_t length = std::strlen(text);
        // Doubling leaves room for later growth: 256 characters need 257 bytes, so the buffer goes
        // from 256 to 512.
        if (length + 1 > buffer.size()) buffer.assign(2 * length, 0);
        std::memcpy(buffer.data(), text, length + 1);
    }
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    drawText(context, buffer.data());
    setDirty(false);
}

bool CTextLabel::isTypeOf(const char* name) const
{
    return sameName(name, "CTextLabel") || CParamDisplay::isTypeOf(name);
}

} // namespace Pavo
