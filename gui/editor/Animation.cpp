/*
 * Turns toolkit ticks into progress and fade steps, and strokes a bent line through points from
 * getCurveCoord. Call start before tick; done judges by the time that the last tick stored, so it
 * needs tick to be called regularly.
 */
#include "gui/editor/Animation.h"

#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"
#include "gui/editor/TimerService.h"

#include <algorithm>

namespace Pavo
{

namespace
{
constexpr float kFramesPerSecond = 60.0f;
}

void Pavo_Animation::start()
{
    startTime = currentTime = Pavo_getTicks();
}

float Pavo_Animation::tick()
{
    currentTime = Pavo_getTicks();
    const long span = duration > 0 ? duration : 1;
    long elapsed = currentTime - startTime;
    // Looping wraps before the clamp: with duration 100, 250 elapsed ticks become 50, progress
    // 0.5, and 1.0 is not reached.
    if (loop) elapsed %= span;
    elapsed = std::clamp<long>(elapsed, 0, span);
    return static_cast<float>(elapsed) / static_cast<float>(span);
}

bool Pavo_Animation::done() const
{
    return !loop && currentTime - startTime > duration;
}

float getFPSCoeff(long& lastTime, float rate)
{
    const long now = Pavo_getTicks();
    const float denominator = kFramesPerSecond * rate;
    float coeff = denominator > 0.0f ? static_cast<float>(now - lastTime) / denominator : 1.0f;
    lastTime = now;
    return std::clamp(coeff, 0.0f, 1.0f);
}

CPoint getCurveCoord(const CPoint& p1, const CPoint& p2, float c, float t)
{
    float f;
    // Both branches give 0 at t = 0 and 1 at t = 1, so the ends stay fixed. At t = 0.5, c = 1
    // gives 1/3 and c = -1 gives 2/3.
    if (c < 0.0f)
        f = (1.0f - c) * t / (1.0f - c * t);
    else
        f = 1.0f - (1.0f + c) * (1.0f - t) / (c * (1.0f - t) + 1.0f);
    const float x = static_cast<float>(p1.x) + static_cast<float>(p2.x - p1.x) * t;
    const float y = static_cast<float>(p1.y) + static_cast<float>(p2.y - p1.y) * f;
    return CPoint(x, y);
}

void curveLine(CDrawContext* context, const CPoint& p1, const CPoint& p2, float curvature)
{
    if (!context || !context->getRenderer()) return;
    const double span = p2.x - p1.x;
    // The negated test refuses NaN too, and a span of at least 1 keeps n, the divisor below, from
    // being 0.
    if (!(span >= 1.0) || span > 1.0e6) return;
    const int n = static_cast<int>(span);
    QuarnAGG* r = context->getRenderer();
    const CPoint& offset = context->getOffset();
    r->resetPath();
    r->moveTo(p1.x + offset.x, p1.y + offset.y);
    for (int i = 0; i <= n; ++i)
    {
        const CPoint p = getCurveCoord(p1, p2, curvature, static_cast<float>(i) / static_cast<float>(n));
        r->lineTo(p.x + offset.x, p.y + offset.y);
    }
    r->drawPath(QuarnAGG::StrokeOnly);
    r->resetPath();
}

} // namespace Pavo
