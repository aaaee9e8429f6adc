/*
 * Turns a stored stereo response into the resampled, enveloped one. The constructor converts the
 * times, given as shares of the response, into phase steps per output sample; process then moves
 * readPosition and phase forward together. Both persist between calls, so one object serves one
 * pass.
 */
#include "effects/convolution/ImpulsePreProcessor.h"

CImpulsePreProcessor::CImpulsePreProcessor(float** data, int n, const PARAMETER_SET& set)
    : startLevel(set.startLevel), attackCurve(set.attackCurve), attackLevel(set.attackLevel),
      attackRise(set.attackLevel - set.startLevel), releaseRise(set.releaseLevel - set.attackLevel),
      releaseCurve(set.releaseCurve), releaseLevel(set.releaseLevel), left(data ? data[0] : nullptr),
      right(data ? data[1] : nullptr), length(left && right && n > 0 ? n : 0), step(set.pitchFactor)
{
    // A factor that is not positive would never advance; the engine only gives 0.5 to 2.
    if (!(step > 0.0)) step = 1.0;
    const float attackSpan = float(length) * set.attackTime;
    // The span counts stored samples but phase moves per output sample: length 1000, attack 0.1
    // and step 2 give 2 / 100 = 0.02, so the attack lasts 50 outputs.
    if (attackSpan > 0.0f)
        attackIncrement = float(step / attackSpan);
    else
    {
        attackIncrement = 1.0f;
        phase = 1.0f; // no attack: the start level is never used
    }
    const double releaseSpan = (double(length) - double(attackSpan)) * double(set.releaseTime);
    releaseIncrement = releaseSpan > 1.0 ? float(step / releaseSpan) : 1.0f;
}

int64_t CImpulsePreProcessor::getApproxImpulseLenth() const
{
    return int64_t(double(length) / step);
}

float CImpulsePreProcessor::curve(float x, float k)
{
    // Negative k bows the curve up, positive k down, and 0 is a straight line: at x = 0.5, k = -1
    // gives 0.67 and k = 1 gives 0.33.
    if (k < 0.0f) return (1.0f - k) * x / (1.0f - k * x);
    return 1.0f - (1.0f + k) * (1.0f - x) / (k * (1.0f - x) + 1.0f);
}

void CImpulsePreProcessor::process(float* outL, float* outR, long n)
{
    for (long i = 0; i < n; ++i)
    {
        const int64_t d = int64_t(readPosition);
        const double f = readPosition - double(d);
        // Interpolation also reads the following sample, so the last stored one serves only as a
        // neighbour and positions from it onward are silent.
        if (d + 1 < length)
        {
            float g;
            if (phase < 1.0f)
            {
                g = curve(phase, attackCurve) * attackRise + startLevel;
                phase += attackIncrement;
            }
            else if (phase < 2.0f)
            {
                g = curve(phase - 1.0f, releaseCurve) * releaseRise + attackLevel;
                phase += releaseIncrement;
            }
            else
                g = releaseLevel;
            outL[i] = float((double(left[d]) + double(left[d + 1] - left[d]) * f) * g);
            outR[i] = float((double(right[d]) + double(right[d + 1] - right[d]) * f) * g);
        }
        else
        {
            outL[i] = 0.0f;
            outR[i] = 0.0f;
        }
        readPosition += step;
    }
}
