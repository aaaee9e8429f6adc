/*
 * Provides a small complex value type whose operators work directly on the two parts. They have no
 * special case for infinity, so a zero at infinity needs isInfinite() before general arithmetic:
 * (inf, 0) times (1, 0) as complex numbers gives a NaN imaginary part.
 */
#pragma once
// Double-precision complex numbers for pole and zero placement. A zero at infinity is (+inf, 0).

#include <cmath>

namespace FilterDesign
{

class Complex
{
public:
    Complex() = default;
    // Implicit on purpose of use: a plain double can stand wherever a Complex is expected.
    Complex(double real) : re(real) {}
    Complex(double real, double imag) : re(real), im(imag) {}

    double getRadius() const { return std::hypot(re, im); }
    // Zero is pinned to angle 0, because atan2 gives pi for a negative zero real part.
    double getAngle() const { return (re == 0.0 && im == 0.0) ? 0.0 : std::atan2(im, re); }
    Complex getConjugate() const { return {re, -im}; }
    bool isInfinite() const { return std::isinf(re) || std::isinf(im); }

    static Complex infinity() { return {INFINITY, 0.0}; }

    double re = 0.0;
    double im = 0.0;
};

inline Complex operator+(Complex a, Complex b)
{
    return {a.re + b.re, a.im + b.im};
}
inline Complex operator-(Complex a, Complex b)
{
    return {a.re - b.re, a.im - b.im};
}
inline Complex operator-(Complex a)
{
    return {-a.re, -a.im};
}
inline Complex operator*(Complex a, Complex b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// Scaling has no cross terms, so 2 * (inf, 0) stays (inf, 0).
inline Complex operator*(double s, Complex a)
{
    return {s * a.re, s * a.im};
}
inline Complex operator*(Complex a, double s)
{
    return {s * a.re, s * a.im};
}
inline Complex operator/(Complex a, Complex b)
{
    // Multiplies by the conjugate of b over its squared radius, so (1, 0) / (0, 1) is (0, -1). A
    // zero b gives infinities or NaN.
    const double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
inline Complex operator/(Complex a, double s)
{
    return {a.re / s, a.im / s};
}
inline Complex operator/(double s, Complex b)
{
    return Complex(s) / b;
}

// e^Re(z) (cos Im(z) + j sin Im(z)).
Complex expC(Complex z);
// (expC(jz) + expC(-jz)) / 2.
Complex cosC(Complex z);
// The root with half the argument.
Complex sqrtC(Complex z);

} // namespace FilterDesign
