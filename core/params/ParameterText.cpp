/*
 * Turns parameter values into display text and typed text back into values, with the unit type
 * choosing the rule in both directions. Rendering runs through the float version of
 * getStringFromValue: optional name, then either a hook's text or the built-in text for the unit,
 * then the optional unit. The free functions at the end only build flags for it or join two of its
 * results. Parsing ends in the numeric setValue, so a typed entry takes the same last step as a
 * plain number.
 */
#include "core/params/ParameterText.h"

#include "core/text/Format.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Arvo
{
namespace
{

// Naturals carry a trailing space, so note 60 reads "C 3". The parse table below has no padding
// because parseNote strips spaces before it compares.
const char* const kRenderNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                          "F#", "G ", "G#", "A ", "A#", "B "};
const char* const kParseNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Conversions of arbitrary floats to int saturate instead of being undefined.
int toInt(double v)
{
    // Nan fails both range comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// v as a percentage of a range end; a range end of 0 reads 0 rather than inf or nan.
float percentOf(float v, float end, float scale)
{
    return end == 0.f ? 0.f : v / end * scale;
}

void renderByUnit(int32_t unitType, float v, float minimum, float maximum, bool decimals, char* out,
                  size_t room)
{
    switch (unitType)
    {
    // Each side is measured against its own range end: with a range of -2 to 4, the value 1 reads
    // "+25.00" and -1 reads "-50.00". Dividing two negatives loses the sign, so the format puts it
    // back.
    case kUnitPercent:
        if (v >= 0.f)
        {
            const float p = percentOf(v, maximum, 100.f);
            if (minimum < 0.f)
                Core::formatText(out, room, decimals ? "+%.2f" : "+%.0f", p);
            else
                Core::formatText(out, room, decimals ? "%.2f" : "%.0f", p);
        }
        else
        {
            Core::formatText(out, room, decimals ? "-%.2f" : "-%.0f", percentOf(v, minimum, 100.f));
        }
        return;
    case kUnitGain:
    {
        // A factor of 0.5 gives about -6.02 and 1 gives "+0.00". log10 yields minus infinity for 0
        // and nan for negatives; both fail the two comparisons below and fall through to the last
        // branch.
        const float g = static_cast<float>(20.0 * std::log10(static_cast<double>(v)));
        if (g >= 0.f)
            Core::formatText(out, room, decimals ? "+%2.2f" : "+%2.0f", g);
        else if (g >= -99.f)
            Core::formatText(out, room, decimals ? "%2.2f" : "%2.0f", g);
        else // also 0, negative gains and nan
            Core::copyText(out, room, "-oo");
        return;
    }
    // Here the sign comes from the scale: -0.25 with a minimum of -1 is -0.25 / -1 * -100 = -25.
    // Zero takes the second branch and so gets no plus.
    case kUnitSignedPercent:
        if (v > 0.f)
            Core::formatText(out, room, decimals ? "+%2.2f%%" : "+%2.0f%%", percentOf(v, maximum, 100.f));
        else
            Core::formatText(out, room, decimals ? "%2.2f%%" : "%.0f%%", percentOf(v, minimum, -100.f));
        return;
    case kUnitSemitones:
        if (v > 0.f)
        {
            // floor here and ceil in the other branch both round toward zero, so the two numbers
            // share a sign: 1.5 reads "+1 +50 cent" and -1.5 reads "-1 -50 cent".
            const float whole = std::floor(v);
            Core::formatText(out, room, "+%i +%i cent", toInt(whole), toInt((v - whole) * 100.f));
        }
        else
        {
            const float whole = std::ceil(v);
            Core::formatText(out, room, "%i %i cent", toInt(whole), toInt((v - whole) * 100.f));
        }
        return;
    case kUnitOnOff:
        Core::copyText(out, room, v >= 0.5f ? "On" : "Off");
        return;
    // Both sides are scaled by the maximum, unlike the percent units: -0.5 with a maximum of 1
    // reads "Left 50".
    case kUnitPan:
        if (v > 0.f)
            Core::formatText(out, room, "Right %2.0f", percentOf(v, maximum, 100.f));
        else if (v == 0.f)
            Core::copyText(out, room, "Center");
        else
            Core::formatText(out, room, "Left %2.0f", percentOf(v, maximum, -100.f));
        return;
    case kUnitNote:
    {
        // Floor is used for value and octave so that notes below 0 keep counting down: -1 gives
        // octave -3 and index 11, "B -3". The remainder of a negative number is negative in C++,
        // hence the added 12 before indexing.
        const int n = toInt(std::floor(v));
        const int octave = toInt(std::floor(n / 12.0)) - 2;
        Core::formatText(out, room, "%s%i", kRenderNoteNames[((n % 12) + 12) % 12], octave);
        return;
    }
    case kUnitInteger:
    {
        // The nudge of 0.02 away from zero lets a value just short of a whole number reach it:
        // 2.99 reads 3, while 2.9 still reads 2.
        const double d = v;
        Core::formatText(out, room, "%i", toInt(std::trunc(d >= 0.0 ? d + 0.02 : d - 0.02)));
        return;
    }
    case kUnitRatio:
        if (v < 10.f)
            Core::formatText(out, room, " 1 : %.2f", v);
        else
            Core::copyText(out, room, " 1 : inf");
        return;
    default:
        Core::formatText(out, room, decimals ? "%.1f" : "%.0f", v);
        return;
    }
}

// Reads a note name and octave ("C#3", "d 1"): spaces are ignored, an unknown name counts as C.
float parseNote(const char* text)
{
    std::string compact;
    for (const char* c = text; *c; ++c)
        if (*c != ' ') compact += *c;
    size_t nameLength = compact.size() >= 2 && compact[1] == '#' ? 2 : 1;
    std::string name = compact.substr(0, nameLength);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int position = 0;
    for (int i = 0; i < 12; ++i)
        if (name == kParseNoteNames[i]) position = i;
    // A text of spaces leaves compact empty while nameLength is 1; min keeps the pointer on the
    // terminator, and the octave then reads 0.
    const char* rest = compact.c_str() + std::min(nameLength, compact.size());
    const double octave = static_cast<double>(std::strtol(rest, nullptr, 10));
    // "C#3" becomes (3 + 2) * 12 + 1 + 0.02 = 61.02. The small excess keeps the floor in the note
    // renderer from dropping to the note below after rounding.
    return static_cast<float>((octave + 2.0) * 12.0 + position + 0.02);
}

bool startsWithMinusInfinity(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return std::strncmp(text, "-oo", 3) == 0;
}

} // namespace

void ParameterProperty::getStringFromValue(float value, char* text, long flags) const
{
    if (!text) return;
    text[0] = 0;
    size_t used = 0;
    if (flags & kTextWithName)
    {
        // The name is written first and then measured, so the value starts right behind it and
        // gets only the remaining bytes as room.
        Core::formatText(text, kParameterTextSize, "%s: ", getParamLongName());
        used = std::strlen(text);
    }
    char* out = text + used;
    const size_t room = kParameterTextSize - used;
    const bool appendUnit = (flags & kTextAppendUnit) != 0;

    // A hook's text is the whole value text. Hooks write into a full-size buffer of ours, which is
    // then fitted behind the name.
    if (textHook_ || textHookWithData_ || textHookObject_)
    {
        char hooked[kParameterTextSize] = {};
        // When several hooks are set, the plain function wins, then the one with data, then the
        // object. Each is told about appendUnit because the unit step further down is not reached.
        if (textHook_)
            textHook_(value, hooked, appendUnit);
        else if (textHookWithData_)
            textHookWithData_(this, hooked, appendUnit, data_, value);
        else
            textHookObject_->renderParameterText(hooked, appendUnit, value);
        hooked[kParameterTextSize - 1] = 0;
        Core::copyText(out, room, hooked);
        return;
    }

    renderByUnit(getUnitType(), value, getMin(), getMax(), (flags & kTextNoDecimals) == 0, out, room);
    if (appendUnit)
    {
        const size_t length = std::strlen(text);
        Core::copyText(text + length, kParameterTextSize - length, getUnitName());
    }
}

void ParameterProperty::getStringFromValue(double value, Core::IString* out) const
{
    // Flags of 0 mean value only: no name, no unit, decimals kept.
    char text[kParameterTextSize] = {};
    getStringFromValue(static_cast<float>(value), text, 0);
    if (out) out->set(text);
}

void ParameterProperty::setValue(const char* text)
{
    if (!text) return;
    // atof stops at the first character that is not part of a number, so a trailing unit does no
    // harm; a text without a leading number gives 0.
    const double n = std::atof(text);
    float v = static_cast<float>(n);
    switch (getUnitType())
    {
    case kUnitPercent:
    case kUnitPan:
        v = static_cast<float>(n) / 100.f;
        break;
    // Multiplying by 0.05 divides the decibels by 20: -6 gives 10 to the power of -0.3, about 0.5.
    case kUnitGain:
        // "-oo" is how silence is shown, so typing it back means silence, not 0 dB.
        v = startsWithMinusInfinity(text) ? 0.f : std::pow(10.f, static_cast<float>(n) * 0.05f);
        break;
    case kUnitText:
        // The typed text goes to the owner's buffer, cut to its capacity; the numeric value is set
        // to 0 either way.
        if (data_ && dataCapacity_ > 0) Core::copyText(static_cast<char*>(data_), dataCapacity_, text);
        v = 0.f;
        break;
    case kUnitNote:
        if (std::strlen(text) >= 2) v = parseNote(text);
        break;
    case kUnitRatio:
        // atof on "1 : 2.5" would stop at the 1, so the number is read behind the colon, with or
        // without a space. A text without a colon keeps the plain number.
        if (const char* colon = std::strstr(text, ": "))
            v = std::strstr(colon + 2, "inf") ? getMax() : static_cast<float>(std::atof(colon + 2));
        else if (const char* bare = std::strchr(text, ':'))
            v = static_cast<float>(std::atof(bare + 1));
        break;
    default:
        break;
    }
    setValue(v);
}

void renderPropertyTextValue(const ParameterProperty* property, float value, char* text, bool valueOnly,
                             bool appendUnit, bool decimals)
{
    if (!property || !text) return;
    // Two switches are inverted on the way to flags: the name is added when valueOnly is false,
    // and kTextNoDecimals is set when decimals is false.
    long flags = (valueOnly ? 0 : kTextWithName) | (appendUnit ? kTextAppendUnit : 0) |
                 (decimals ? 0 : kTextNoDecimals);
    property->getStringFromValue(value, text, flags);
}

void renderPropertyText(const ParameterProperty* property, char* text, bool valueOnly, bool appendUnit,
                        bool decimals)
{
    // The callee checks for null too, but getCurrentValue is called before it gets there.
    if (!property) return;
    renderPropertyTextValue(property, property->getCurrentValue(), text, valueOnly, appendUnit, decimals);
}

void renderDualPropertyText(const ParameterProperty* first, const ParameterProperty* second, char* text)
{
    if (!text) return;
    text[0] = 0;
    // Each half is rendered here first because getStringFromValue counts on a full
    // kParameterTextSize bytes; behind a full first half and the separator, two bytes fewer would
    // be left.
    char part[kParameterTextSize];
    if (first)
    {
        first->getStringFromValue(first->getCurrentValue(), part, kTextWithName | kTextAppendUnit);
        Core::copyText(text, kDualParameterTextSize, part);
    }
    if (second)
    {
        size_t length = std::strlen(text);
        if (first)
        {
            Core::copyText(text + length, kDualParameterTextSize - length, " / ");
            length = std::strlen(text);
        }
        second->getStringFromValue(second->getCurrentValue(), part, kTextWithName | kTextAppendUnit);
        Core::copyText(text + length, kDualParameterTextSize - length, part);
    }
}

} // namespace Arvo
