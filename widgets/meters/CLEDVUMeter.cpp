/*
 * Turns linear channel values into lit LED spans blended from a picture. setVUValue leaves one
 * extreme per channel in a slot and raises a count; at draw time consume empties the slots and
 * hands them to the virtual update, which smooths them, converts them to decibels and holds the
 * peaks. drawChannel then lets computeRows turn value and peak into pixel spans, by way of the
 * virtual ledPosition. Levels and peaks live on between updates, while the spans are worked out
 * again at each draw.
 */
#include "widgets/meters/CLEDVUMeter.h"

#include "graphics/context/CDrawContext.h"
#include "graphics/png/CBitmap.h"
#include "gui/editor/TimerService.h"

#include <algorithm>
#include <cmath>

namespace Pavo
{
namespace
{
// A meter's new update is due 40 ms after the last (the 25 ms feed plus slack).
constexpr int64_t kUpdateSlackMs = 40;
constexpr float kSettle = 0.0001f;
constexpr int32_t kDrawModeAdditive = 4;
constexpr int32_t kDrawModeNormal = 3;
constexpr unsigned char kPeakAlpha = 128;
} // namespace

// A failed exchange reloads seen, so the loop tries again only while v still beats what the slot
// now holds; an equal value writes nothing.
void storeExtreme(std::atomic<float>& slot, float v, bool lowest)
{
    float seen = slot.load(std::memory_order_relaxed);
    while ((lowest ? v < seen : v > seen) && !slot.compare_exchange_weak(seen, v, std::memory_order_relaxed))
    {
    }
}

// Falling levels close 0.3 of the gap per call: from 1 towards 0 that gives 0.7, then 0.49. A gap
// below kSettle snaps to x, which ends the tail.
void CLEDVUMeter::smoothLevel(VU_INFO& c, float x)
{
    if (x > c.level) c.level = x;
    else c.level = c.level + 1e-19f + (x - c.level) * kReleaseFactor;
    if (std::fabs(x - c.level) < kSettle) c.level = x;
}

CLEDVUMeter::CLEDVUMeter(const CRect& r, int ch, int pitch, int mb, int mt, CBitmap* left, CBitmap* right)
    : CView(r), leftBitmap(left), rightBitmap(right ? right : left), channels(std::clamp(ch, 1, kMaxChannels)),
      bottomMargin(mb), topMargin(mt), ledPitch(float(std::max(pitch, 1)))
{
    // Without a right picture both pointers name the left one, which is then remembered twice here
    // and forgotten twice in the destructor.
    if (leftBitmap) leftBitmap->remember();
    if (rightBitmap) rightBitmap->remember();
    segments = int((r.getHeight() - double(mb + mt)) / ledPitch);
    for (int i = 0; i < kMaxChannels; ++i)
    {
        CBitmap* b = i == 0 ? leftBitmap : rightBitmap;
        const double w = b ? b->getWidth() : r.getWidth() / channels;
        const double h = b ? b->getHeight() : r.getHeight();
        info[i].rect = CRect(r.left, r.top, r.left + w, r.top + h);
        if (i == 1) info[i].rect.offset(r.getWidth() - w, 0);
        info[i].bitmap = b;
        published[i].store(-1.0f, std::memory_order_relaxed);
    }
}

CLEDVUMeter::CLEDVUMeter(const CLEDVUMeter& o)
    : CView(o), leftBitmap(o.leftBitmap), rightBitmap(o.rightBitmap), segments(o.segments), channels(o.channels),
      bottomMargin(o.bottomMargin), topMargin(o.topMargin), range(o.range), headroom(o.headroom),
      ledPitch(o.ledPitch), knee(o.knee)
{
    if (leftBitmap) leftBitmap->remember();
    if (rightBitmap) rightBitmap->remember();
    for (int i = 0; i < kMaxChannels; ++i)
    {
        info[i].rect = o.info[i].rect;
        info[i].bitmap = o.info[i].bitmap;
        published[i].store(-1.0f, std::memory_order_relaxed);
    }
}

CLEDVUMeter::~CLEDVUMeter()
{
    if (leftBitmap) leftBitmap->forget();
    if (rightBitmap) rightBitmap->forget();
}

void CLEDVUMeter::setVUValue(const float* values, int count)
{
    if (!values) return;
    const int n = std::min(channels, count);
    for (int i = 0; i < n; ++i)
    {
        // A fresh slot (-1) takes the first value as it is.
        float seen = published[i].load(std::memory_order_relaxed);
        // The reduction meter depends on this step: it keeps the lowest value, and no gain of 0 or
        // more is below -1, so storeExtreme alone would leave the slot empty.
        if (seen < 0.0f && published[i].compare_exchange_strong(seen, values[i], std::memory_order_relaxed)) continue;
        storeExtreme(published[i], values[i], reduction);
    }
    // Raised after the slots are written: the release pairs with the acquire in consume, so a
    // reader that sees the new count also sees those values.
    publishedCount.fetch_add(1, std::memory_order_release);
}

bool CLEDVUMeter::isDirty() const
{
    return publishedCount.load(std::memory_order_acquire) != consumedCount || CView::isDirty();
}

bool CLEDVUMeter::consume()
{
    // Read before the slots are emptied: an update that arrives in between moves the count on
    // again, so the meter stays dirty and draws once more.
    const uint32_t count = publishedCount.load(std::memory_order_acquire);
    if (count == consumedCount) return false;
    consumedCount = count;
    float values[kMaxChannels] = {};
    for (int i = 0; i < channels; ++i)
        values[i] = std::max(0.0f, published[i].exchange(-1.0f, std::memory_order_relaxed));
    update(values, channels, Pavo_getTicks());
    return true;
}

float CLEDVUMeter::fallSince(int64_t now) const
{
    // The stamp lies kUpdateSlackMs after the last update, so adding the slack back leaves the
    // elapsed time. Peaks fall by half the range per second: 25 ms at range 90 gives 0.025 * 45 =
    // 1.125 dB.
    if (updateStamp != 0 || now < 1) return float(int32_t(now - updateStamp + kUpdateSlackMs)) * 0.001f * (range / 2);
    return 1.0f;
}

void CLEDVUMeter::update(const float* values, int count, int64_t now)
{
    const float fall = fallSince(now);
    for (int i = 0; i < std::min(channels, count); ++i)
    {
        VU_INFO& c = info[i];
        smoothLevel(c, values[i]);
        // 0 dB lands on range: at range 90 a level of 0.5 is -6.02 dB and gives 83.98. The 1e-30
        // floor keeps log10 away from 0, and the clamp turns silence into 0.
        c.value = std::clamp(20.0f * std::log10(std::max(c.level, 1e-30f)) + range, 0.0f, range + headroom);
        if (c.value >= c.peak)
        {
            c.peak = c.value;
            c.peakTime = now;
        }
        else if (c.peakTime + kPeakHoldMs < now)
        {
            c.peak = c.peak - fall;
        }
    }
    updateStamp = now + kUpdateSlackMs;
    setDirty(true);
}

// With 32 segments, range 90, headroom 6 and knee 0.857, a value of 45 gives 0.5 * 31 * 0.857 =
// 13.28, and 93 gives (0.857 + 0.5 * 0.143) * 31 = 28.78.
float CLEDVUMeter::ledPosition(float v) const
{
    const float e = float(segments - 1);
    if (v > range) return (knee + std::min(1.0f, (v - range) / headroom) * (1.0f - knee)) * e;
    if (v <= 0) return -1.0f;
    return (v / range) * e * knee;
}

float CLimiterGainReductionVU::ledPosition(float v) const
{
    const float e = float(segments - 1);
    if (v > 0) return (knee + std::min(1.0f, (v - range) / std::max(headroom, 1e-6f)) * (1.0f - knee)) * e;
    if (v == 0) return -1.0f;
    return (v / -range) * e * knee;
}

// Spans count pixels from the end where the meter starts to light, so one calculation serves both
// drawing directions. With pitch 6, bottomMargin 4 and position 2.5, three LEDs are fully lit
// (litHeight 3 * 6 + 4 = 22) and the next one, from 22 to 27, gets alpha 127.
void CLEDVUMeter::computeRows(VU_INFO& c) const
{
    const float p = ledPitch;
    const int mb = bottomMargin, mt = topMargin, n = segments;
    const float g = ledPosition(c.value);
    c.litHeight = 0;
    c.partialAlpha = 0;
    if (g >= 0)
    {
        const int f = int(g);
        c.partialAlpha = int((g - float(f)) * 255.0f);
        c.litHeight = int(float(f + 1) * p + float(mb)) + (f == n ? mt : 0);
        if (c.partialAlpha > 0)
        {
            const int s = f == 0 ? int(p) : int(float(mb) + float(f + 1) * p);
            c.partialFirst = s;
            c.partialLast = int(float(s) - 1 + p) + (f == n - 1 ? mt : 0);
        }
    }
    const float pg = ledPosition(c.peak);
    c.peakShown = false;
    if (pg >= 0 && c.peak != 0)
    {
        int k = int(pg);
        // A peak between two LEDs goes to the further one: 2.5 gives k = 3, the same LED that a
        // value of 2.5 lights partially.
        if (int((pg - float(k)) * 255.0f) != 0) ++k;
        c.peakShown = k >= 0;
        const int t = k == 0 ? 0 : int(float(mb) + float(k) * p);
        c.peakFirst = t;
        c.peakLast = int(float(t) - 1 + p) + (k == n ? mt : 0);
    }
}

void CLEDVUMeter::drawChannel(CDrawContext* ctx, VU_INFO& c)
{
    computeRows(c);
    if (!c.bitmap) return;
    const double L = c.rect.left, T = c.rect.top, R = c.rect.right, B = c.rect.bottom;
    if (c.litHeight > 0)
        c.bitmap->drawAlphaBlend(ctx, CRect(L, B + 1 - c.litHeight, R, B), CPoint(0, std::max(0.0, B - c.litHeight - T)),
                                 255);
    if (c.partialAlpha > 0)
        c.bitmap->drawAlphaBlend(ctx, CRect(L, B - c.partialLast, R, B - c.partialFirst),
                                 CPoint(0, std::max(0.0, B - c.partialLast - 1 - T)),
                                 static_cast<unsigned char>(c.partialAlpha));
    if (c.peakShown)
        c.bitmap->drawAlphaBlend(ctx, CRect(L, B - c.peakLast, R, B - c.peakFirst),
                                 CPoint(0, std::max(0.0, B - c.peakLast - 1 - T)), kPeakAlpha);
}

void CLEDVUMeter::draw(CDrawContext* context)
{
    consume();
    context->setDrawMode(kDrawModeAdditive);
    for (int i = 0; i < channels; ++i) drawChannel(context, info[i]);
    context->setDrawMode(kDrawModeNormal);
    // Clears the flag that update set during this draw; values published since consume still count
    // as dirty through publishedCount.
    CView::setDirty(false);
}

bool CLEDVUMeter::isTypeOf(const char* name) const
{
    return sameName(name, "CLEDVUMeter") || CView::isTypeOf(name);
}

CLimiterGainReductionVU::CLimiterGainReductionVU(const CRect& r, int ch, int pitch, int mb, int mt, CBitmap* left,
                                                 CBitmap* right)
    : CLEDVUMeter(r, ch, pitch, mb, mt, left, right)
{
    reduction = true;
}

void CLimiterGainReductionVU::update(const float* values, int count, int64_t now)
{
    const float fall = fallSince(now);
    for (int i = 0; i < std::min(channels, count); ++i)
    {
        VU_INFO& c = info[i];
        smoothLevel(c, values[i]);
        c.value = std::clamp(20.0f * std::log10(std::max(c.level, 1e-30f)), -range, headroom);
        if (c.value <= c.peak)
        {
            c.peak = c.value;
            c.peakTime = now;
        }
        else if (c.peakTime + kPeakHoldMs < now)
        {
            // The held reduction is the lowest value, so it recovers upwards, and min stops it at
            // 0, where no peak is shown.
            c.peak = std::min(0.0f, c.peak + fall);
        }
    }
    updateStamp = now + kUpdateSlackMs;
    setDirty(true);
}

void CLimiterGainReductionVU::drawChannel(CDrawContext* ctx, VU_INFO& c)
{
    computeRows(c);
    if (!c.bitmap) return;
    const double L = c.rect.left, T = c.rect.top, R = c.rect.right;
    // The spans apply directly from T downwards, so the bottomMargin counted at their start is the
    // gap above the first LED here.
    if (c.litHeight > 0) c.bitmap->drawAlphaBlend(ctx, CRect(L, T, R, T - 1 + c.litHeight), CPoint(0, 0), 255);
    if (c.partialAlpha > 0)
        c.bitmap->drawAlphaBlend(ctx, CRect(L, T + c.partialFirst, R, T + c.partialLast),
                                 CPoint(0, std::max(0, c.partialFirst - 1)), static_cast<unsigned char>(c.partialAlpha));
    if (c.peakShown)
        c.bitmap->drawAlphaBlend(ctx, CRect(L, T + c.peakFirst, R, T + c.peakLast),
                                 CPoint(0, std::max(0, c.peakFirst - 1)), kPeakAlpha);
}

} // namespace Pavo
