#include "effects/mbdistortion/MBDistortionParams.h"

#include "core/params/ParameterUnitType.h"

// id, long name, short name, min, max, initial, default, automatable, curve, unit type, numeric id
const Arvo::ParameterPropertySetup gMBDistortionParams[kMBParamCount] = {
    {"#FX#kPad%iFX%iFreqB0B1", "Split Freq. B1-B2", "FreqB1B2", 40, 7500, 2000, 2000, true, 0,
     Arvo::kUnitHertz, 0},
    {"#FX#kPad%iFX%iFreqB1B2", "Split Freq. B2-B3", "FreqB2B3", 8000, 18000, 10000, 10000, true, 0,
     Arvo::kUnitHertz, 1},
    {"#FX#kPad%iFX%iDistLevelB0", "Level Band 1", "Level B1", 0, 1, 0, 0, true, 0, Arvo::kUnitPercent, 2},
    {"#FX#kPad%iFX%iDistPostGainB0", "Gain Band 1", "Gain B1", -24, 24, 0, 0, true, 0, Arvo::kUnitDecibel, 3},
    {"#FX#kPad%iFX%iDistLevelB1", "Level Band 2", "Level B2", 0, 1, 0, 0, true, 0, Arvo::kUnitPercent, 4},
    {"#FX#kPad%iFX%iDistPostGainB1", "Gain Band 2", "Gain B2", -24, 24, 0, 0, true, 0, Arvo::kUnitDecibel, 5},
    {"#FX#kPad%iFX%iDistLevelB2", "Level Band 3", "Level B3", 0, 1, 0, 0, true, 0, Arvo::kUnitPercent, 6},
    {"#FX#kPad%iFX%iDistPostGainB2", "Gain Band 3", "Gain B3", -24, 24, 0, 0, true, 0, Arvo::kUnitDecibel, 7},
    {"#FX#kPad%iFX%iDistMix", "Mix", "Mix", 0, 1, 1, 1, true, 0, Arvo::kUnitPercent, 8},
    {"#FX#kPad%iFX%iMuteB0", "Mute Band 1", "Mute Band 1", 0, 1, 0, 0, true, 0, Arvo::kUnitOnOff, 9},
    {"#FX#kPad%iFX%iMuteB1", "Mute Band 2", "Mute Band 2", 0, 1, 0, 0, true, 0, Arvo::kUnitOnOff, 10},
    {"#FX#kPad%iFX%iMuteB2", "Mute Band 3", "Mute Band 3", 0, 1, 0, 0, true, 0, Arvo::kUnitOnOff, 11},
    {"#FX#kPad%iFX%iSoloB0", "Solo Band 1", "Solo Band 1", 0, 1, 0, 0, true, 0, Arvo::kUnitOnOff, 12},
    {"#FX#kPad%iFX%iSoloB1", "Solo Band 2", "Solo Band 2", 0, 1, 0, 0, true, 0, Arvo::kUnitOnOff, 13},
    {"#FX#kPad%iFX%iSoloB2", "Solo Band 3", "Solo Band 3", 0, 1, 0, 0, true, 0, Arvo::kUnitOnOff, 14},
};
