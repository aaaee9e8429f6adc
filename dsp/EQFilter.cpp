#include "dsp/EQFilter.h"

#include <cmath>

namespace DSP
{
namespace Filter
{

void CEQFilter::update_coeffs(int t, float f, float qValue, float gain, bool bandwidth)
{
    type = t;
    frequency = f;
    q = qValue;
    gainDb = gain;
    qIsBandwidth = bandwidth;
    compute();
}

void CEQFilter::setFilterType(int t)
{
    type = t;
    compute();
}

void CEQFilter::setGain(float gain)
{
    gainDb = gain;
    compute();
}

void CEQFilter::SetQ(float qValue)
{
    q = qValue;
    compute();
}

void CEQFilter::setQIsBandWidth(bool bandwidth)
{
    qIsBandwidth = bandwidth;
    compute();
}

void CEQFilter::setSampleRate(long rate)
{
    sampleRate = static_cast<float>(rate);
    compute();
}

void CEQFilter::Clear()
{
    for (int i = 0; i < 4; ++i)
        state0[i] = state1[i] = 0.0f;
}

void CEQFilter::compute()
{
    // A Q of 0 or below, an unknown type or a bad rate would give infinities that the recursion keeps
    // for ever: leave the coefficients as they were.
    if (!(sampleRate > 0.0f) || !(q > 0.0f) || type < kLowPass || type > kHighShelf) return;
    const double f = std::fmin(std::fmax(static_cast<double>(frequency), 5.0), 22000.0);
    const double w0 = 2.0 * M_PI * f / sampleRate;
    const double s = std::sin(w0);
    const double c = std::cos(w0);
    double alpha = s / (2.0 * q);
    if (qIsBandwidth) alpha = s * std::sinh(std::log(2.0) / 2.0 * q * w0 / s);

    double b0, b1, b2, a0, a1, a2;
    if (type <= kAllPass)
    {
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        switch (type)
        {
        case kLowPass:
            b0 = b2 = (1.0 - c) / 2.0;
            b1 = 1.0 - c;
            break;
        case kHighPass:
            b0 = b2 = (1.0 + c) / 2.0;
            b1 = -(1.0 + c);
            break;
        case kBandPassSkirt:
            b0 = s / 2.0;
            b1 = 0.0;
            b2 = -s / 2.0;
            break;
        case kBandPass:
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
        case kNotch:
            b0 = 1.0;
            b1 = -2.0 * c;
            b2 = 1.0;
            break;
        default: // all-pass
            b0 = 1.0 - alpha;
            b1 = -2.0 * c;
            b2 = 1.0 + alpha;
            break;
        }
    }
    else
    {
        const double A = std::pow(10.0, gainDb / 40.0);
        // The shelves take Q here even with the bandwidth flag.
        const double g = std::sqrt(A) * s / q;
        if (type == kPeaking)
        {
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * c;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha / A;
        }
        else if (type == kLowShelf)
        {
            b0 = A * ((A + 1) - (A - 1) * c + g);
            b1 = 2 * A * ((A - 1) - (A + 1) * c);
            b2 = A * ((A + 1) - (A - 1) * c - g);
            a0 = (A + 1) + (A - 1) * c + g;
            a1 = -2 * ((A - 1) + (A + 1) * c);
            a2 = (A + 1) + (A - 1) * c - g;
        }
        else
        {
            b0 = A * ((A + 1) + (A - 1) * c + g);
            b1 = -2 * A * ((A - 1) + (A + 1) * c);
            b2 = A * ((A + 1) + (A - 1) * c - g);
            a0 = (A + 1) - (A - 1) * c + g;
            a1 = 2 * ((A - 1) - (A + 1) * c);
            a2 = (A + 1) - (A - 1) * c - g;
        }
    }
    c0 = static_cast<float>(b0 / a0);
    c1 = static_cast<float>(b1 / a0);
    c2 = static_cast<float>(b2 / a0);
    c3 = static_cast<float>(a1 / a0);
    c4 = static_cast<float>(a2 / a0);
}

} // namespace Filter
} // namespace DSP
