/*
 * Shows one or two channels as LED bars in a direction chosen by orientation, and a clip lamp that
 * fades out. setVUValue does the smoothing, decibel conversion and peak hold at once and marks the
 * view dirty; draw later has litFor turn each channel into spans and places them from the left,
 * right or top. Both work directly on the same channel state with no hand-over between threads, so
 * they belong on one thread.
 */
#include "widgets/meters/Pavo_SimpleLED_VU2.h"

#include "graphics/context/CDrawContext.h"
#include "graphics/png/CBitmap.h"
#include "gui/editor/TimerService.h"
#include "widgets/meters/CLEDVUMeter.h"

#include <algorithm>
#include <cmath>

namespace Pavo
{
namespace
{
constexpr int64_t kUpdateSlackMs = 40;
constexpr int32_t kDrawModeAdditive = 4;
constexpr int32_t kDrawModeNormal = 3;
constexpr unsigned char kPeakAlpha = 128;
} // namespace

Pavo_SimpleLED_VU2::Pavo_SimpleLED_VU2(const CRect& r, int ch, long orient, int ledPitch, int m1, int m2, CBitmap* b)
    : CView(r), leds(b), channelCount(std::clamp(ch, 1, 2)), orientation(orient), firstMargin(m1), secondMargin(m2),
      pitch(float(std::max(ledPitch, 1)))
{
    if (leds) leds->remember();
    const bool horizontal = orientation == kHorizontalLevel || orientation == kHorizontalReduction;
    const double extent = horizontal ? r.getWidth() : r.getHeight();
    // Only the axis along which the LEDs run counts: 128 pixels with margins of 4 and 4 and a
    // pitch of 6 give 120 / 6 = 20 segments.
    segments = int((extent - (m1 + m2)) / pitch);
    const double w = leds ? leds->getWidth() : r.getWidth(), h = leds ? leds->getHeight() : r.getHeight();
    const bool reduction = orientation == kVerticalReduction || orientation == kHorizontalReduction;
    for (int i = 0; i < 2; ++i)
    {
        // A reduction meter starts at no reduction (gain 1): from 0 its first update would read as a
        // full reduction.
        channels[i].level = reduction ? 1.0f : 0.0f;
        channels[i].rect = CRect(r.left, r.top, r.left + w, r.top + h);
        if (i == 1)
        {
            // The second channel sits against the opposite edge: the bottom one for horizontal
            // bars, the right one for vertical bars.
            if (horizontal) channels[i].rect.offset(0, r.getHeight() - h);
            else channels[i].rect.offset(r.getWidth() - w, 0);
        }
    }
}

Pavo_SimpleLED_VU2::~Pavo_SimpleLED_VU2()
{
    if (leds) leds->forget();
}

void Pavo_SimpleLED_VU2::setVUValue(const float* values, int count)
{
    if (!values) return;
    const int64_t now = Pavo_getTicks();
    // The slack cancels the one added to the stamp, which leaves the time since the last call; the
    // first call has no stamp to measure from and takes a fixed step of 1.
    const float fall = (updateStamp != 0 || now < 1)
                           ? float(int32_t(now - updateStamp + kUpdateSlackMs)) * 0.001f * (range / 2)
                           : 1.0f;
    const bool reduction = orientation == kVerticalReduction || orientation == kHorizontalReduction;
    for (int i = 0; i < std::min(channelCount, count); ++i)
    {
        Channel& c = channels[i];
        const float x = values[i];
        // Deeper reduction or a louder level shows at once, and the way back is eased: a reduction
        // meter at 0.4 that gets 1 moves to 0.4 + 0.6 * 0.3 = 0.58.
        const bool jump = reduction ? x < c.level : x > c.level;
        if (jump) c.level = x;
        else c.level = c.level + 1e-19f + (x - c.level) * CLEDVUMeter::kReleaseFactor;
        if (std::fabs(x - c.level) < 0.0001f) c.level = x;
        const float d = std::clamp(20.0f * std::log10(std::max(c.level, 1e-30f)) + range, 0.0f, range);
        // Turning the scale round makes reduction grow upwards from 0, so the peak code below
        // serves both kinds. At range 60 a gain of 0.5 gives d = 53.98 and a value of 6.02.
        c.value = reduction ? range - d : d;
        if (c.value >= c.peak)
        {
            c.peak = c.value;
            c.peakTime = now;
        }
        else if (c.peakTime + CLEDVUMeter::kPeakHoldMs < now)
        {
            c.peak -= fall;
        }
    }
    updateStamp = now + kUpdateSlackMs;
    setDirty(true);
    if (linked) linked->setDirty(true);
}

// Works in pixels from the end where the bar starts, whatever the orientation. With 20 segments,
// range 60, firstMargin 4 and pitch 6, a value of 7.5 gives g = 2.5: length is 4 + 3 * 6 = 22, and
// the LED from 22 to 27 is blended at alpha 127.
Pavo_SimpleLED_VU2::Lit Pavo_SimpleLED_VU2::litFor(const Channel& c) const
{
    Lit lit;
    const int n = segments, m1 = firstMargin, m2 = secondMargin;
    if (range > 0 && c.value / range != 0)
    {
        const float g = float(n) * c.value / range;
        const int f = int(g);
        lit.partialAlpha = int((g - float(f)) * 255.0f);
        lit.length = int(float(m1) + float(f + 1) * pitch) + (f == n ? m2 : 0);
        if (lit.partialAlpha > 0)
        {
            lit.partialFirst = f == 0 ? int(pitch) : int(float(m1) + float(f + 1) * pitch);
            lit.partialLast = int(float(lit.partialFirst) - 1 + pitch) + (f == n - 1 ? m2 : 0);
        }
    }
    if (c.peak != 0 && range > 0)
    {
        const float pg = float(n) * c.peak / range;
        int k = int(pg);
        // Rounds up to the LED that is partially lit; an exact position stays on the last full
        // one, so in the example above a peak of 9 gives k = 3 and also spans 22 to 27.
        if (int((pg - float(k)) * 255.0f) != 0) ++k;
        lit.peakShown = true;
        lit.peakFirst = k == 0 ? 0 : int(float(m1) + float(k) * pitch);
        lit.peakLast = int(float(lit.peakFirst) - 1 + pitch) + (k == n ? m2 : 0);
    }
    return lit;
}

void Pavo_SimpleLED_VU2::draw(CDrawContext* context)
{
    if (!leds || orientation == 0)
    {
        // Cleared even though nothing is drawn, or the view would go on asking for a redraw.
        CView::setDirty(false);
        return;
    }
    context->setDrawMode(kDrawModeAdditive);
    const double W = leds->getWidth();
    for (int i = 0; i < channelCount; ++i)
    {
        const Channel& c = channels[i];
        const Lit lit = litFor(c);
        const double L = c.rect.left, T = c.rect.top, R = c.rect.right, B = c.rect.bottom;
        auto blend = [&](CRect dest, CPoint from, unsigned char alpha) {
            // A span that starts before the picture starts one pixel further in.
            if (from.x < 0)
            {
                from.x = 0;
                dest.left += 1;
            }
            if (dest.right > dest.left && dest.bottom > dest.top) leds->drawAlphaBlend(context, dest, from, alpha);
        };
        if (orientation == kHorizontalLevel)
        {
            if (lit.length > 0) blend(CRect(L, T, L + lit.length, B), CPoint(0, 0), 255);
            if (lit.partialAlpha > 0)
                blend(CRect(L + lit.partialFirst, T, L + lit.partialLast, B), CPoint(lit.partialFirst, 0),
                      static_cast<unsigned char>(lit.partialAlpha));
            if (lit.peakShown)
                blend(CRect(L + lit.peakFirst, T, L + lit.peakLast, B), CPoint(lit.peakFirst, 0), kPeakAlpha);
        }
        else if (orientation == kHorizontalReduction)
        {
            // Each channel's rect is as wide as the picture, so the same distance back from R on
            // the screen and from W in the picture meets the same LED.
            if (lit.length > 0) blend(CRect(R - lit.length, T, R, B), CPoint(W - lit.length, 0), 255);
            if (lit.partialAlpha > 0)
                blend(CRect(R - 1 - lit.partialLast, T, R - 1 - lit.partialFirst, B),
                      CPoint(W - 1 - lit.partialLast, 0), static_cast<unsigned char>(lit.partialAlpha));
            if (lit.peakShown)
                blend(CRect(R - 1 - lit.peakLast, T, R - 1 - lit.peakFirst, B), CPoint(W - 1 - lit.peakLast, 0),
                      kPeakAlpha);
        }
        else
        {
            // The remaining orientations, kVerticalReduction among them, light from the top down.
            if (lit.length > 0) blend(CRect(L, T, R, T + lit.length), CPoint(0, 0), 255);
            if (lit.partialAlpha > 0)
                blend(CRect(L, T + lit.partialFirst, R, T + lit.partialLast), CPoint(0, lit.partialFirst),
                      static_cast<unsigned char>(lit.partialAlpha));
            if (lit.peakShown)
                blend(CRect(L, T + lit.peakFirst, R, T + lit.peakLast), CPoint(0, lit.peakFirst), kPeakAlpha);
        }
    }
    context->setDrawMode(kDrawModeNormal);
    CView::setDirty(false);
}

bool Pavo_SimpleLED_VU2::isTypeOf(const char* name) const
{
    return sameName(name, "Pavo_SimpleLED_VU2") || CView::isTypeOf(name);
}

Pavo_ClipLED::Pavo_ClipLED(const CRect& r, CBitmap* lamp) : CView(r)
{
    setBackground(lamp);
}

void Pavo_ClipLED::setValueLR(float left, float right)
{
    // Exactly 1.0 doesn't count as clipping. The fade is applied per call, so its speed follows
    // the rate at which values arrive.
    if (left > 1.0f || right > 1.0f) alpha = 255;
    else alpha = int(float(alpha) * kFade);
    setDirty(true);
}

void Pavo_ClipLED::draw(CDrawContext* context)
{
    // The cap has to come before the cast below, as an unsigned char would wrap 256 to 0.
    alpha = std::min(alpha, 255);
    if (CBitmap* lamp = getBackground())
    {
        context->setDrawMode(kDrawModeAdditive);
        lamp->drawAlphaBlend(context, size, CPoint(0, 0), static_cast<unsigned char>(alpha));
        context->setDrawMode(kDrawModeNormal);
    }
    CView::setDirty(false);
}

} // namespace Pavo
