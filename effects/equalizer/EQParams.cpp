/*
 * Holds the constant descriptions of the twenty parameters, four bands of five rows, and the
 * mapping from the stored Q to the one the filters use. A row's position equals its numeric id,
 * and other code relies on that: id / 5 selects the band and id % 5 the role, so id 13 is band 2's
 * Type. Inserting or reordering rows therefore breaks the dispatch in the band and in the effect.
 * Freq, Gain and Q are automatable; Type and Enable are not.
 */
#include "effects/equalizer/EQParams.h"

#include "core/params/ParameterUnitType.h"

// id, long name, short name, min, max, initial, default, automatable, curve, unit type, numeric id
const Arvo::ParameterPropertySetup gEQParams[kEQParamCount] = {
    {"#FX#kPad%iFX%iEQ1_Freq", "EQ1 Freq", "EQ1 Freq.", 20, 18000, 220, 220, true, 30, Arvo::kUnitHertz, 0},
    {"#FX#kPad%iFX%iEQ1_Gain", "EQ1 Gain", "EQ1 Gain", -15, 15, 0, 0, true, 0, Arvo::kUnitDecibel, 1},
    {"#FX#kPad%iFX%iEQ1_Q", "EQ1 Q", "EQ1 Q", 0, 1, 0.2f, 0.2f, true, 0, Arvo::kUnitPercent, 2},
    {"#FX#kPad%iFX%iEQ1_Type", "EQ1 Type", "EQ1 Type", 0, 5, 0, 0, false, 0, Arvo::kUnitInteger, 3},
    {"#FX#kPad%iFX%iEQ1_Enable", "EQ1 Enable", "EQ1 Enable", 0, 1, 1, 1, false, 0, Arvo::kUnitOnOff, 4},
    {"#FX#kPad%iFX%iEQ2_Freq", "EQ2 Freq", "EQ2 Freq.", 20, 18000, 1000, 1000, true, 30, Arvo::kUnitHertz, 5},
    {"#FX#kPad%iFX%iEQ2_Gain", "EQ2 Gain", "EQ2 Gain", -15, 15, 0, 0, true, 0, Arvo::kUnitDecibel, 6},
    {"#FX#kPad%iFX%iEQ2_Q", "EQ2 Q", "EQ2 Q", 0, 1, 0.2f, 0.2f, true, 0, Arvo::kUnitPercent, 7},
    {"#FX#kPad%iFX%iEQ2_Type", "EQ2 Type", "EQ2 Type.", 0, 5, 0, 0, false, 0, Arvo::kUnitInteger, 8},
    {"#FX#kPad%iFX%iEQ2_Enable", "EQ2 Enable", "EQ2 Enable", 0, 1, 1, 1, false, 0, Arvo::kUnitOnOff, 9},
    {"#FX#kPad%iFX%iEQ3_Freq", "EQ3 Freq", "EQ3 Freq.", 20, 18000, 4000, 4000, true, 30, Arvo::kUnitHertz,
     10},
    {"#FX#kPad%iFX%iEQ3_Gain", "EQ3 Gain", "EQ3 Gain", -15, 15, 0, 0, true, 0, Arvo::kUnitDecibel, 11},
    {"#FX#kPad%iFX%iEQ3_Q", "EQ3 Q", "EQ3 Q", 0, 1, 0.2f, 0.2f, true, 0, Arvo::kUnitPercent, 12},
    {"#FX#kPad%iFX%iEQ3_Type", "EQ3 Type", "EQ3 Type", 0, 5, 0, 0, false, 0, Arvo::kUnitInteger, 13},
    {"#FX#kPad%iFX%iEQ3_Enable", "EQ3 Enable", "EQ3 Enable", 0, 1, 1, 1, false, 0, Arvo::kUnitOnOff, 14},
    {"#FX#kPad%iFX%iEQ4_Freq", "EQ4 Freq", "EQ4 Freq.", 20, 18000, 12000, 12000, true, 30, Arvo::kUnitHertz,
     15},
    {"#FX#kPad%iFX%iEQ4_Gain", "EQ4 Gain", "EQ4 Gain", -15, 15, 0, 0, true, 0, Arvo::kUnitDecibel, 16},
    {"#FX#kPad%iFX%iEQ4_Q", "EQ4 Q", "EQ4 Q", 0, 1, 0.2f, 0.2f, true, 0, Arvo::kUnitPercent, 17},
    {"#FX#kPad%iFX%iEQ4_Type", "EQ4 Type", "EQ4 Type", 0, 5, 0, 0, false, 0, Arvo::kUnitInteger, 18},
    {"#FX#kPad%iFX%iEQ4_Enable", "EQ4 Enable", "EQ4 Enable", 0, 1, 1, 1, false, 0, Arvo::kUnitOnOff, 19},
};

// Scales and shifts linearly, so the default 0.2 becomes 0.9 and the ends become 0.1 and 4.1. The
// offset keeps the result above zero for a stored 0, which the coefficient formulas need because
// they divide by it. The input is not clamped here.
float convertQ(float q)
{
    return static_cast<float>(double(q * 4.0f) + 0.1);
}
