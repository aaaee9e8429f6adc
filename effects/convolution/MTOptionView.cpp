/*
 * Draws a labelled check box and passes clicks on it to the effect's threading switch. The state
 * member is a copy of the effect's setting, taken at construction and again on each accepted
 * click; draw relies on that copy and does not ask the effect.
 */
#include "effects/convolution/MTOptionView.h"

#include "effects/convolution/FXImpulse.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "gui/frame/CFrame.h"

#include <cmath>

namespace Pavo
{

namespace
{
constexpr double kTextWidth = 130, kTextHeight = 10;
constexpr double kBoxLeft = 135, kBoxSize = 12;
constexpr double kFontSize = 11;
constexpr long kBoldFace = 1;
} // namespace

CMTOptionView::CMTOptionView(const CRect& r, CFXImpulse* fx)
    : CView(r), effect(fx), state(fx && fx->getThreadingState()),
      checkBox(r.left + kBoxLeft, r.top, r.left + kBoxLeft + kBoxSize, r.top + kBoxSize),
      textRect(r.left, r.top, r.left + kTextWidth, r.top + kTextHeight)
{
}

void CMTOptionView::draw(CDrawContext* context)
{
    context->setFont(kNormalFont, kFontSize, kBoldFace);
    context->setFontColor(kDisplayColor5);
    context->drawString("High Performance Mode", textRect, true, kLeftText);
    context->setFrameColor(kDisplayColor3);
    context->setFillColor(kDisplayColor3);
    // Moving the edges to half coordinates puts a one-unit outline on whole pixels: a box from 135
    // to 147 is drawn from 135.5 to 146.5.
    const CRect snapped(std::floor(checkBox.left) + 0.5, std::floor(checkBox.top) + 0.5,
                        std::floor(checkBox.right) - 0.5, std::floor(checkBox.bottom) - 0.5);
    context->drawRect(snapped, state ? kDrawFilled : kDrawStroked);
    setDirty(false);
}

long CMTOptionView::onMouseDown(const CPoint& where, long)
{
    if (effect && where.x >= checkBox.left && where.x < checkBox.right && where.y >= checkBox.top &&
        where.y < checkBox.bottom)
    {
        // The new value is the inverse of the effect's present setting, not of the local copy, so
        // a click still toggles correctly if the setting was changed elsewhere. A click on the
        // label changes nothing, but is reported as handled too.
        state = !effect->getThreadingState();
        effect->setThreadingState(state);
        setDirty(true);
    }
    return kMouseHandled;
}

long CMTOptionView::onMouseEntered(const CPoint&, long)
{
    if (pParentFrame) pParentFrame->setDataReadOutText("Enable for speed, disable for compatibility");
    return kMouseHandled;
}

long CMTOptionView::onMouseExited(const CPoint&, long)
{
    if (pParentFrame) pParentFrame->setDataReadOutText("");
    return kMouseHandled;
}

} // namespace Pavo
