/*
 * Draws the compressor's transfer curve and animates it. parameterChanged converts the property
 * values into a depth in dB below full scale and a slope, and stores them as atomic targets. Each
 * draw moves the shown values halfway to those targets, lets curve turn them into three corner
 * points, and keeps the view dirty until both have settled. The shown values belong to the drawing
 * side alone.
 */
#include "effects/compressor/RatioDisplay.h"

#include "core/params/ParameterProperty.h"
#include "dsp/AntiDenormal.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/context/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace Pavo
{
namespace
{
constexpr float kGlide = 0.5f;
constexpr float kSettled = 0.001f;
constexpr unsigned char kFillAlpha = 64;
constexpr double kCurveWidth = 3;
// The filled area runs this far past the view on three sides; the clip trims it.
constexpr double kOverhang = 10;

float decibels(float gain)
{
    return 20.0f * std::log10(gain);
}
} // namespace

CRatioDisplay::CRatioDisplay(const CRect& r, Arvo::ParameterProperty* ratioProperty,
                             Arvo::ParameterProperty* thresholdProperty)
    : CView(r), ratio(ratioProperty), threshold(thresholdProperty), scale(float(r.getWidth()))
{
    if (ratio) ratio->AddListener(this, true);
    if (threshold) threshold->AddListener(this, true);
}

CRatioDisplay::~CRatioDisplay()
{
    // The properties must not keep a pointer to a destroyed view.
    if (ratio) ratio->ForgetListener(this);
    if (threshold) threshold->ForgetListener(this);
}

void CRatioDisplay::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    if (property == threshold)
    {
        // A minimum of 0 (silence) would make the axis endless: it then reaches as deep as the slider.
        const float minimum = property->getMin();
        const float deepest = minimum > 0.0f ? std::fabs(decibels(minimum)) : kDeepestThresholdDb;
        const float s = deepest + kSpanMarginDb;
        const float value = property->getCurrentValue();
        // Value 0.1 gives a depth of 20. Zero has no finite level and goes to the far end of the
        // axis, and thresholds above 1 are clamped to depth 0.
        const float depth = value > 0.0f ? -decibels(value) : s;
        span.store(s, std::memory_order_relaxed);
        scale.store(s, std::memory_order_relaxed);
        depthTarget.store(std::clamp(depth, 0.0f, s), std::memory_order_relaxed);
    }
    else if (property == ratio)
    {
        const float value = property->getCurrentValue();
        // Ratio 4 gives 0.25; zero, negative and NaN ratios draw as limiting and never reach the
        // division.
        slopeTarget.store(value >= kLimitingRatio || !(value > 0.0f) ? kLimitingSlope : 1.0f / value,
                          std::memory_order_relaxed);
    }
    else
    {
        return;
    }
    setDirty(true);
}

CRatioDisplay::Curve CRatioDisplay::curve() const
{
    const double S = scale.load(std::memory_order_relaxed), U = span.load(std::memory_order_relaxed);
    const double D = depthShown, P = slopeShown;
    const double left = size.left, right = size.right, top = size.top, bottom = size.bottom;
    // For a 116 by 116 view with span 58, depth 24 and slope 0.25, the knee lies 68 right and 68
    // up, and the end is 12 higher, at 80.
    const double r = S > 0 ? (right - left) / S * (S - D) : 0;
    Curve c;
    c.origin = CPoint(left, bottom);
    c.knee = CPoint(left + r, bottom - r);
    c.end = CPoint(right, bottom - ((U > 0 ? D / U : 0) * P * (bottom - top) + r));
    return c;
}

void CRatioDisplay::draw(CDrawContext* context)
{
    const float depth = depthTarget.load(std::memory_order_relaxed);
    const float slope = slopeTarget.load(std::memory_order_relaxed);
    // From 0 towards 24 the depth shows 12, 18, 21 and so on, and is within kSettled after 15
    // frames.
    depthShown += (depth - depthShown) * kGlide + DSP::kAntiDenormal;
    slopeShown += (slope - slopeShown) * kGlide + DSP::kAntiDenormal;

    const CRect oldClip = context->getLocalClipRect();
    CRect clip = size;
    clip.bound(oldClip);
    context->setClipRect(clip);
    CColor fill = kDisplayColor4;
    fill.alpha = kFillAlpha;
    context->setFrameColor(kDisplayColor4);
    context->setFillColor(fill);
    context->setLineWidth(kCurveWidth);
    const Curve c = curve();
    const CPoint points[6] = {c.origin,
                              c.knee,
                              c.end,
                              CPoint(size.right + kOverhang, c.end.y),
                              CPoint(size.right + kOverhang, size.bottom + kOverhang),
                              CPoint(size.left - kOverhang, size.bottom + kOverhang)};
    context->drawPolygon(points, 6, kDrawFilledAndStroked, true);
    context->setLineWidth(1);
    context->setClipRect(oldClip);

    const bool moving = std::fabs(depth - depthShown) > kSettled || std::fabs(slope - slopeShown) > kSettled;
    // While a value still moves, the flag stays set and asks for another frame; once settled, it
    // is cleared.
    CView::setDirty(moving);
}

} // namespace Pavo
