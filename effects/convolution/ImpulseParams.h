#pragma once

#include "core/params/ParameterPropertySetup.h"

// The convolution effect's 19 parameters; the numeric id of each row is its index.
constexpr int kImpulseParamCount = 19;
extern const Arvo::ParameterPropertySetup gImpulseParams[kImpulseParamCount];

enum ImpulseParam
{
    kImpInputGain = 0,
    kImpOutputGain,
    kImpDryWet,
    kImpPreDelay,
    kImpStereoWidth,
    kImpPitch,
    kImpLowPass,
    kImpHighPass,
    kImpEnvStartLevel,
    kImpEnvAttackTime,
    kImpEnvAttackCurve,
    kImpEnvAttackLevel,
    kImpEnvReleaseTime,
    kImpEnvReleaseCurve,
    kImpEnvReleaseLevel,
    kImpImpulseGain,
    kImpMonoLevel,
    kImpMidBoost,
    kImpHighBoost
};
