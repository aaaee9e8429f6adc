/*
 * Holds parameters by their normalized value and converts between that value, the plain value and
 * text. stepCount steers the conversions: above 0 plain values are whole steps, otherwise the base
 * class passes them through. StringListParameter treats the plain value as an index into its
 * strings. ParameterContainer owns the parameters in order and keeps a second index by id.
 */
#include "platform/vst3/Parameter.h"

#include "platform/vst3/UString.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Steinberg::Vst
{
Parameter::Parameter()
{
    std::memset(&info, 0, sizeof(info));
}

Parameter::Parameter(const ParameterInfo& i) : info(i), valueNormalized(i.defaultNormalizedValue) {}

Parameter::Parameter(const char* title, ParamID id, const char* units, ParamValue defaultNormalized,
                     int32 stepCount, int32 flags, UnitID unitId, const char* shortTitle)
{
    std::memset(&info, 0, sizeof(info));
    info.id = id;
    copyToString16(title, info.title, 128);
    copyToString16(shortTitle, info.shortTitle, 128);
    copyToString16(units, info.units, 128);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultNormalized;
    info.unitId = unitId;
    info.flags = flags;
    valueNormalized = defaultNormalized;
}

bool Parameter::setNormalized(ParamValue value)
{
    // Written as a negation so that NaN, for which every comparison is false, also becomes 0.
    if (!(value >= 0.0)) value = 0.0;
    if (value > 1.0) value = 1.0;
    // Compared after clamping, so 1.5 sent to a parameter already at 1 reports no change.
    if (value == valueNormalized) return false;
    valueNormalized = value;
    return true;
}

void Parameter::toString(ParamValue value, String128 string)
{
    char text[64];
    if (info.stepCount > 0)
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(std::lround(toPlain(value))));
    else
        std::snprintf(text, sizeof(text), "%.4f", toPlain(value));
    copyToString16(text, string, 128);
}

bool Parameter::fromString(const TChar* string, ParamValue& value)
{
    double plain = 0;
    if (!parseNumber(string, plain)) return false;
    value = toNormalized(plain);
    return true;
}

ParamValue Parameter::toPlain(ParamValue value)
{
    // Rounds to the nearest step: with four steps, 0.6 gives floor(2.4 + 0.5) = 2.
    return info.stepCount > 0 ? std::floor(value * info.stepCount + 0.5) : value;
}

ParamValue Parameter::toNormalized(ParamValue plain)
{
    return info.stepCount > 0 ? plain / info.stepCount : plain;
}

// A step count of -1 matches an empty list, as appendString keeps it at size - 1.
StringListParameter::StringListParameter(const char* title, ParamID id, int32 flags, UnitID unitId)
    : Parameter(title, id, nullptr, 0.0, -1, flags, unitId)
{
}

void StringListParameter::appendString(const char* text)
{
    char16 buffer[128];
    copyToString16(text, buffer, 128);
    strings.emplace_back(buffer);
    // A new string moves the normalized position of the earlier ones: the second of two is at 1,
    // the second of three at 0.5.
    info.stepCount = static_cast<int32>(strings.size()) - 1;
}

void StringListParameter::toString(ParamValue value, String128 string)
{
    const int32 index = static_cast<int32>(toPlain(value));
    string[0] = 0;
    if (index >= 0 && index < static_cast<int32>(strings.size()))
    {
        const std::u16string& s = strings[index];
        const std::size_t n = s.size() < 127 ? s.size() : 127;
        std::memcpy(string, s.data(), n * sizeof(char16));
        string[n] = 0;
    }
}

bool StringListParameter::fromString(const TChar* string, ParamValue& value)
{
    if (string == nullptr) return false;
    // Only an exact match counts, and of equal strings the first wins.
    for (std::size_t i = 0; i < strings.size(); ++i)
        if (strings[i] == string)
        {
            value = toNormalized(static_cast<ParamValue>(i));
            return true;
        }
    return false;
}

ParamValue StringListParameter::toPlain(ParamValue value)
{
    // With one string or none there are no steps, so the index is 0 whatever the value.
    return info.stepCount > 0 ? std::floor(value * info.stepCount + 0.5) : 0;
}

ParamValue StringListParameter::toNormalized(ParamValue plain)
{
    return info.stepCount > 0 ? plain / info.stepCount : 0;
}

// Takes ownership even when it fails: a parameter with a duplicate id is deleted, so the caller
// may use only the returned pointer.
Parameter* ParameterContainer::addParameter(Parameter* parameter)
{
    if (parameter == nullptr) return nullptr;
    const ParamID id = parameter->getInfo().id;
    if (byId.count(id) != 0)
    {
        delete parameter;
        return nullptr;
    }
    list.emplace_back(parameter);
    // The raw pointer stays valid when the vector grows, because only the unique_ptr moves.
    byId.emplace(id, parameter);
    return parameter;
}

Parameter* ParameterContainer::getParameter(ParamID id) const
{
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return list[index].get();
}

void ParameterContainer::removeAll()
{
    // The map goes first, as its pointers refer to objects that the list is about to delete.
    byId.clear();
    list.clear();
}

bool parseNumber(const TChar* string, double& value)
{
    if (string == nullptr) return false;
    char text[256];
    copyToUtf8(string, 128, text, sizeof(text));
    // Locale-free, so a host's decimal comma never changes what a text means.
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    // std::from_chars accepts a minus sign but no plus sign.
    if (*p == '+') ++p;
    double v = 0;
    const auto result = std::from_chars(p, text + std::strlen(text), v);
    // The text "inf" or "nan" parses without an error, hence the finite test. Text after the
    // number is ignored, so "12.5 dB" gives 12.5, and on failure value keeps its old content.
    if (result.ec != std::errc() || !std::isfinite(v)) return false;
    value = v;
    return true;
}
} // namespace Steinberg::Vst
