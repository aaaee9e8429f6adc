#pragma once
// Turns pole and zero pairs into second-order stages (denominator 1 + a1 z^-1 + a2 z^-2) and scales
// each stage to a wanted gain at one frequency.

#include "effects/mbdistortion/filterdesign/Complex.h"

namespace FilterDesign
{

class FilterCoefficientConverter
{
public:
    static void polesAndZerosToBiquadCascade(const Complex* poles, const Complex* zeros, int count,
                                             double* b0, double* b1, double* b2, double* a1, double* a2);
    static void normalizeBiquadStages(double* b0, double* b1, double* b2, const double* a1, const double* a2,
                                      int stageCount, double omega, double gain);
};

} // namespace FilterDesign
