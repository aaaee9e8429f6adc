#pragma once
// The equalizer's parameter table: band b owns rows 5b..5b+4 in the order of EQBandRole.

#include "core/params/ParameterPropertySetup.h"

enum EQBandRole
{
    kEQFreq = 0,
    kEQGain,
    kEQQ,
    kEQType,
    kEQEnable,
    kEQRolesPerBand
};

enum EQFilterType
{
    kEQPeak = 0,
    kEQLowShelf,
    kEQHighShelf,
    kEQLowPass,
    kEQHighPass
};

constexpr int kEQBands = 4;
constexpr int kEQParamCount = kEQBands * kEQRolesPerBand;

extern const Arvo::ParameterPropertySetup gEQParams[kEQParamCount];

// The stored Q value 0..1 as the filters use it, 0.1..4.1.
float convertQ(float q);
