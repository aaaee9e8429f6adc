#include "dsp/CrossFader.h"

#include <cmath>

namespace DSP
{
namespace
{
inline float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

void CCrossFader::processReplace_FXMix(float** wet, float** dry, long n)
{
    if (!wet || !dry || !wet[0] || !wet[1] || !dry[0] || !dry[1] || n < 1) return;
    float* wl = wet[0];
    float* wr = wet[1];
    const float* dl = dry[0];
    const float* dr = dry[1];
    if (std::fabs(static_cast<double>(targetPosition) - currentPosition) >= 1e-6)
    {
        float c = currentPosition;
        for (long i = 0; i < n; ++i)
        {
            const float next = static_cast<float>(c + (static_cast<double>(targetPosition) - c) * 0.005);
            // The step falls below half an ulp some 3e-6 short of the target, before the 1e-6 test
            // passes: without this the mix would never settle onto its exact gains.
            c = next == c ? targetPosition : next;
            const float wg = clamp01(2.0f * c);
            const float dg = clamp01(2.0f * (1.0f - c));
            wl[i] = wl[i] * wg + dl[i] * dg;
            wr[i] = wr[i] * wg + dr[i] * dg;
        }
        currentPosition = c;
        return;
    }
    const float wg = clamp01(2.0f * targetPosition);
    const float dg = clamp01(2.0f * (1.0f - targetPosition));
    for (long i = 0; i < n; ++i)
    {
        wl[i] = wl[i] * wg + dl[i] * dg;
        wr[i] = wr[i] * wg + dr[i] * dg;
    }
}

} // namespace DSP
