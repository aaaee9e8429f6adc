/*
 * Keeps the oscillator as a pair (sin, -cos) that each sample rotates by a fixed angle, in
 * separate single- and double-precision states. Frequency and rate changes only alter the angle,
 * so the waveform runs on. Phase jumps act on the single-precision pair alone.
 */
#include "effects/common/SineOSC.h"

#include <algorithm>
#include <cmath>

namespace DSP
{
namespace Generators
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kNyquistMargin = 10.0;
// pi / 2 as the single-precision value it always was.
constexpr double kQuarterTurn = 1.5707963705062866;

float clampUnit(double v)
{
    return std::clamp(static_cast<float>(v), -1.0f, 1.0f);
}
} // namespace

CSineOSC::CSineOSC()
{
    recalculate();
}

void CSineOSC::recalculate()
{
    // A rate of 0 gives angle 0, which stops the rotation instead of dividing by zero.
    const float w = sampleRate > 0.0 ? static_cast<float>(2.0 * kPi * frequency / sampleRate) : 0.0f;
    cosw = std::cos(w);
    sinw = std::sin(w);
    dcosw = cosw;
    dsinw = sinw;
}

void CSineOSC::setFrequency(double hz)
{
    // At 44100 Hz the limit is 22040 Hz.
    GeneratorBase::setFrequency(std::min(hz, sampleRate * 0.5 - kNyquistMargin));
}

void CSineOSC::reset()
{
    x = 0.0f;
    y = -1.0f;
    dx = 0.0;
    dy = -1.0;
    pendingX = 0.0;
    pendingY = -1.0;
    lastOffset = 0.0;
    jumpPending = false;
}

void CSineOSC::setStartOffset(double offset)
{
    GeneratorBase::setStartOffset(offset);
    // Offsets are absolute, so only the change since the last one moves the pair.
    const float d = static_cast<float>(offset - lastOffset);
    if (d == 0.0f)
    {
        pendingX = x;
        pendingY = y;
        return;
    }
    // Each coordinate moves through the angle it stands for.
    const double a = static_cast<double>(d + d) * kPi;
    pendingY = clampUnit(std::sin(static_cast<float>(std::asin(clampUnit(y)) + a)));
    pendingX = clampUnit(std::sin(static_cast<float>(std::asin(clampUnit(x)) + a)));
    lastOffset = offset;
    jumpPending = true;
}

void CSineOSC::setCurrentPhase(double phase)
{
    const float d = static_cast<float>(phase - lastOffset);
    float nx = 0.0f, ny = -1.0f;
    if (d != 0.0f)
    {
        const double a = 2.0 * kPi * d;
        // A difference of 0.25 gives the pair (1, 0).
        nx = clampUnit(std::sin(a));
        ny = clampUnit(std::sin(a - kQuarterTurn));
    }
    pendingX = x = nx;
    pendingY = y = ny;
    jumpPending = false;
    // Later offsets are measured from the phase set here.
    lastOffset = 0.0;
}

} // namespace Generators
} // namespace DSP
