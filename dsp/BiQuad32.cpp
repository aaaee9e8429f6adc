/*
 * Runs a second-order low-pass over blocks of samples and hides coefficient changes behind a
 * crossfade. set_TP2 saves the running filter, coefficients and history, as the old one and raises
 * pending. The next DoBiQuad then runs both filters, blends old into new and clears pending; later
 * blocks run the new filter alone.
 */
#include "dsp/BiQuad32.h"

#include <algorithm>
#include <cmath>

void CBiQuad_32::set_TP2(float cutoff, float damping)
{
    // Of several changes before the next block, only the first saves the old filter, so the fade
    // starts from the one last heard.
    if (!pending)
    {
        oldA0 = a0;
        oldA1 = a1;
        oldA2 = a2;
        oldB1 = b1;
        oldB2 = b2;
        oldW1 = w1;
        oldW2 = w2;
    }
    pending = 1;
    const double rate = 1.0 / reciprocalRate;
    // Staying below half the rate keeps tan away from its pole.
    const double f = std::max(0.0, std::min(static_cast<double>(cutoff), 0.499 * rate));
    const double K = std::tan(M_PI * f / rate);
    const double K2 = K * K;
    const double n = K2 + damping * K + 1.0;
    a0 = static_cast<float>(K2 / n);
    a1 = static_cast<float>(2.0 * K2 / n);
    a2 = static_cast<float>(K2 / n);
    // b1 and b2 are stored with their signs turned, so the loops add the feedback terms.
    b1 = static_cast<float>(-2.0 * (K2 - 1.0) / n);
    b2 = static_cast<float>(-(K2 - damping * K + 1.0) / n);
}

void CBiQuad_32::suspend()
{
    w1 = w2 = oldW1 = oldW2 = 0.0f;
    std::fill(scratch, scratch + kScratch, 0.0f);
}

void CBiQuad_32::DoBiQuad(float* in, float* out, int n)
{
    if (!in || !out || n < 1) return;
    if (pending)
    {
        // The old filter runs from the history at the moment of the change.
        const int m = std::min(n, kScratch);
        float v1 = oldW1, v2 = oldW2;
        for (int i = 0; i < m; ++i)
        {
            const float w = in[i] + oldB1 * v1 + oldB2 * v2;
            // The old output goes to scratch before the new filter writes, so in and out may be
            // the same buffer.
            scratch[i] = oldA0 * w + oldA1 * v1 + oldA2 * v2;
            v2 = v1;
            v1 = w;
        }
        oldW1 = v1;
        oldW2 = v2;
        float s1 = w1, s2 = w2;
        for (int i = 0; i < n; ++i)
        {
            const float w = in[i] + b1 * s1 + b2 * s2;
            out[i] = a0 * w + a1 * s1 + a2 * s2;
            s2 = s1;
            s1 = w;
        }
        w1 = s1;
        w2 = s2;
        const int head = std::min(n, 10);
        for (int i = 0; i < head; ++i)
            out[i] = scratch[i];
        if (m > 10)
        {
            // The first 10 samples stay purely old, then the new share climbs by 1/d: with m = 30,
            // d is 20, sample 10 is still all old and sample 29 is 19/20 new.
            const int d = m - 10;
            for (int i = 0; i <= m - 11; ++i)
                out[10 + i] =
                    scratch[10 + i] * static_cast<float>(d - i) / d + out[10 + i] * static_cast<float>(i) / d;
        }
        pending = 0;
    }
    else
    {
        float s1 = w1, s2 = w2;
        for (int i = 0; i < n; ++i)
        {
            const float w = in[i] + b1 * s1 + b2 * s2;
            out[i] = a0 * w + a1 * s1 + a2 * s2;
            s2 = s1;
            s1 = w;
        }
        w1 = s1;
        w2 = s2;
    }
    // A NaN or infinity in the input would otherwise stay in the recursion for ever.
    if (!std::isfinite(w1) || !std::isfinite(w2)) w1 = w2 = 0.0f;
    if (!std::isfinite(oldW1) || !std::isfinite(oldW2)) oldW1 = oldW2 = 0.0f;
    // Flushing tiny history to zero keeps a decaying tail out of the slow denormal range.
    if (std::fabs(w1) < 1e-34f) w1 = 0.0f;
    if (std::fabs(oldW1) < 1e-34f) oldW1 = 0.0f;
}
