/*
 * Draws a three-point envelope with two bendable segments and turns mouse gestures on it into
 * edits of seven parameter properties. The properties hold the truth: points and handles are
 * derived from them in updatePoints, and a change from outside only sets the stale flag, which
 * refreshIfStale consumes before geometry is used. A gesture runs from onMouseDown, which picks
 * the element and opens the edits, through onMouseMoved, which writes values, to onMouseUp, which
 * closes the edits and tells the listener. Points sit at even element indices and segments at the
 * odd ones between them, and the drag code relies on that order.
 */
#include "effects/convolution/ImpulseEnvelope.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/context/CDrawContext.h"
#include "gui/editor/Animation.h"
#include "gui/frame/CFrame.h"

#include <algorithm>
#include <cmath>

namespace Pavo
{

namespace
{
constexpr double kInsetSide = 6;   // left, right and top of the drawing area
constexpr double kInsetBottom = 16;
constexpr double kHandleHalf = 3;
constexpr double kLineWidth = 2;
constexpr float kHandleRadius = 2;
constexpr double kSegmentReach = 10; // pixels around a segment that still hit it
// Change of the normalised curve per pixel of vertical travel: ten pixels give 0.05 at the initial
// rate, 0.025 at the normal one and 0.005 at the fine one.
constexpr float kInitialSensitivity = 0.005f;
constexpr float kSensitivity = 0.0025f;
constexpr float kFineSensitivity = 0.0005f;
// Around the straight curve (normalised 0.5): the values that snap to it and the step out of it.
constexpr float kStraight = 0.5f;
constexpr float kStraightEpsilon = 1e-5f;
constexpr float kSnapZone = 0.01f;
// Must equal kSnapZone for the curve to leave the snap without a jump: a raw 0.4899 lies just
// outside the zone and becomes 0.4999.
constexpr float kDeadZoneShift = 0.01f;

// All four edges count as inside, so a point exactly on a handle's border still hits it.
bool insideInclusive(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

float clamp01(double v)
{
    return float(std::clamp(v, 0.0, 1.0));
}
} // namespace

// The base control gets no property of its own, since one view edits seven. Any of them may be
// null: listening, geometry and gestures each check before use.
CFXImpulseEnvelope::CFXImpulseEnvelope(const CRect& r, Arvo::ParameterProperty* startLevel,
                                       Arvo::ParameterProperty* attackLevel, Arvo::ParameterProperty* attackCurve,
                                       Arvo::ParameterProperty* attackTimeProperty,
                                       Arvo::ParameterProperty* releaseLevel, Arvo::ParameterProperty* releaseCurve,
                                       Arvo::ParameterProperty* releaseTime)
    : CControl(r, nullptr, kTag, nullptr)
{
    records[kStartPoint].level = startLevel;
    records[kAttackSegment].curve = attackCurve;
    records[kAttackPoint].level = attackLevel;
    records[kAttackPoint].time = attackTimeProperty;
    records[kReleaseSegment].curve = releaseCurve;
    records[kReleasePoint].level = releaseLevel;
    records[kReleasePoint].time = releaseTime;
    listen();
    ready = true;
    // The min and max pairs keep the area from turning inside out in a tiny view: with r.left 0
    // and r.right 10 the insets cross at 6 and 4, and left becomes 4 and right 6, so width and
    // height are never negative.
    left = std::min(r.left + kInsetSide, r.right - kInsetSide);
    right = std::max(r.left + kInsetSide, r.right - kInsetSide);
    top = std::min(r.top + kInsetSide, r.bottom - kInsetBottom);
    bottom = std::max(r.top + kInsetSide, r.bottom - kInsetBottom);
    updatePoints();
}

// A copy shares the properties but must register itself as a listener on them. Drag and hover
// state are not taken over, so a copy starts with no gesture in progress.
CFXImpulseEnvelope::CFXImpulseEnvelope(const CFXImpulseEnvelope& o)
    : CControl(o), attackTime(o.attackTime), left(o.left), top(o.top), right(o.right), bottom(o.bottom)
{
    for (int i = 0; i < kElementCount; ++i)
        records[i] = o.records[i];
    listen();
    ready = true;
    updatePoints();
}

// Undoes listen(), so that no property is left calling a view that is gone.
CFXImpulseEnvelope::~CFXImpulseEnvelope()
{
    for (const Record& rec : records)
        for (Arvo::ParameterProperty* p : {rec.level, rec.time, rec.curve})
            if (p) p->ForgetListener(this);
}

void CFXImpulseEnvelope::listen()
{
    // The immediate calls find the view not yet ready.
    ready = false;
    for (Arvo::ParameterProperty* p :
         {records[kStartPoint].level, records[kAttackSegment].curve, records[kAttackPoint].level,
          records[kAttackPoint].time, records[kReleaseSegment].curve, records[kReleasePoint].level,
          records[kReleasePoint].time})
        if (p) p->AddListener(this, true);
}

bool CFXImpulseEnvelope::isTypeOf(const char* name) const
{
    return sameName(name, "CFXImpulseEnvelope") || CControl::isTypeOf(name);
}

// May run on any thread, so it touches no geometry. The flag is set before the view is marked
// dirty, so a redraw that follows finds it.
void CFXImpulseEnvelope::parameterChanged(Arvo::ParameterProperty*)
{
    if (!ready) return;
    stale.store(true, std::memory_order_release);
    setDirty(true);
}

void CFXImpulseEnvelope::refreshIfStale()
{
    // The flag is cleared before the recompute, not after: a change that arrives during
    // updatePoints sets it again and is picked up by the next refresh instead of being lost.
    if (stale.exchange(false, std::memory_order_acq_rel)) updatePoints();
}

// Maps property values to pixels; y grows downward, so level 1 lies at top and level 0 at bottom.
// A missing property counts as 0. attackTime is cached here for draw and for the release drag.
void CFXImpulseEnvelope::updatePoints()
{
    auto value = [](Arvo::ParameterProperty* p) { return p ? double(p->getCurrentValue()) : 0.0; };
    const double W = right - left, H = bottom - top;
    attackTime = float(value(records[kAttackPoint].time));
    const double a = attackTime;
    records[kStartPoint].point = CPoint(left, bottom - H * value(records[kStartPoint].level));
    records[kAttackPoint].point = CPoint(left + W * a, bottom - H * value(records[kAttackPoint].level));
    // The release time is a fraction of what the attack leaves.
    records[kReleasePoint].point = CPoint(left + W * (a + (1 - a) * value(records[kReleasePoint].time)),
                                          bottom - H * value(records[kReleasePoint].level));
    for (int i : {kStartPoint, kAttackPoint, kReleasePoint})
    {
        const CPoint& p = records[i].point;
        records[i].handle = CRect(p.x - kHandleHalf, p.y - kHandleHalf, p.x + kHandleHalf, p.y + kHandleHalf);
    }
}

const CPoint& CFXImpulseEnvelope::getPoint(int element)
{
    refreshIfStale();
    // Indices out of range are clamped, so kNone yields the start point.
    return records[std::clamp(element, 0, kElementCount - 1)].point;
}

const CRect& CFXImpulseEnvelope::getHandle(int element)
{
    refreshIfStale();
    return records[std::clamp(element, 0, kElementCount - 1)].handle;
}

// Handles are tried before segments because they lie on the segments' ends; where handles overlap,
// the earlier in the list wins. Right of the release point only its handle can be hit, as the held
// line is no element.
int CFXImpulseEnvelope::hitTest(const CPoint& p)
{
    refreshIfStale();
    for (int i : {kStartPoint, kAttackPoint, kReleasePoint})
        if (insideInclusive(records[i].handle, p)) return i;
    if (p.y < top || p.y > bottom) return kNone;
    const CPoint& attack = records[kAttackPoint].point;
    const CPoint& release = records[kReleasePoint].point;
    int candidate = kNone;
    if (p.x >= attack.x && p.x <= release.x)
        candidate = kReleaseSegment;
    else if (p.x >= left && p.x <= attack.x)
        candidate = kAttackSegment;
    // A segment without a curve property is never returned, which is why the drag code may use the
    // curve pointer unchecked.
    if (candidate == kNone || !records[candidate].curve) return kNone;
    const CPoint& a = candidate == kAttackSegment ? records[kStartPoint].point : attack;
    const CPoint& b = candidate == kAttackSegment ? attack : release;
    // A segment without width (attack or release time 0) is no segment to hit.
    if (!(b.x - a.x > 0)) return kNone;
    const float t = float((p.x - a.x) / (b.x - a.x));
    const CPoint on = getCurveCoord(a, b, records[candidate].curve->getCurrentValue(), t);
    if (std::fabs(on.x - p.x) < kSegmentReach && std::fabs(on.y - p.y) < kSegmentReach) return candidate;
    return kNone;
}

// Colours follow hovered, which onMouseMoved leaves alone during a drag, so the grabbed element
// keeps its highlight.
void CFXImpulseEnvelope::draw(CDrawContext* context)
{
    refreshIfStale();
    const CPoint& start = records[kStartPoint].point;
    const CPoint& attack = records[kAttackPoint].point;
    const CPoint& release = records[kReleasePoint].point;
    auto shade = [this](int element) { return hovered == element ? kDisplayTextColor : kDisplayTextColorDARK; };
    auto curveOf = [this](int element) {
        return records[element].curve ? records[element].curve->getCurrentValue() : 0.0f;
    };
    context->setLineWidth(kLineWidth);
    // With attack time 0 the start and attack points share one x, so the segment is left out here
    // and the start handle below.
    if (attackTime > 0)
    {
        context->setFrameColor(shade(kAttackSegment));
        curveLine(context, start, attack, curveOf(kAttackSegment));
    }
    context->setFrameColor(shade(kReleaseSegment));
    // Under one pixel of width there is no room for a bend, so a straight line joins the points.
    if (release.x - attack.x < 1)
        context->line(attack.x, attack.y, release.x, release.y);
    else
        curveLine(context, attack, release, curveOf(kReleaseSegment));
    // The held release level to the end of the response.
    context->setFrameColor(kDisplayTextColorDARK);
    context->line(release.x, release.y, right, release.y);
    for (int i : {kStartPoint, kAttackPoint, kReleasePoint})
    {
        if (i == kStartPoint && !(attackTime > 0)) continue;
        context->setFillColor(shade(i));
        context->drawRoundRect(records[i].handle, kHandleRadius, kDrawFilled);
    }
    setDirty(false);
}

// Opening and closing a gesture both go through here, so the same properties that got beginEdit
// also get endEdit.
template <class F> void CFXImpulseEnvelope::forEachProperty(int element, F&& f)
{
    const Record& rec = records[element];
    for (Arvo::ParameterProperty* p : {rec.curve, rec.level, rec.time})
        if (p) f(p);
}

// Opens the gesture for every property of the element before a value changes. A miss is reported
// as not handled and leaves no drag behind.
long CFXImpulseEnvelope::onMouseDown(const CPoint& where, long buttons)
{
    dragged = hitTest(where);
    if (dragged == kNone) return kMouseNotHandled;
    if (pParentFrame)
    {
        forEachProperty(dragged, [this](Arvo::ParameterProperty* p) { pParentFrame->beginEdit(p); });
        if (listener) listener->controlBeginEdit(this);
    }
    if (buttons & kMouseRight)
    {
        // No moves or release follow: the gesture ends here, with nothing changed.
        if (pParentFrame)
        {
            forEachProperty(dragged, [this](Arvo::ParameterProperty* p) { pParentFrame->endEdit(p); });
            if (listener) listener->controlEndEdit(this);
        }
        dragged = kNone;
        return kMouseHandledNoTrack;
    }
    if (dragged == kAttackSegment || dragged == kReleaseSegment)
    {
        downPoint = where;
        lastMouse = where;
        // The neighbours in the enum are the segment's end points: for kReleaseSegment these are
        // kAttackPoint and kReleasePoint.
        const CPoint& first = records[dragged - 1].point;
        const CPoint& second = records[dragged + 1].point;
        downCurve = float(records[dragged].curve->getCurrentValue_normalized());
        // On a rising segment an upward drag lowers the curve value, on a falling or level one it
        // raises it.
        direction = first.y > second.y ? -1.0f : 1.0f;
        sensitivity = kInitialSensitivity;
        buttonState = buttons;
        // Shifts the start value away from the middle by what onMouseMoved later takes back: 0.3
        // becomes 0.29 here and 0.30 again there, so the curve does not jump on the first move. A
        // straight curve starts in the middle of the snap zone.
        if (std::fabs(downCurve - kStraight) < kStraightEpsilon)
            working = downCurve;
        else
            working = downCurve < kStraight ? downCurve - kDeadZoneShift : downCurve + kDeadZoneShift;
    }
    return kMouseHandled;
}

// Without a drag this only tracks the hover and its readout. In a drag, segments use the distance
// from the press, while handles take the mouse position itself.
long CFXImpulseEnvelope::onMouseMoved(const CPoint& where, long buttons)
{
    if (dragged == kNone)
    {
        const int hit = hitTest(where);
        if (hit != hovered)
        {
            hovered = hit;
            setDirty(true);
        }
        showReadout(hovered);
        return kMouseHandled;
    }
    refreshIfStale();
    Record& rec = records[dragged];
    if (dragged == kAttackSegment || dragged == kReleaseSegment)
    {
        const double dy = downPoint.y - where.y;
        if (buttons != buttonState)
        {
            // Re-based so that the value does not jump when the sensitivity changes.
            const float next = (buttons & kModShift) ? kFineSensitivity : kSensitivity;
            // The result below stays the same: with dy 20, direction 1 and the rate going from
            // 0.005 to 0.0025, working gains 0.05, just what the distance term loses.
            working = float(working + (sensitivity - next) * dy * direction);
            buttonState = buttons;
            sensitivity = next;
        }
        float v = float(working + dy * sensitivity * direction);
        if (v >= kStraight - kSnapZone && v <= kStraight + kSnapZone)
            v = kStraight;
        else
            v += v < kStraight ? kDeadZoneShift : -kDeadZoneShift;
        // A change of buttons or modifiers without movement re-bases but writes no value.
        if (where.x != lastMouse.x || where.y != lastMouse.y)
        {
            rec.curve->setValue_Normalized(v);
            performEdit(rec.curve);
        }
        lastMouse = where;
    }
    else
    {
        const double W = right - left, H = bottom - top;
        if (rec.level && H > 0)
        {
            rec.level->setValue(clamp01(1.0 - (where.y - top) / H));
            performEdit(rec.level);
        }
        if (rec.time && W > 0)
        {
            // This is the attack time as last computed by updatePoints. For a width of 200 and a
            // of 0.25, a release drag 125 pixels from left gives (125 - 50) / 150 = 0.5.
            const double a = attackTime;
            // With the attack over the whole width the release has no room: its time stays.
            const double span = dragged == kAttackPoint ? W : W - a * W;
            if (span > 0)
            {
                const double t = dragged == kAttackPoint ? (where.x - left) / W : (where.x - left - a * W) / span;
                rec.time->setValue(clamp01(t));
                performEdit(rec.time);
            }
        }
    }
    // Recomputed at once, not left to the stale flag, so the next move and the redraw start from
    // the values just written.
    updatePoints();
    setDirty(true);
    if (pParentFrame)
    {
        pParentFrame->doIdleStuff();
        showReadout(dragged);
    }
    return kMouseHandled;
}

// Edits are closed before the listener is told, and dragged is cleared last because
// forEachProperty still needs it.
long CFXImpulseEnvelope::onMouseUp(const CPoint&, long)
{
    if (dragged != kNone && pParentFrame)
    {
        forEachProperty(dragged, [this](Arvo::ParameterProperty* p) { pParentFrame->endEdit(p); });
        if (listener) listener->controlEndEdit(this);
    }
    dragged = kNone;
    hovered = kNone;
    setDirty(true);
    return kMouseHandled;
}

long CFXImpulseEnvelope::onMouseEntered(const CPoint&, long)
{
    return kMouseHandled;
}

long CFXImpulseEnvelope::onMouseExited(const CPoint&, long)
{
    showReadout(kNone);
    return kMouseHandled;
}

// An element outside the cases, such as kNone, leaves the text empty, which blanks the readout
// line.
void CFXImpulseEnvelope::showReadout(int element)
{
    if (!pParentFrame) return;
    char text[Arvo::kDualParameterTextSize] = {};
    switch (element)
    {
    case kStartPoint:
        Arvo::renderPropertyText(records[kStartPoint].level, text, false, true, true);
        break;
    case kAttackSegment:
    case kReleaseSegment:
        Arvo::renderPropertyText(records[element].curve, text, false, true, true);
        break;
    case kAttackPoint:
    case kReleasePoint:
        Arvo::renderDualPropertyText(records[element].level, records[element].time, text);
        break;
    default:
        break;
    }
    // The readout line takes 256 bytes.
    text[Arvo::kParameterTextSize - 1] = 0;
    pParentFrame->setDataReadOutText(text);
}

} // namespace Pavo
