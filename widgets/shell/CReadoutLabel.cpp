/*
 * Keeps the readout line's text in a fixed buffer, asks for a redraw only when it changes, and
 * lets the window's frame pass readouts on to it.
 */
#include "widgets/shell/CReadoutLabel.h"

#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"

#include <cstring>

namespace Pavo
{

CReadoutLabel::CReadoutLabel(const CRect& r, const char* t) : CParamDisplay(r, nullptr, 0)
{
    setText(t);
}

void CReadoutLabel::setText(const char* t)
{
    const char* source = t ? t : "";
    if (std::strncmp(source, text, kTextSize) == 0) return;
    // strncpy adds no terminator when the source fills the space, so the last byte is set by hand:
    // of 300 characters the first 255 remain.
    std::strncpy(text, source, kTextSize - 1);
    text[kTextSize - 1] = 0;
    setDirty(true);
}

void CReadoutLabel::draw(CDrawContext* context)
{
    drawText(context, text);
    CView::setDirty(false);
}

CReadoutFrame::CReadoutFrame(const CRect& r, void* parentView, CPavoraEditor* editor, CReadoutLabel* l)
    : CFrame(r, parentView, editor), label(l)
{
}

void CReadoutFrame::draw(CDrawContext* context)
{
    if (context && context->getRenderer()) context->getRenderer()->textHints(QuarnAGG::HintsAuto);
    CFrame::draw(context);
}

void CReadoutFrame::setDataReadOutText(const char* t)
{
    if (label) label->setText(t);
}

} // namespace Pavo
