#pragma once
// How a parameter value is shown: the unit type picks the value text and the unit text.

#include <cstdint>

namespace Arvo
{

// Values outside this list are valid too: they read as a plain number without a unit.
enum ParameterUnitType : int32_t
{
    kUnitMilliseconds = 0,
    kUnitPercent = 1,      // share of the range end, signed when the minimum is below 0
    kUnitPlainPercent = 2, // plain number shown with "%"
    kUnitGain = 3,         // gain factor shown in decibels
    kUnitDecibel = 4,      // value already in decibels
    kUnitHertz = 5,
    kUnitSignedPercent = 6,
    kUnitSemitones = 7,
    kUnitOnOff = 8,
    kUnitPan = 9,
    kUnitPlain = 10,
    kUnitText = 11, // the text lives in the owner's buffer behind the data pointer
    kUnitNote = 12,
    kUnitInteger = 13,
    kUnitRatio = 14,
};

// The unit text that belongs to a unit type ("" for unknown types).
const char* unitTextForType(int32_t unitType);

} // namespace Arvo
