/*
 * Turns one band's type, angular frequency, Q and gain into a normalised biquad. Each case fills
 * b0 to a2 with its own formula, and the shared tail divides by a0, so the filter loop needs no
 * division. Nothing is kept between calls. The caller must keep w0 strictly between 0 and pi and q
 * above zero, because the formulas divide by sin(w0) or q.
 */
#include "effects/equalizer/EQCoefficients.h"

#include "effects/equalizer/EQParams.h"

#include <cmath>

namespace
{
// ln 2 / 2: the peak's bandwidth in octaves as the cookbook's sinh argument.
constexpr double kHalfLn2 = 0.34657359027997264;
} // namespace

void computeEQCoefficients(int type, double w0, double q, double gainDb, double c[5])
{
    const double cw = std::cos(w0), sw = std::sin(w0);
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
    switch (type)
    {
    case kEQLowPass:
    case kEQHighPass:
    {
        const double alpha = sw / (2.0 * q);
        const double sign = type == kEQLowPass ? -1.0 : 1.0;
        // At w0 = 0 the low-pass numerator vanishes (1 - cos 0 = 0) and at pi the high-pass one
        // does, which puts the double zero at the end to be cut.
        b0 = b2 = (1.0 + sign * cw) / 2.0;
        b1 = -sign * (1.0 + sign * cw);
        a0 = 1.0 + alpha;
        a1 = -2.0 * cw;
        a2 = 1.0 - alpha;
        break;
    }
    case kEQPeak:
    {
        // The exponent is gain / 40 because A enters twice: at the centre the peak's gain is A *
        // A, so 6 dB gives A = 1.41 and a factor of 2.0.
        const double A = std::pow(10.0, gainDb / 40.0);
        const double alpha = sw * std::sinh(kHalfLn2 * q * w0 / sw);
        b0 = 1.0 + alpha * A;
        b1 = -2.0 * cw;
        b2 = 1.0 - alpha * A;
        a0 = 1.0 + alpha / A;
        a1 = -2.0 * cw;
        a2 = 1.0 - alpha / A;
        break;
    }
    case kEQLowShelf:
    case kEQHighShelf:
    {
        const double A = std::pow(10.0, gainDb / 40.0);
        const double s = std::sqrt(A) * sw / q;
        // Negating the cosine mirrors the low shelf into the high one; sign then repairs the odd
        // terms b1 and a1.
        const double k = type == kEQLowShelf ? cw : -cw;
        const double sign = type == kEQLowShelf ? 1.0 : -1.0;
        b0 = A * ((A + 1.0) - (A - 1.0) * k + s);
        b1 = sign * 2.0 * A * ((A - 1.0) - (A + 1.0) * k);
        b2 = A * ((A + 1.0) - (A - 1.0) * k - s);
        a0 = (A + 1.0) + (A - 1.0) * k + s;
        a1 = -sign * 2.0 * ((A - 1.0) + (A + 1.0) * k);
        a2 = (A + 1.0) + (A - 1.0) * k - s;
        break;
    }
    default:
        break; // type 5 and anything else the table might hold pass the signal unchanged
    }
    c[0] = b0 / a0;
    c[1] = b1 / a0;
    c[2] = b2 / a0;
    c[3] = a1 / a0;
    c[4] = a2 / a0;
}
