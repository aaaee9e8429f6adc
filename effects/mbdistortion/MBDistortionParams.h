#pragma once
// The parameter table of the multiband distortion effect; a row's number is its numeric id.

#include "core/params/ParameterPropertySetup.h"

enum MBDistortionParam
{
    kMBSplitLow = 0,
    kMBSplitHigh = 1,
    kMBLevel1 = 2,
    kMBGain1 = 3,
    kMBLevel2 = 4,
    kMBGain2 = 5,
    kMBLevel3 = 6,
    kMBGain3 = 7,
    kMBMix = 8,
    kMBMute1 = 9,
    kMBSolo1 = 12,
    kMBParamCount = 15
};

extern const Arvo::ParameterPropertySetup gMBDistortionParams[kMBParamCount];
