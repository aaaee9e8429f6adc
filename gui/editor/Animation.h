#pragma once
// Small helpers of the toolkit clock: a progress tracker, the frame-rate coefficient of fades, and
// the bent line of envelope views. Main thread only.

#include "graphics/base/CPoint.h"

namespace Pavo
{

class CDrawContext;

class Pavo_Animation
{
public:
    void start();
    // Progress 0..1 since start (modulo the duration when looping).
    float tick();
    bool done() const;

    bool loop = false;
    int duration = 100;
    long currentTime = 0;
    long startTime = 0;
};

// (now - lastTime) / (60 * rate), clamped to 0..1; lastTime becomes now.
float getFPSCoeff(long& lastTime, float rate);
// The point at t on a line from p1 to p2 whose y is bent by the curvature (0: straight).
CPoint getCurveCoord(const CPoint& p1, const CPoint& p2, float curvature, float t);
// Strokes that line with one segment per horizontal pixel in the context's line colour and width.
void curveLine(CDrawContext* context, const CPoint& p1, const CPoint& p2, float curvature);

} // namespace Pavo
