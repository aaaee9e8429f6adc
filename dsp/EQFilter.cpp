/*
 * Turns filter settings into the five normalised coefficients that tick() runs on. Each setter
 * stores its value and recomputes at once through compute(), which picks one of two design
 * functions and divides the result by a0. The channel states are left alone by a retune and zeroed
 * only by Clear(). Since q starts at 0, the coefficients stay at zero until a positive Q has been
 * set.
 */
#include "dsp/EQFilter.h"

#include <cmath>

namespace DSP
{
namespace Filter
{

namespace
{
// A biquad before its normalisation by a0.
struct Design
{
    double b0, b1, b2, a0, a1, a2;
};

// The types without gain share their poles; only the zeros differ.
Design designFlat(int type, double s, double c, double alpha)
{
    Design d;
    // With alpha above 0, a2/a0 = (1 - alpha) / (1 + alpha) stays below 1 in magnitude, which
    // stability needs.
    d.a0 = 1.0 + alpha;
    d.a1 = -2.0 * c;
    d.a2 = 1.0 - alpha;
    switch (type)
    {
    case CEQFilter::kLowPass:
        d.b0 = d.b2 = (1.0 - c) / 2.0;
        d.b1 = 1.0 - c;
        break;
    case CEQFilter::kHighPass:
        d.b0 = d.b2 = (1.0 + c) / 2.0;
        d.b1 = -(1.0 + c);
        break;
    case CEQFilter::kBandPassSkirt:
        d.b0 = s / 2.0;
        d.b1 = 0.0;
        d.b2 = -s / 2.0;
        break;
    case CEQFilter::kBandPass:
        d.b0 = alpha;
        d.b1 = 0.0;
        d.b2 = -alpha;
        break;
    case CEQFilter::kNotch:
        d.b0 = 1.0;
        d.b1 = -2.0 * c;
        d.b2 = 1.0;
        break;
    default: // all-pass
        // The numerator is the denominator reversed, so the magnitude is 1 at every frequency and
        // only the phase turns.
        d.b0 = 1.0 - alpha;
        d.b1 = -2.0 * c;
        d.b2 = 1.0 + alpha;
        break;
    }
    return d;
}

// The peak and the two shelves.
Design designGained(int type, double s, double c, double alpha, float q, float gainDb)
{
    Design d;
    // A is the square root of the linear gain, because numerator and denominator each contribute
    // one factor: +12 dB gives A = 1.995 and a peak of A * A = 3.98.
    const double A = std::pow(10.0, gainDb / 40.0);
    // The shelves take Q here even with the bandwidth flag.
    const double g = std::sqrt(A) * s / q;
    if (type == CEQFilter::kPeaking)
    {
        d.b0 = 1.0 + alpha * A;
        d.b1 = -2.0 * c;
        d.b2 = 1.0 - alpha * A;
        d.a0 = 1.0 + alpha / A;
        d.a1 = -2.0 * c;
        d.a2 = 1.0 - alpha / A;
    }
    else if (type == CEQFilter::kLowShelf)
    {
        // At DC the b terms sum to 4A²(1 - c) and the a terms to 4(1 - c), a gain of A²; at
        // Nyquist the gain is 1.
        d.b0 = A * ((A + 1) - (A - 1) * c + g);
        d.b1 = 2 * A * ((A - 1) - (A + 1) * c);
        d.b2 = A * ((A + 1) - (A - 1) * c - g);
        d.a0 = (A + 1) + (A - 1) * c + g;
        d.a1 = -2 * ((A - 1) + (A + 1) * c);
        d.a2 = (A + 1) + (A - 1) * c - g;
    }
    else
    {
        // The low shelf mirrored: c changes sign, and so do b1 and a1.
        d.b0 = A * ((A + 1) + (A - 1) * c + g);
        d.b1 = -2 * A * ((A - 1) + (A + 1) * c);
        d.b2 = A * ((A + 1) + (A - 1) * c - g);
        d.a0 = (A + 1) - (A - 1) * c + g;
        d.a1 = 2 * ((A - 1) - (A + 1) * c);
        d.a2 = (A + 1) - (A - 1) * c - g;
    }
    return d;
}
} // namespace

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
    // A NaN frequency also ends up at 5 Hz, since fmax returns its other argument.
    const double f = std::fmin(std::fmax(static_cast<double>(frequency), 5.0), 22000.0);
    // Double precision matters here: at 5 Hz and 44100 Hz, 1 - c is only 2.5e-7, about four float
    // steps.
    const double w0 = 2.0 * M_PI * f / sampleRate;
    const double s = std::sin(w0);
    const double c = std::cos(w0);
    double alpha = s / (2.0 * q);
    // Here q is a width in octaves: at low frequencies 1 octave gives alpha = 0.354 s, the same as
    // a Q of 1.41.
    if (qIsBandwidth) alpha = s * std::sinh(std::log(2.0) / 2.0 * q * w0 / s);

    // Relies on the enum order, with all gainless types numbered up to kAllPass.
    const Design d =
        type <= kAllPass ? designFlat(type, s, c, alpha) : designGained(type, s, c, alpha, q, gainDb);
    c0 = static_cast<float>(d.b0 / d.a0);
    c1 = static_cast<float>(d.b1 / d.a0);
    c2 = static_cast<float>(d.b2 / d.a0);
    c3 = static_cast<float>(d.a1 / d.a0);
    c4 = static_cast<float>(d.a2 / d.a0);
}

} // namespace Filter
} // namespace DSP
