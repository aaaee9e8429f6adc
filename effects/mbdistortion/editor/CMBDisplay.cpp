/*
 * Draws the three bands over a grid of frequency and gain, and turns mouse drags into parameter
 * values. New values come in through parameterChanged, which only marks the rectangles stale; they
 * are rebuilt when drawing or the mouse next needs them. A drag starts in onMouseDown, runs
 * through onMouseMoved and ends in onMouseUp, which closes the edit opened at the press. The drag
 * writes to the property alone, and the picture follows when the property reports its change.
 */
#include "effects/mbdistortion/editor/CMBDisplay.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "effects/mbdistortion/MBDistortionParams.h"
#include "graphics/base/CColorAgg.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "gui/frame/CFrame.h"

#include <algorithm>
#include <cmath>

namespace Pavo
{

namespace
{
// ln(1.02): the axis counts frequency in steps of 2 percent from 25 Hz.
constexpr double kLnStep = 0.01980260859668314;
// Steps from 0 Hz's notional origin to 25 Hz, and the reciprocal of the steps from 25 Hz to 22050 Hz.
constexpr float kStepsTo25Hz = 162.54807f;
constexpr float kOneOverSteps = 0.0029197948f;
// ln(22050 / 25) / kLnStep. This constant, its reciprocal and kStepsTo25Hz are all derived from
// kLowestHz and kHighestHz, so they have to change together with those two.
constexpr float kStepsAcross = 342.48984f;
constexpr float kStep = 1.0199999809265137f;

constexpr float kGridLineWidth = 0.5f;
constexpr float kZeroLineWidth = 1.0f;
constexpr float kSplitLineWidth = 0.6f;
constexpr double kLabelFontSize = 8;
constexpr double kLabelStrip = 10;
constexpr double kGainLabelWidth = 15;
constexpr double kHandleHalfHeight = 2;

// The closing 0 ends the loop in draw, so a new frequency goes before it and needs its label at
// the same index in frq_label.
constexpr float freq_table[] = {80, 160, 320, 640, 1200, 2400, 4800, 9600, 18000, 0};
constexpr const char* frq_label[] = {"80", "160", "320", "640", "1200", "2400", "4800", "9600", "18k"};
// 0 dB is a line of its own here, so a zero cannot end this table as it does the one above. The
// loop counts kGainGridLines instead and does not reach the last entry.
constexpr float db_table[] = {18, 12, 6, 0, -6, -12, -18, -1};
constexpr const char* db_label[] = {"+18", "+12", "+6", "0", "-6", "-12", "-18"};
constexpr int kGainGridLines = 7;

// Low, middle and high band, before premultiplication by their alpha.
constexpr uint8_t kBandColour[CMBDisplay::kBands][3] = {{194, 161, 161}, {162, 194, 161}, {194, 192, 161}};
constexpr uint8_t kBandAlpha = 130;
constexpr uint8_t kGradientTopAlpha = 150;
constexpr uint8_t kGradientBottomAlpha = 15;

CRect normalised(double l, double t, double r, double b)
{
    return CRect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}
} // namespace

CMBDisplay::CMBDisplay(const CRect& rect, Arvo::ParameterProperty* lower, Arvo::ParameterProperty* upper,
                       Arvo::ParameterProperty* gain1, Arvo::ParameterProperty* gain2,
                       Arvo::ParameterProperty* gain3)
    : CView(rect), lowerSplitProperty(lower), upperSplitProperty(upper), gainProperty{gain1, gain2, gain3},
      halfHeight(static_cast<float>((rect.bottom - rect.top) / 2))
{
    for (Arvo::ParameterProperty* p : {lower, upper, gain1, gain2, gain3})
        if (p) p->AddListener(this, true);
    updateGeometry();
}

CMBDisplay::~CMBDisplay()
{
    // The properties must still be alive at this point, so the display has to go before the
    // effect's parameters do.
    for (Arvo::ParameterProperty* p : {lowerSplitProperty, upperSplitProperty, gainProperty[0], gainProperty[1],
                                       gainProperty[2]})
        if (p) p->ForgetListener(this);
}

void CMBDisplay::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    const float v = property->getCurrentValue();
    // The numeric id picks the field, not the pointer, so the properties given to the constructor
    // must carry the ids of their rows in the parameter table.
    switch (property->getNumericID())
    {
    case kMBSplitLow: lowerSplit.store(v, std::memory_order_relaxed); break;
    case kMBSplitHigh: upperSplit.store(v, std::memory_order_relaxed); break;
    case kMBGain1: bandGain[0].store(v, std::memory_order_relaxed); break;
    case kMBGain2: bandGain[1].store(v, std::memory_order_relaxed); break;
    case kMBGain3: bandGain[2].store(v, std::memory_order_relaxed); break;
    default: return;
    }
    // Stored after the value and with release order: a reader that sees the flag through its
    // acquire load also sees the new value.
    geometryStale.store(true, std::memory_order_release);
    setDirty(true);
}

