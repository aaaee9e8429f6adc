/*
 * A slider with two handles, one for a lower and one for an upper parameter, over a strip that
 * lights between them. Parameter changes only set target values; draw moves the shown values
 * towards them, repaints until they arrive, and records the handle rectangles that onMouseDown
 * tests. A drag writes the active parameter and then sets the shown values straight to the
 * targets, so the handles do not lag behind the mouse.
 */
#include "widgets/sliders/CDualSlider.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/png/CBitmap.h"
#include "gui/frame/CFrame.h"

#include <cmath>

namespace Pavo
{
namespace
{
constexpr float kGlideEpsilon = 0.001f;
constexpr int32_t kDrawModeAdditive = 4;
constexpr int32_t kDrawModeNormal = 3;
} // namespace

CDualSlider::CDualSlider(const CRect& bounds, const CRect& track, const CRect& handleTravel, int segW, int leftM,
                         int rightM, Arvo::ParameterProperty* lo, Arvo::ParameterProperty* hi, CBitmap* strip,
                         CBitmap* h)
    : CControl(bounds, nullptr, 0, nullptr), lower(lo), upper(hi), handle(h), travel(handleTravel), ledStrip(strip),
      ledTrack(track), segmentWidth(segW > 0 ? segW : 1), leftMargin(leftM), rightMargin(rightM)
{
    if (lower) lower->AddListener(this, true);
    if (upper) upper->AddListener(this, true);
    // Starting at the targets keeps the first draw from gliding.
    shownLower = targetLower;
    shownUpper = targetUpper;
    usableWidth = int(track.getWidth() - leftM - rightM);
    // Only whole segments count: a track 200 wide with margins of 4 and segments of 6 has 192
    // usable pixels and 32 segments. The width was raised to at least 1 above, so this never
    // divides by zero.
    segments = usableWidth / segmentWidth;
    if (handle) handleImage = CRect(0, 0, handle->getWidth(), handle->getHeight());
}

CDualSlider::CDualSlider(const CDualSlider& o)
    : CControl(o), lower(o.lower), upper(o.upper), shownLower(o.shownLower), shownUpper(o.shownUpper),
      targetLower(o.targetLower), targetUpper(o.targetUpper), handle(o.handle), travel(o.travel),
      handleImage(o.handleImage), lowerHandle(o.lowerHandle), upperHandle(o.upperHandle), ledStrip(o.ledStrip),
      ledTrack(o.ledTrack), segmentWidth(o.segmentWidth), leftMargin(o.leftMargin), rightMargin(o.rightMargin),
      segments(o.segments), usableWidth(o.usableWidth)
{
    // The copy registers under its own pointer, which is also what its destructor takes off the
    // list.
    if (lower) lower->AddListener(this, false);
    if (upper) upper->AddListener(this, false);
}

CDualSlider::~CDualSlider()
{
    if (lower) lower->ForgetListener(this);
    if (upper) upper->ForgetListener(this);
}

void CDualSlider::parameterChanged(Arvo::ParameterProperty* property)
{
    if (property && property == lower) targetLower = float(property->getCurrentValue_normalized());
    else if (property && property == upper) targetUpper = float(property->getCurrentValue_normalized());
    setDirty(true);
}

void CDualSlider::updateReadout()
{
    if (!pParentFrame || !lower || !upper) return;
    char text[Arvo::kDualParameterTextSize] = {};
    Arvo::renderDualPropertyText(lower, upper, text);
    text[255] = 0;
    pParentFrame->setDataReadOutText(text);
}

// Splits a value into a segment and how far it reaches into it, from 0 to 255. With 10 segments,
// 0.25 gives 2.5, so index 2 and fill 127. A value of 1 gives an index equal to segments, one past
// the last.
void CDualSlider::segmentOf(float shown, int& index, int& fill) const
{
    const float scaled = shown * float(segments);
    index = int(scaled);
    fill = int((scaled - float(index)) * 255.0f);
}

CRect CDualSlider::handleAt(float shown) const
{
    const float half = float(handleImage.getWidth() / 2);
    const float travelWidth = float(travel.getWidth());
    const double x = double(shown * travelWidth - half) + travel.left;
    return CRect(x, travel.top, x + handleImage.getWidth(), travel.top + handleImage.getHeight());
}

void CDualSlider::draw(CDrawContext* context)
{
    // Each draw halves the distance left. From 0 to 1 the values run 0.5, 0.75, 0.875 and so on,
    // and the tenth draw comes within 0.001 and lands on the target.
    const float nextLower = shownLower + 1e-19f + 0.5f * (targetLower - shownLower);
    const float nextUpper = shownUpper + 1e-19f + 0.5f * (targetUpper - shownUpper);
    bool gliding = true;
    if (std::fabs(nextLower - targetLower) <= kGlideEpsilon && std::fabs(nextUpper - targetUpper) <= kGlideEpsilon)
    {
        shownLower = targetLower;
        shownUpper = targetUpper;
        gliding = false;
    }
    else
    {
        shownLower = nextLower;
        shownUpper = nextUpper;
    }

    int f, a, u, b;
    segmentOf(shownLower, f, a);
    segmentOf(shownUpper, u, b);
    if (ledStrip)
    {
        context->setDrawMode(kDrawModeAdditive);
        // Positions are offsets from the track's left edge, both ends included. With a left margin
        // of 4, segments of 6, the lower value in segment 3 and the upper in segment 8, the parts
        // are 22 to 27, 28 to 51 and 52 to 57. The outermost segments take in their margin.
        const double lowStart = f == 0 ? 0 : f * segmentWidth + leftMargin;
        const double lowEnd = f * segmentWidth + leftMargin + segmentWidth - 1;
        const double upStart = u * segmentWidth + leftMargin;
        const double upEnd = upStart + segmentWidth - 1 + (u == segments ? rightMargin : 0);
        auto span = [&](double from, double to, int alpha) {
            // The middle part is empty when both values fall into the same or neighbouring
            // segments.
            if (to < from) return;
            const CRect dest(ledTrack.left + from, ledTrack.top, ledTrack.left + to + 1, ledTrack.bottom);
            ledStrip->drawAlphaBlend(context, dest, CPoint(double(int(from)), 0), static_cast<unsigned char>(alpha));
        };
        // The lit range starts inside this segment, so its brightness falls as the lower value
        // moves through it: a fill of 127 is drawn at 128.
        span(lowStart, lowEnd, a == 0 ? 255 : 255 - a);
        span(lowEnd + 1, upStart - 1, 255);
        span(upStart, upEnd, b == 0 ? 255 : b);
        context->setDrawMode(kDrawModeNormal);
    }
    lowerHandle = handleAt(shownLower);
    upperHandle = handleAt(shownUpper);
    if (handle)
    {
        handle->drawAlphaBlend(context, lowerHandle, CPoint(0, 0), 255);
        handle->drawAlphaBlend(context, upperHandle, CPoint(0, 0), 255);
    }
    if (gliding) setDirty(true);
    else CView::setDirty(false);
}

long CDualSlider::onMouseDown(const CPoint& where, long buttons)
{
    auto inside = [&](const CRect& r) {
        return where.x >= r.left && where.x <= r.right && where.y >= r.top && where.y <= r.bottom;
    };
    // The lower handle is tested first, so it wins where the two overlap.
    if (inside(lowerHandle)) active = lower;
    else if (inside(upperHandle)) active = upper;
    else return kMouseNotHandled;
    dragStart = where;
    CControl::beginEdit(active);
    return onMouseMoved(where, buttons);
}

long CDualSlider::onMouseMoved(const CPoint& where, long)
{
    if (!active) return kMouseNotHandled;
    const float half = float(handleImage.getWidth() / 2);
    const float travelWidth = float(travel.getWidth());
    const double left = double(float((where.x - travel.left) / travelWidth) * travelWidth - half) + travel.left;
    CRect candidate(left, travel.top, left + handleImage.getWidth(), travel.top + handleImage.getHeight());
    // Each handle is limited by the other's present position, which keeps them from crossing.
    const CRect limits = active == lower
                             ? CRect(travel.left - kMinHandleGap, upperHandle.top, upperHandle.right - kMinHandleGap,
                                     upperHandle.bottom)
                             : CRect(lowerHandle.left + kMinHandleGap, lowerHandle.top, travel.right + kMinHandleGap,
                                     lowerHandle.bottom);
    candidate.bounce(limits);
    // onMouseDown passes the start point itself, so a press alone shows the readout without
    // changing the value.
    if (!(where == dragStart))
    {
        // The reverse of handleAt, taken after the limits were applied: a left edge of 140 gives a
        // centre of 150 and, in a travel from 100 to 300, the value 0.25.
        const double centre = candidate.left + handleImage.getWidth() / 2;
        active->setValue_Normalized(float((centre - travel.left) / travelWidth));
        shownLower = targetLower;
        shownUpper = targetUpper;
        // The handles move with the mouse at once, not at the next draw.
        lowerHandle = handleAt(shownLower);
        upperHandle = handleAt(shownUpper);
    }
    updateReadout();
    CControl::performEdit(active);
    return kMouseHandled;
}

long CDualSlider::onMouseUp(const CPoint&, long)
{
    if (active) CControl::endEdit(active);
    active = nullptr;
    return kMouseHandled;
}

bool CDualSlider::isTypeOf(const char* name) const
{
    return sameName(name, "CDualSlider") || CControl::isTypeOf(name);
}

} // namespace Pavo
