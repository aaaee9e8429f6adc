#pragma once
// The delay effect's parameter table; the numeric id of each row is its index.

#include "core/params/ParameterPropertySetup.h"

enum
{
    kDelayParamCount = 12
};

extern const Arvo::ParameterPropertySetup kFXDelayParams[kDelayParamCount];

// The value text of the type row: "Mono" ... "PingPong Stereo"; empty for the pattern type and beyond.
void renderDelayType(float value, char* text, bool appendUnit);