double CMBDisplay::xOfFrequency(float hz) const
{
    const float f = std::clamp(hz, kLowestHz, kHighestHz);
    // o runs from 0 at 25 Hz to 1 at 22050 Hz in equal steps per frequency ratio.
    const float o = (static_cast<float>(std::log(static_cast<double>(f)) / kLnStep) - kStepsTo25Hz) * kOneOverSteps;
    // The same as o / (2 - o), which keeps both ends in place but squeezes the low frequencies and
    // widens the high ones. About 742 Hz, the logarithmic middle (o = 0.5), lands at a third of
    // the width.
    const float p = 1.0f + 2.0f * (o - 1.0f) / (2.0f - o);
    return size.left + p * size.getWidth();
}

float CMBDisplay::frequencyOfX(double x) const
{
    const double w = size.getWidth();
    const float p = w > 0 ? static_cast<float>(std::clamp((x - size.left) / w, 0.0, 1.0)) : 0.0f;
    // The inverse of xOfFrequency: 2p / (1 + p) gives o back, so p = 1/3 yields 0.5 and about 742
    // Hz. A change to one curve needs the matching change to the other, or a dragged line would
    // leave the pointer. A view without width gives 25 Hz.
    return kLowestHz * std::pow(kStep, 2.0f * p / (1.0f + p) * kStepsAcross);
}

double CMBDisplay::yOfGain(float db) const
{
    const float range = db >= 0 ? rangeTop : -rangeBottom;
    // 0 dB lies at mid-height. In a view 88 pixels high with its top at 293, +12 dB gives 293 + 44
    // - 22 = 315 and -24 dB gives the bottom edge, 381. The gain is not clamped here.
    return size.top + halfHeight - (db / range) * halfHeight;
}

void CMBDisplay::updateGeometry()
{
    // Cleared before the values are read. Clearing it at the end would wipe out the mark of a
    // change that came in during the calculation, and the rectangles would stay old.
    geometryStale.store(false, std::memory_order_relaxed);
    const double lower = xOfFrequency(getLowerSplit());
    const double upper = xOfFrequency(getUpperSplit());
    const double edges[kBands + 1] = {size.left, lower, upper, size.right};
    for (int b = 0; b < kBands; ++b)
    {
        // Neighbouring bands share an edge, and each area reaches from its gain line down to the
        // bottom. The members' starting values put the lower split at the right end and the upper
        // at the left, so the edges can come in reverse order; normalised swaps them.
        bandRect[b] = normalised(edges[b], yOfGain(getBandGain(b)), edges[b + 1], size.bottom);
        handleRect[b] = CRect(bandRect[b].left, bandRect[b].top - kHandleHalfHeight, bandRect[b].right,
                              bandRect[b].top + kHandleHalfHeight);
    }
}

CRect CMBDisplay::getBandRect(int band)
{
    if (geometryStale.load(std::memory_order_acquire)) updateGeometry();
    return band >= 0 && band < kBands ? bandRect[band] : CRect();
}

CRect CMBDisplay::getHandleRect(int band)
{
    if (geometryStale.load(std::memory_order_acquire)) updateGeometry();
    return band >= 0 && band < kBands ? handleRect[band] : CRect();
}

