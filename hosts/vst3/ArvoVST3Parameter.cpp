/*
 * Publishes one property of the instance to the host as a VST 3 parameter, converting between
 * normalised, plain and text forms through the property itself. Values from the host are kept in
 * two atomics that stand in for the property until it next changes; parameterChanged then resets
 * both, and reads go back to the property. While the editor's gesture runs, setNormalized leaves
 * the property alone.
 */
#include "hosts/vst3/ArvoVST3Parameter.h"

#include "core/params/ParameterText.h"
#include "platform/vst3/UString.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

ArvoVST3Parameter::ArvoVST3Parameter(Arvo::ParameterProperty* prop, ParamID id, Kind kind, int32 stepCount)
    : property(prop)
{
    property->AddListener(this, true);
    info.id = id;
    copyToString16(property->getParamLongName(), info.title, 128);
    copyToString16(property->getParamShortName(), info.shortTitle, 128);
    info.units[0] = 0;
    info.stepCount = stepCount;
    info.defaultNormalizedValue = kind == Kind::Plain ? property->getDefaultValue_normalized() : 0.0;
    info.unitId = kRootUnitId;
    info.flags = property->isAutomateable() ? ParameterInfo::kCanAutomate : 0;
    // Assigned, not added: a program change parameter loses kCanAutomate, while a bypass parameter
    // keeps it if its property can be automated.
    if (kind == Kind::ProgramChange) info.flags = ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
    if (kind == Kind::Bypass) info.flags |= ParameterInfo::kIsBypass;
}

ParamValue ArvoVST3Parameter::getNormalized()
{
    return orProperty(shown.load(std::memory_order_relaxed));
}

bool ArvoVST3Parameter::setNormalized(ParamValue value)
{
    if (isEditing()) return true;
    property->setValue_Normalized(this, static_cast<float>(value));
    // Stored after the set: a change notice resets both atomics, so the other order could lose the
    // host's value.
    storeNormalized(value);
    return true;
}

void ArvoVST3Parameter::toString(ParamValue value, String128 string)
{
    char text[Arvo::kParameterTextSize];
    std::memset(text, 0, sizeof(text));
    Arvo::renderPropertyTextValue(property, static_cast<float>(toPlain(value)), text, true, true, true);
    copyToString16(text, string, 128);
}

bool ArvoVST3Parameter::fromString(const TChar* string, ParamValue& value)
{
    double number = 0;
    if (!parseNumber(string, number)) return false;
    // The normalised form of the number as typed; the property clamps its own value.
    value = property->normalize(number);
    property->setValue(static_cast<float>(number));
    return true;
}

ParamValue ArvoVST3Parameter::toPlain(ParamValue value)
{
    return property->denormalize(value);
}

ParamValue ArvoVST3Parameter::toNormalized(ParamValue plain)
{
    return property->normalize(plain);
}

void ArvoVST3Parameter::parameterChanged(Arvo::ParameterProperty* p)
{
    if (p != property) return;
    storeNormalized(kFollowProperty);
    // Records whether this change fell inside a gesture; a later change outside one clears the
    // mark.
    changed.store(isEditing(), std::memory_order_relaxed);
}
