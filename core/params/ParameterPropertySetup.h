#pragma once
// One row of a static parameter table. In effect tables the id and the long name are printf formats
// that the effect base fills with its slot and index.

#include <cstdint>

namespace Arvo
{

struct ParameterPropertySetup
{
    const char* id;
    const char* longName;
    const char* shortName;
    float minimum;
    float maximum;
    float initialValue; // what setup sets
    float defaultValue; // what setValueToDefault restores
    bool automatable;
    float curve;
    int32_t unitType; // ParameterUnitType
    int32_t numericId;
};

} // namespace Arvo