void CMBDisplay::draw(CDrawContext* context)
{
    if (!context) return;
    if (geometryStale.load(std::memory_order_acquire)) updateGeometry();
    context->setLineWidth(kGridLineWidth);
    context->setFrameColor(kDisplayColor2);
    context->setFont(kNormalFont, kLabelFontSize);
    context->setFontColor(kDisplayTextDark);

    for (int i = 0; freq_table[i] != 0; ++i)
    {
        // Cutting to a whole pixel and adding a half puts the thin line on the middle of a pixel
        // column.
        const double x = std::trunc(xOfFrequency(freq_table[i]));
        context->line(x + 0.5, size.top, x + 0.5, size.bottom - kLabelStrip);
        context->drawString(frq_label[i], CRect(x - 10, size.bottom - kLabelStrip, x + 10, size.bottom - 1), true,
                            kCenterText);
    }
    for (int i = 0; i < kGainGridLines; ++i)
    {
        context->setLineWidth(db_table[i] == 0 ? kZeroLineWidth : kGridLineWidth);
        const double y = std::trunc(yOfGain(db_table[i]));
        context->line(size.left + kGainLabelWidth, y + 0.5, size.right, y + 0.5);
        context->drawString(db_label[i], CRect(size.left + 1, y - 4, size.left + kGainLabelWidth - 1, y + 4), true,
                            kCenterText);
    }

    if (QuarnAGG* agg = context->getRenderer())
    {
        // Paths given straight to the renderer need the context's offset added by hand; the
        // ellipse below goes through the context and is passed without it.
        const CPoint& o = context->getOffset();
        for (int b = 0; b < kBands; ++b)
        {
            const CColor solid = convertCColorNoAlpha(
                CColor(kBandColour[b][0], kBandColour[b][1], kBandColour[b][2], kBandAlpha));
            CColor top = solid, bottom = solid;
            top.alpha = kGradientTopAlpha;
            bottom.alpha = kGradientBottomAlpha;
            // The gradient spans the whole view and not the band's own rectangle, so a given
            // height has the same strength in each band, whatever its gain.
            agg->fillLinearGradient(o.x, size.top + o.y, o.x, size.bottom + o.y, aggColorFromCColor(top),
                                    aggColorFromCColor(bottom));
            agg->noLine();
            const CRect& r = bandRect[b];
            agg->resetPath();
            agg->moveTo(r.left + o.x, r.top + o.y);
            agg->lineTo(r.right + o.x, r.top + o.y);
            agg->lineTo(r.right + o.x, r.bottom + o.y);
            agg->lineTo(r.left + o.x, r.bottom + o.y);
            agg->closePolygon();
            agg->drawPath(QuarnAGG::FillOnly);
            agg->resetPath();
            context->setFillColor(solid);
            context->drawEllipse(handleRect[b], kDrawFilled);
        }
    }

    context->setLineWidth(kSplitLineWidth);
    context->setFrameColor(kDisplayTextColor);
    for (double x : {bandRect[0].right, bandRect[1].right})
        context->line(std::floor(x) - 0.5, size.top, std::floor(x) - 0.5, size.bottom);
    setDirty(false);
}

bool CMBDisplay::nearX(double pointX, double lineX) const
{
    // The cast drops the fraction, so a distance of 3.9 pixels still picks the line and 4.0 does
    // not.
    return static_cast<int>(std::fabs(pointX - lineX)) <= kSplitPickPixels;
}

long CMBDisplay::onMouseDown(const CPoint& where, long buttons)
{
    if (geometryStale.load(std::memory_order_acquire)) updateGeometry();
    lastMouseState = buttons;
    const double lowerX = xOfFrequency(getLowerSplit());
    const double upperX = xOfFrequency(getUpperSplit());
    Arvo::ParameterProperty* property = nullptr;
    DragKind kind = kNoDrag;
    // The upper split is tested first, so it wins where the pick zones of two close lines overlap.
    // onMouseMoved tests in the same order, so that hovering names the split a press would take.
    if (nearX(where.x, upperX))
    {
        property = upperSplitProperty;
        kind = kSplitDrag;
        // Keeps the splits kSplitGapPixels apart on screen, worked out once at the press. The
        // minus sign marks a lower bound: with the lower split at 2000 Hz in a view 308 pixels
        // wide, the limit is about 2167 Hz, stored as -2167. frequencyOfX gives at least 25 Hz, so
        // the sign is never lost.
        splitLimit = -frequencyOfX(lowerX + kSplitGapPixels);
    }
    else if (nearX(where.x, lowerX))
    {
        property = lowerSplitProperty;
        kind = kSplitDrag;
        splitLimit = frequencyOfX(upperX - kSplitGapPixels);
    }
    else
    {
        for (int b = 0; b < kBands; ++b)
        {
            // Only the horizontal position counts: a press at any height in the band's column
            // takes its gain.
            if (!(where.x > bandRect[b].left && where.x < bandRect[b].right)) continue;
            if (buttons & kMouseLeft)
            {
                property = gainProperty[b];
                kind = kGainDrag;
            }
            else if (buttons == kMouseMiddle && gainProperty[b])
            {
                // The reset is a complete edit of its own, begun and ended here. property stays
                // null, so no drag starts and the click is reported as not handled.
                CFrame* frame = getFrame();
                if (frame) frame->beginEdit(gainProperty[b]);
                gainProperty[b]->setValueToDefault();
                if (frame)
                {
                    frame->performEdit(gainProperty[b]);
                    frame->endEdit(gainProperty[b]);
                }
            }
            break;
        }
    }
    if (!property || kind == kNoDrag) return kMouseNotHandled;
    dragged = property;
    dragKind = kind;
    if (CFrame* frame = getFrame()) frame->beginEdit(property);
    dragAnchor = static_cast<float>(kind == kSplitDrag ? where.x : where.y);
    // Applies the press itself as a first move with no distance, so the split or gain goes to the
    // pointer at once. lastMouseState already holds these buttons, so the anchor stays as set.
    onMouseMoved(where, buttons);
    return kMouseHandled;
}

