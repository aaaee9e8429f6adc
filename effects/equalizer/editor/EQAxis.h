#pragma once
// The logarithmic frequency axis the equalizer's curve, grid and analyser share: positions counted in
// 2 % steps above 10 Hz.

#include <cmath>

namespace Pavo
{

// ln 1.02, as the axis has always used it.
inline constexpr double kLnAxisStep = 0.01980260859668314;
// 1.02 in single precision: the base every axis-to-frequency mapping raises.
inline constexpr float kAxisBase = 1.02f;

// S(f) = ln(0.1 f) / ln 1.02, rounded to float.
inline float axisSteps(double f)
{
    return static_cast<float>(std::log(0.1 * f) / kLnAxisStep);
}

// lowest x 1.02^steps.
inline float axisFrequency(double lowest, double steps)
{
    return static_cast<float>(lowest * std::pow(double(kAxisBase), steps));
}

} // namespace Pavo
