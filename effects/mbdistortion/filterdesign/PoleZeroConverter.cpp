/*
 * Works on plain arrays of poles and zeros in two steps: one s-plane transform moves the prototype
 * to its analog frequencies in radians per second, then the bilinear map turns that result into
 * z-plane values in place. A zero at infinity travels through as a marker that each step tests for
 * before doing arithmetic, except the high shelf, which expects finite zeros. No step prewarps
 * frequencies, so the omegas are used exactly as given.
 */
#include "effects/mbdistortion/filterdesign/PoleZeroConverter.h"

#include <cmath>
#include <utility>

namespace FilterDesign
{

void PoleZeroConverter::sPlanePrototypeToLowpass(const Complex* protoPoles, const Complex* protoZeros,
                                                 Complex* poles, Complex* zeros, int count, double omega)
{
    for (int i = 0; i < count; ++i)
    {
        poles[i] = protoPoles[i] * omega;
        zeros[i] = protoZeros[i].isInfinite() ? Complex::infinity() : protoZeros[i] * omega;
    }
}

void PoleZeroConverter::sPlanePrototypeToHighpass(const Complex* protoPoles, const Complex* protoZeros,
                                                  Complex* poles, Complex* zeros, int count, double omega)
{
    for (int i = 0; i < count; ++i)
    {
        const Complex p = protoPoles[i];
        const double r2 = p.re * p.re + p.im * p.im;
        // 1/p equals conj(p)/|p|^2, so this is omega / p without a complex division. The prototype
        // pole must not be zero.
        poles[i] = p.getConjugate() * (omega / r2);
        // Inverting the frequency axis brings a zero at infinity down to s = 0, where a high-pass
        // blocks DC.
        zeros[i] = protoZeros[i].isInfinite() ? Complex(0.0) : Complex(omega) / protoZeros[i];
    }
}

void PoleZeroConverter::sPlanePrototypeToHighShelv(const Complex* protoPoles, const Complex* protoZeros,
                                                   Complex* poles, Complex* zeros, int count, double omega)
{
    for (int i = 0; i < count; ++i)
    {
        // Poles and zeros trade places, which inverts the low shelf's response; up to a constant
        // gain that is a high shelf. The outputs must not share memory with the inputs, since
        // poles[i] is written before protoPoles[i] is read.
        poles[i] = protoZeros[i] * omega;
        zeros[i] = protoPoles[i] * omega;
    }
}

namespace
{
// The two band-pass images (B/2)v +- sqrt(((B/2)v)^2 - w0^2) of one value v.
void bandImages(Complex v, double halfBand, double w0Squared, Complex& a, Complex& b)
{
    // Solves s^2 - 2 * halfBand * v * s + w0^2 = 0, so the two images always multiply to w0^2.
    const Complex h = v * halfBand;
    const Complex root = sqrtC(h * h - Complex(w0Squared));
    a = h + root;
    b = h - root;
}
} // namespace

void PoleZeroConverter::sPlanePrototypeToBandpass(const Complex* protoPoles, const Complex* protoZeros,
                                                  Complex* poles, Complex* zeros, int count, double omegaLow,
                                                  double omegaHigh)
{
    // The centre is the geometric mean of the edges: 100 and 400 give w0 = 200 and a half band of
    // 150.
    const double w0Squared = omegaLow * omegaHigh;
    const double halfBand = (omegaHigh - omegaLow) / 2.0;
    for (int k = 0; k < count; ++k)
    {
        bandImages(protoPoles[k], halfBand, w0Squared, poles[2 * k], poles[2 * k + 1]);
        if (protoZeros[k].isInfinite())
        {
            zeros[2 * k] = Complex::infinity();
            zeros[2 * k + 1] = Complex(0.0);
        }
        else
        {
            bandImages(protoZeros[k], halfBand, w0Squared, zeros[2 * k], zeros[2 * k + 1]);
        }
    }
    // Puts each value next to its conjugate.
    for (int k = 1; k + 1 < 2 * count; k += 4)
    {
        // With two prototype entries a and b the images stand as a0 a1 b0 b1, and this makes them
        // a0 b0 a1 b1. The loop bound leaves the images of a last odd entry side by side.
        std::swap(poles[k], poles[k + 1]);
        std::swap(zeros[k], zeros[k + 1]);
    }
}

void PoleZeroConverter::sPlanePrototypeToBandreject(const Complex* protoPoles, const Complex* protoZeros,
                                                    Complex* poles, Complex* zeros, int count,
                                                    double omegaLow, double omegaHigh)
{
    const double w0Squared = omegaLow * omegaHigh;
    const double halfBand = (omegaHigh - omegaLow) / 2.0;
    const double w0 = std::sqrt(w0Squared);
    for (int k = 0; k < count; ++k)
    {
        // Band-reject is the band-pass mapping applied to the reciprocal, so a prototype pole must
        // not be zero.
        bandImages(Complex(1.0) / protoPoles[k], halfBand, w0Squared, poles[2 * k], poles[2 * k + 1]);
        if (protoZeros[k].isInfinite())
        {
            zeros[2 * k] = Complex(0.0, w0);
            zeros[2 * k + 1] = Complex(0.0, -w0);
        }
        else
        {
            bandImages(Complex(1.0) / protoZeros[k], halfBand, w0Squared, zeros[2 * k], zeros[2 * k + 1]);
        }
    }
    for (int k = 1; k + 1 < 2 * count; k += 4)
    {
        std::swap(poles[k], poles[k + 1]);
        if (!protoZeros[(k - 1) / 4].isInfinite()) std::swap(zeros[k], zeros[k + 1]);
    }
}

void PoleZeroConverter::bilinearAnalogToDigital(Complex* poles, int poleCount, Complex* zeros, int zeroCount,
                                                double sampleRate)
{
    const double halfT = 0.5 / sampleRate;
    // Sends the left half plane inside the unit circle, so stable poles stay stable. At 48000 Hz,
    // s = 0 lands on z = 1 and s = -96000 on z = 0.
    auto map = [halfT](Complex s) { return (Complex(1.0) + s * halfT) / (Complex(1.0) - s * halfT); };
    for (int i = 0; i < poleCount; ++i)
        poles[i] = map(poles[i]);
    // Infinity is the Nyquist point z = -1; the quotient itself would be infinity over infinity.
    for (int i = 0; i < zeroCount; ++i)
        zeros[i] = zeros[i].isInfinite() ? Complex(-1.0) : map(zeros[i]);
}

} // namespace FilterDesign