long CMBDisplay::onMouseMoved(const CPoint& where, long buttons)
{
    CFrame* frame = getFrame();
    if (dragKind == kNoDrag || !dragged)
    {
        // Hovering: name what a click here would move.
        if (geometryStale.load(std::memory_order_acquire)) updateGeometry();
        Arvo::ParameterProperty* shown = nullptr;
        CCursorType cursor = kCursorDefault;
        if (nearX(where.x, xOfFrequency(getUpperSplit())))
        {
            shown = upperSplitProperty;
            cursor = kCursorHSize;
        }
        else if (nearX(where.x, xOfFrequency(getLowerSplit())))
        {
            shown = lowerSplitProperty;
            cursor = kCursorHSize;
        }
        else
        {
            for (int b = 0; b < kBands; ++b)
            {
                const CRect& h = handleRect[b];
                // Hovering reacts only on the thin strip around the gain line, although a left
                // press works in the whole column.
                if (where.x >= h.left && where.x <= h.right && where.y >= h.top && where.y <= h.bottom)
                {
                    shown = gainProperty[b];
                    cursor = kCursorVSize;
                    break;
                }
            }
        }
        if (frame)
        {
            frame->setCursor(cursor);
            if (shown) showText(shown);
            else frame->setDataReadOutText("");
        }
        return kMouseHandled;
    }

    const bool split = dragKind == kSplitDrag;
    const double axis = split ? where.x : where.y;
    // A change of buttons or modifiers (Shift pressed or let go) continues from where the pointer is.
    if (buttons != lastMouseState)
    {
        dragAnchor = static_cast<float>(axis);
        lastMouseState = buttons;
    }
    double d = axis - dragAnchor;
    // With Shift held, 40 pixels of pointer travel count as 2.
    if (buttons & kModShift) d *= kFineFactor;
    float value;
    if (split)
    {
        const double position = std::clamp(dragAnchor + d - size.left, 0.0, size.getWidth());
        value = frequencyOfX(size.left + position);
        if (splitLimit > 0) value = std::min(value, splitLimit);
        else value = std::max(value, -splitLimit);
        if (frame) frame->setCursor(kCursorHSize);
    }
    else
    {
        const double position = std::clamp(dragAnchor + d - size.top, 0.0, size.getHeight());
        // In a view 88 pixels high, position 22 gives (44 - 22) / 44 * 24 = +12 dB. One pixel is
        // about 0.55 dB, so the snap below catches positions up to 3 pixels from the middle.
        value = std::clamp(static_cast<float>((halfHeight - position) / halfHeight) * kGainRangeDb, -kGainRangeDb,
                           kGainRangeDb);
        if (std::fabs(value) < kGainSnapDb) value = 0.0f;
        if (frame) frame->setCursor(kCursorVSize);
    }
    // The value goes in first, so that the edit report and the readout, which are both handed the
    // property, find it already changed.
    dragged->setValue(value);
    if (frame)
    {
        frame->performEdit(dragged);
        showText(dragged);
    }
    return kMouseHandled;
}

long CMBDisplay::onMouseUp(const CPoint&, long)
{
    // Pairs with the beginEdit of the press. After a click that started no drag, dragged is null
    // and no edit is ended.
    if (dragged)
        if (CFrame* frame = getFrame()) frame->endEdit(dragged);
    dragged = nullptr;
    dragKind = kNoDrag;
    return kMouseHandled;
}

long CMBDisplay::onMouseExited(const CPoint&, long)
{
    if (CFrame* frame = getFrame()) frame->setDataReadOutText("");
    return kMouseHandled;
}

void CMBDisplay::showText(Arvo::ParameterProperty* property)
{
    CFrame* frame = getFrame();
    if (!frame || !property) return;
    char text[Arvo::kParameterTextSize] = {};
    Arvo::renderPropertyText(property, text, false, true, true);
    frame->setDataReadOutText(text);
}

} // namespace Pavo
