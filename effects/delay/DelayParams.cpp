/*
 * Sets the range, start value, curve and unit of the delay's twelve controls, and turns a type
 * value into its display name. CFXDelay creates one property per table row and hands the row's
 * numeric id straight to the engine as its parameter number, so rows must keep the order of
 * libFXDelay::Parameter. The type row uses renderDelayType as its text hook.
 */
#include "effects/delay/DelayParams.h"

#include "core/params/ParameterUnitType.h"
#include "core/text/Format.h"

// id, long name, short name, min, max, initial, default, automatable, curve, unit type, numeric id
const Arvo::ParameterPropertySetup kFXDelayParams[kDelayParamCount] = {
    {"#FX#kPad%iFX%iDelayTime", "DelayTime", "DelayTime", 0.01f, 1000, 137, 0, false, 0,
     Arvo::kUnitMilliseconds, 0},
    {"#FX#kPad%iFX%iDelayTimeSynced", "DelayTime", "DelayTimeS", 0, 17, 2, 2, false, 0, Arvo::kUnitInteger,
     1},
    {"#FX#kPad%iFX%iDelayFeedback", "Feedback", "DelayFB", 0, 1, 0.5f, 0.5f, true, 0, Arvo::kUnitPercent, 2},
    {"#FX#kPad%iFX%iDelayType", "Type", "DelayType", 0, 7, 3, 3, false, 0, Arvo::kUnitInteger, 3},
    {"#FX#kPad%iFX%iDelayLPF", "LPF", "DelayLPF", 10, 22050, 22050, 22050, true, 20, Arvo::kUnitHertz, 4},
    {"#FX#kPad%iFX%iDelayHPF", "HPF", "DelayHPF", 10, 22050, 10, 10, true, 20, Arvo::kUnitHertz, 5},
    {"#FX#kPad%iFX%iDelayMIX", "Mix", "DelayMix", 0, 1, 0.3f, 0.3f, true, 0, Arvo::kUnitPercent, 6},
    {"#FX#kPad%iFX%iDelayVDepth", "Modulation", "DelayMod", 0, 1, 0, 0, true, 0, Arvo::kUnitPercent, 7},
    {"#FX#kPad%iFX%iDelayQ", "Ghost Q", "Ghost Q", 0, 1, 0, 0, true, 0, Arvo::kUnitPercent, 8},
    {"#FX#kPad%iFX%iDelayLOFI", "Lofi", "DelayLofi", -1, 1, 0, 0, true, 0, Arvo::kUnitPercent, 9},
    {"#FX#kPad%iFX%iDelayFBKill", "Reset Feedback", "DelayFBKill", 0, 1, 0, 0, true, 0, Arvo::kUnitOnOff, 10},
    {"#FX#kPad%iFX%iDelaySwing", "Shift", "Shift", -1, 1, 0, 0, true, 0, Arvo::kUnitPercent, 11},
};

void renderDelayType(float value, char* text, bool)
{
    // Indexed by the type value, so the order must match the type numbers the delay line switches
    // on.
    static constexpr const char* kNames[7] = {"Mono",      "Stereo",     "CrossOver",      "PingPong",
                                              "Mono Left", "Mono Right", "PingPong Stereo"};
    if (!text) return;
    // The small offset lifts a float just under a whole number before truncation: 2.99 becomes
    // 3.01 and gives "PingPong".
    const float v = value + 0.02f;
    // The range test comes before the cast because converting NaN or a huge float to int is
    // undefined; NaN fails both comparisons and gives -1.
    const int index = v > -1.0f && v < 100.0f ? static_cast<int>(v) : -1;
    Core::formatText(text, 64, "%s", index >= 0 && index < 7 ? kNames[index] : "");
}
