/*
 * Draws the plug-in window with automatic text hinting and passes the controls' readout text on to
 * a label it does not own.
 */
#include "widgets/shell/CReadoutFrame.h"

#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"
#include "gui/text/CTextLabel.h"

namespace Pavo
{

CReadoutFrame::CReadoutFrame(const CRect& r, void* parentView, CPavoraEditor* editor, CTextLabel* l)
    : CFrame(r, parentView, editor), label(l)
{
}

void CReadoutFrame::draw(CDrawContext* context)
{
    if (context && context->getRenderer()) context->getRenderer()->textHints(QuarnAGG::HintsAuto);
    CFrame::draw(context);
}

void CReadoutFrame::setDataReadOutText(const char* text)
{
    // Null text clears the line.
    if (label) label->setText(text ? text : "");
}

} // namespace Pavo
