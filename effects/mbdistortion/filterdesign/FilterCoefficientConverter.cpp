/*
 * Multiplies pole and zero pairs out into second-order stages, then scales the numerators so that
 * each stage has the wanted gain at one frequency. Conjugates must be neighbours in the input,
 * with a single real entry last when the count is odd.
 */
#include "effects/mbdistortion/filterdesign/FilterCoefficientConverter.h"

#include <cmath>

namespace FilterDesign
{

void FilterCoefficientConverter::polesAndZerosToBiquadCascade(const Complex* poles, const Complex* zeros,
                                                              int count, double* b0, double* b1, double* b2,
                                                              double* a1, double* a2)
{
    const int pairs = count / 2;
    for (int k = 0; k < pairs; ++k)
    {
        const Complex z0 = zeros[2 * k], z1 = zeros[2 * k + 1];
        const Complex p0 = poles[2 * k], p1 = poles[2 * k + 1];
        b0[k] = 1.0;
        // (1 - z0 z^-1)(1 - z1 z^-1) multiplied out; for conjugates the imaginary parts cancel.
        // Poles 0.5 +- 0.5j give a1 = -1 and a2 = 0.5.
        b1[k] = -(z0 + z1).re;
        b2[k] = (z0 * z1).re;
        a1[k] = -(p0 + p1).re;
        a2[k] = (p0 * p1).re;
    }
    if (count % 2)
    {
        b0[pairs] = 1.0;
        b1[pairs] = -zeros[count - 1].re;
        b2[pairs] = 0.0;
        a1[pairs] = -poles[count - 1].re;
        a2[pairs] = 0.0;
    }
}

void FilterCoefficientConverter::normalizeBiquadStages(double* b0, double* b1, double* b2, const double* a1,
                                                       const double* a2, int stageCount, double omega,
                                                       double gain)
{
    const double c1 = 2.0 * std::cos(omega);
    const double c2 = 2.0 * std::cos(2.0 * omega);
    for (int k = 0; k < stageCount; ++k)
    {
        // num / den is the squared magnitude at omega. For b = 1, 2, 1 without poles at omega 0 it
        // is 16, so a gain of 1 scales by 0.25. No stage may have a zero at omega, or the scale
        // becomes infinite.
        const double num =
            b0[k] * b0[k] + b1[k] * b1[k] + b2[k] * b2[k] + (b0[k] + b2[k]) * b1[k] * c1 + b0[k] * b2[k] * c2;
        const double den = 1.0 + a1[k] * a1[k] + a2[k] * a2[k] + (a1[k] + a1[k] * a2[k]) * c1 + a2[k] * c2;
        const double scale = gain / std::sqrt(num / den);
        b0[k] *= scale;
        b1[k] *= scale;
        b2[k] *= scale;
    }
}

} // namespace FilterDesign
