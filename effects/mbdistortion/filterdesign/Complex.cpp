/*
 * Builds the complex exponential, cosine and square root from real functions, with cosC resting on
 * expC and sqrtC on the polar form.
 */
#include "effects/mbdistortion/filterdesign/Complex.h"

namespace FilterDesign
{

Complex expC(Complex z)
{
    const double m = std::exp(z.re);
    return {m * std::cos(z.im), m * std::sin(z.im)};
}

Complex cosC(Complex z)
{
    const Complex jz(-z.im, z.re);
    return (expC(jz) + expC(-jz)) / 2.0;
}

Complex sqrtC(Complex z)
{
    // The angle lies in -pi..pi, so (-4, 0) gives about (0, 2).
    const double r = std::sqrt(z.getRadius());
    const double half = z.getAngle() / 2.0;
    return {r * std::cos(half), r * std::sin(half)};
}

} // namespace FilterDesign
