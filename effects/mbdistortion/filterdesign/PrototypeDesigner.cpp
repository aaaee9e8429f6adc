/*
 * Computes normalised prototype poles and zeros on demand. Setters record a change and raise
 * dirty_, and getPolesAndZeros() runs the formula for the current mode and method before it copies
 * the entries out. Each formula fills the pairs from index 0 and puts the real entry of an odd
 * order at index pairs_. The finite counts are refreshed by a design and not by the setters, so
 * read them after getPolesAndZeros().
 */
#include "effects/mbdistortion/filterdesign/PrototypeDesigner.h"

#include <cmath>

namespace FilterDesign
{

namespace
{
// sqrt(1 / Gp^2 - 1) for Gp = sqrt(0.5), as the double arithmetic gives it.
constexpr double kUnitEpsilon = 0.9999999999999998;
constexpr double kPi = 3.14159265358979323846;
const Complex kJ(0.0, 1.0);
} // namespace

PrototypeDesigner::PrototypeDesigner()
{
    // Fills the arrays from the member defaults, a second-order Butterworth low-pass, and clears
    // dirty_.
    design();
}

void PrototypeDesigner::setOrder(int order)
{
    if (order < 1 || order > kMaxOrder || order == order_) return;
    order_ = order;
    // Order 5 gives two pairs and one real entry, which then sits at index 2. These two change at
    // once, while the arrays follow at the next design.
    real_ = order % 2;
    pairs_ = order / 2;
    dirty_ = true;
}

void PrototypeDesigner::setApproximationMethod(int method)
{
    if (method == method_) return;
    method_ = method;
    dirty_ = true;
}

void PrototypeDesigner::setPrototypeMode(int mode)
{
    if (mode != kLowpass && mode != kLowShelving) return;
    // The comparison has to come before the assignment, or a change of mode would go unnoticed.
    if (mode != mode_) dirty_ = true;
    mode_ = mode;
}

void PrototypeDesigner::setGain(double gainDb)
{
    if (gainDb == gain_) return;
    gain_ = gainDb;
    dirty_ = true;
}

void PrototypeDesigner::setReferenceGain(double gainDb)
{
    if (gainDb == referenceGain_) return;
    referenceGain_ = gainDb;
    dirty_ = true;
}

void PrototypeDesigner::getPolesAndZeros(Complex* poles, Complex* zeros)
{
    if (dirty_) design();
    for (int i = 0; i < pairs_ + real_; ++i)
    {
        poles[i] = poles_[i];
        zeros[i] = zeros_[i];
    }
}

void PrototypeDesigner::design()
{
    dirty_ = false;
    if (mode_ == kLowpass)
    {
        switch (method_)
        {
        case kButterworth:
            designButterworthLowpass();
            break;
        case kChebychev:
            designChebychevLowpass();
            break;
        case kInverseChebychev:
            designInverseChebychevLowpass();
            break;
        // A method outside the enum is stored by its setter and leaves the last poles, zeros and
        // finite counts in place.
        default:
            break;
        }
    }
    else
    {
        switch (method_)
        {
        case kButterworth:
            designButterworthShelf();
            break;
        case kChebychev:
            designChebychevShelf();
            break;
        case kInverseChebychev:
            designInverseChebychevShelf();
            break;
        default:
            break;
        }
    }
}

void PrototypeDesigner::designButterworthLowpass()
{
    const int n = order_;
    finitePoles_ = n;
    finiteZeros_ = 0;
    // Radius of the pole circle that puts the half-power point at 1 rad/s; with this epsilon it is
    // 1 to within rounding for every order.
    const double beta = std::pow(kUnitEpsilon, -1.0 / n);
    if (real_)
    {
        poles_[pairs_] = Complex(-beta);
        zeros_[pairs_] = Complex::infinity();
    }
    for (int i = 0; i < pairs_; ++i)
    {
        const double u = double(2 * i + 1) / n;
        // Multiplying by j turns the angle into the second quadrant, so each entry is the upper
        // pole of a stable pair. Order 2 has u = 0.5 and an angle of 135 degrees: about -0.707 +
        // 0.707j.
        poles_[i] = beta * kJ * expC(kJ * (u * kPi / 2.0));
        zeros_[i] = Complex::infinity();
    }
}

void PrototypeDesigner::designChebychevLowpass()
{
    const int n = order_;
    finitePoles_ = n;
    finiteZeros_ = 0;
    const double gp = std::pow(10.0, -passbandRipple_ / 20.0);
    const double eps = std::sqrt(1.0 / (gp * gp) - 1.0);
    // mu * pi / 2 is asinh(1 / eps) / n, the hyperbolic angle that sets how flat the ellipse of
    // poles is.
    const double mu = std::asinh(1.0 / eps) / (n * kPi / 2.0);
    if (real_)
    {
        poles_[pairs_] = Complex(-std::sinh(mu * kPi / 2.0));
        zeros_[pairs_] = Complex::infinity();
    }
    for (int i = 0; i < pairs_; ++i)
    {
        const double u = double(2 * i + 1) / n;
        // The minus sign on mu keeps the real part negative. With the default ripple eps is about
        // 1, and order 2 gives about -0.322 + 0.777j.
        poles_[i] = kJ * cosC(Complex(u, -mu) * (kPi / 2.0));
        zeros_[i] = Complex::infinity();
    }
}

void PrototypeDesigner::designInverseChebychevLowpass()
{
    const int n = order_;
    finitePoles_ = n;
    // An odd order has its real entry's zero at infinity, so order 5 has four finite zeros.
    finiteZeros_ = (n % 2 == 0) ? n : n - 1;
    const double gs = std::pow(10.0, -stopbandRejection_ / 20.0);
    const double es = std::sqrt(1.0 / (gs * gs) - 1.0);
    const double mu = std::asinh(es) / (n * kPi / 2.0);
    const double w = es / kUnitEpsilon;
    // Moves the stopband edge out so that the half-power point stays at 1: 60 dB and order 2 put
    // it near 22.4. acosh is undefined below 1, hence the fallback.
    const double wp = w >= 1.0 ? std::cosh(std::acosh(w) / n) : 1.0;
    if (real_)
    {
        poles_[pairs_] = Complex(-wp / std::sinh(mu * kPi / 2.0));
        zeros_[pairs_] = Complex::infinity();
    }
    for (int i = 0; i < pairs_; ++i)
    {
        const double u = double(2 * i + 1) / n;
        // Dividing by j makes these entries the lower member of each conjugate pair, for zeros and
        // poles alike, where the Butterworth and Chebychev low-passes give the upper one.
        zeros_[i] = Complex(wp) / (kJ * std::cos(u * kPi / 2.0));
        poles_[i] = Complex(wp) / (kJ * cosC(Complex(u, -mu) * (kPi / 2.0)));
    }
}

void PrototypeDesigner::designButterworthShelf()
{
    // A reference of minus infinity dB is a gain of 0 outside the shelf, which is a low-pass; the
    // shelf formula would divide by g0n = 0.
    if (std::isinf(referenceGain_) && referenceGain_ < 0.0)
    {
        designButterworthLowpass();
        return;
    }
    const int n = order_;
    // At equal gains eps becomes 0 / 0. Zero finite counts mark the filter as having no poles or
    // zeros, and the array entries then carry no meaning.
    const bool flat = std::fabs(gain_ - referenceGain_) < 0.001;
    finitePoles_ = flat ? 0 : n;
    finiteZeros_ = flat ? 0 : n;
    const double g0 = std::pow(10.0, referenceGain_ / 20.0);
    const double g = std::pow(10.0, gain_ / 20.0);
    // The gain at 1 rad/s is the geometric mean, halfway in dB. For order 1, g = 4 and g0 = 1, eps
    // is 2, the pole is at -0.5 and the zero at -2: the gain is 4 at DC and 2 at 1 rad/s.
    const double gb2 = g0 * g;
    const double eps = std::sqrt((g * g - gb2) / (gb2 - g0 * g0));
    const double beta = std::pow(eps, -1.0 / n);
    const double t = std::pow(g, 1.0 / n) * beta;
    const double g0n = std::pow(g0, 1.0 / n);
    if (real_)
    {
        poles_[pairs_] = Complex(-beta);
        zeros_[pairs_] = Complex(-t / g0n);
    }
    for (int i = 0; i < pairs_; ++i)
    {
        const double phi = (2 * i + 1) * kPi / (2.0 * n);
        zeros_[i] = Complex(-t * std::sin(phi) / g0n, t * std::cos(phi) / g0n);
        poles_[i] = Complex(-beta * std::sin(phi), beta * std::cos(phi));
    }
}

void PrototypeDesigner::designChebychevShelf()
{
    if (std::isinf(referenceGain_) && referenceGain_ < 0.0)
    {
        designChebychevLowpass();
        return;
    }
    const int n = order_;
    const bool flat = std::fabs(gain_ - referenceGain_) < 0.001;
    finitePoles_ = flat ? 0 : n;
    finiteZeros_ = flat ? 0 : n;
    const double g0 = std::pow(10.0, referenceGain_ / 20.0);
    const double g = std::pow(10.0, gain_ / 20.0);
    // For a 0 dB reference the ripple may take 5 percent of the dB gain: a 12 dB shelf has its
    // edge at 11.4 dB.
    const double gb = std::pow(10.0, (referenceGain_ + chebychevEdge_ * gain_) / 20.0);
    const double e = std::sqrt((g * g - gb * gb) / (gb * gb - g0 * g0));
    const double root = std::sqrt(1.0 / (e * e) + 1.0);
    // d and ee are the hyperbolic angles of the zeros and of the poles; both sets share the angles
    // phi and the scale b.
    const double d = std::log(std::pow(gb * root + g / e, 1.0 / n) / std::pow(g0, 1.0 / n));
    const double ee = std::log(std::pow(1.0 / e + root, 1.0 / n));
    const double f = std::sqrt((g * g - g * g0) / (g * g0 - g0 * g0)) / e;
    // Pulls the passband edge below 1 so that the halfway gain in dB falls on 1 rad/s, as in the
    // Butterworth shelf. For f below 1 acosh has no real value and the edge stays at 1.
    const double b = f >= 1.0 ? 1.0 / std::cosh(std::acosh(f) / n) : 1.0;
    if (real_)
    {
        poles_[pairs_] = Complex(-b * std::sinh(ee));
        zeros_[pairs_] = Complex(-b * std::sinh(d));
    }
    for (int i = 0; i < pairs_; ++i)
    {
        const double phi = (2 * i + 1) * kPi / (2.0 * n);
        zeros_[i] = kJ * b * cosC(Complex(phi, -d));
        poles_[i] = kJ * b * cosC(Complex(phi, -ee));
    }
}

void PrototypeDesigner::designInverseChebychevShelf()
{
    if (std::isinf(referenceGain_) && referenceGain_ < 0.0)
    {
        designInverseChebychevLowpass();
        return;
    }
    const int n = order_;
    const bool flat = std::fabs(gain_ - referenceGain_) < 0.001;
    finitePoles_ = flat ? 0 : n;
    finiteZeros_ = flat ? 0 : n;
    const double g0 = std::pow(10.0, referenceGain_ / 20.0);
    const double g = std::pow(10.0, gain_ / 20.0);
    // Here the edge lies at the foot of the shelf: with a 0 dB reference and 12 dB of gain it is
    // 0.6 dB.
    const double gb = std::pow(10.0, (referenceGain_ + inverseChebychevEdge_ * gain_) / 20.0);
    const double e = std::sqrt((g * g - gb * gb) / (gb * gb - g0 * g0));
    const double root = std::sqrt(e * e + 1.0);
    const double d = std::log(std::pow(gb * root + g0 * e, 1.0 / n) / std::pow(g, 1.0 / n));
    const double ee = std::log(std::pow(root + e, 1.0 / n));
    const double f = e / std::sqrt((g * g - g * g0) / (g * g0 - g0 * g0));
    // The mirror case of the Chebychev shelf: the edge moves above 1 to keep the halfway gain at 1
    // rad/s.
    const double b = f >= 1.0 ? std::cosh(std::acosh(f) / n) : 1.0;
    if (real_)
    {
        zeros_[pairs_] = Complex(-b / std::sinh(d));
        poles_[pairs_] = Complex(-b / std::sinh(ee));
    }
    for (int i = 0; i < pairs_; ++i)
    {
        const double phi = (2 * i + 1) * kPi / (2.0 * n);
        // As in the inverse Chebychev low-pass, the division by j gives the lower member of each
        // pair.
        zeros_[i] = Complex(b) / (kJ * cosC(Complex(phi, -d)));
        poles_[i] = Complex(b) / (kJ * cosC(Complex(phi, -ee)));
    }
}

} // namespace FilterDesign
