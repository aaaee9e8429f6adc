#include "effects/convolution/ImpulseParams.h"

#include "core/params/ParameterUnitType.h"

// id, long name, short name, min, max, initial, default, automatable, curve, unit type, numeric id
const Arvo::ParameterPropertySetup gImpulseParams[kImpulseParamCount] = {
    {"kInputGain", "InputGain", "InputGain", 0, 2, 1, 1, true, 0, Arvo::kUnitGain, 0},
    {"kOutputGain", "OutputGain", "OutputGain", 0, 2, 1, 1, true, 0, Arvo::kUnitGain, 1},
    {"kDryWet", "DryWet", "DryWet", 0, 1, 0.5f, 0.5f, true, 0, Arvo::kUnitPercent, 2},
    {"kPreDelay", "PreDelay", "PreDelay", 0, 1000, 50, 50, true, 0, Arvo::kUnitMilliseconds, 3},
    {"kStereoWidth", "StereoLevel", "StereoLevel", 0, 2, 1, 1, true, 0, Arvo::kUnitPercent, 4},
    {"kImpulsePitch", "ImpulsePitch", "ImpulsePitch", -12, 12, 0, 0, false, 0, Arvo::kUnitSemitones, 5},
    {"kLowPass", "LowPass", "LowPass", 0, 1, 1, 1, true, 0, Arvo::kUnitPercent, 6},
    {"kHighPass", "HighPass", "HighPass", 0, 1, 0, 0, true, 0, Arvo::kUnitPercent, 7},
    {"kEnvStartLevel", "EnvStartLevel", "EnvStartLevel", 0, 1, 0, 0, false, 0, Arvo::kUnitPercent, 8},
    {"kEnvAttackTime", "Atk.Time", "EnvAttackTime", 0, 1, 0.1f, 0, false, 0, Arvo::kUnitPercent, 9},
    {"kEnvAttackCurve", "Atk.Curve", "EnvAttackCurve", -20, 20, 0, 0, false, 0, Arvo::kUnitPercent, 10},
    {"kEnvAttackLevel", "Atk.Level", "EnvAttackLevel", 0, 1, 1, 1, false, 0, Arvo::kUnitPercent, 11},
    {"kEnvReleaseTime", "Rls.Time", "EnvReleaseTime", 0, 1, 1, 1, false, 0, Arvo::kUnitPercent, 12},
    {"kEnvReleaseCurve", "Rls.Curve", "EnvReleaseCurve", -20, 20, 0, 0, false, 0, Arvo::kUnitPercent, 13},
    {"kEnvReleaseLevel", "Rls.Level", "EnvReleaseLevel", 0, 1, 0, 0, false, 0, Arvo::kUnitPercent, 14},
    {"kImpuseGain", "ImpulseGain", "ImpulseGain", -24, 24, 0, 0, true, 0, Arvo::kUnitDecibel, 15},
    {"kMonoLevel", "Mono Level", "MonoLevel", 0, 1, 1, 1, true, 0, Arvo::kUnitPercent, 16},
    {"kMidBoost", "Mid Boost", "MidBoost", -24, 6, 0, 0, true, -2.9f, Arvo::kUnitDecibel, 17},
    {"kHighBoost", "High Boost", "HighBoost", -12, 24, 0, 0, true, 1, Arvo::kUnitDecibel, 18},
};
