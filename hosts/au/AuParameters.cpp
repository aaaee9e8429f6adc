// The instance's automatable properties as Audio Unit parameters, and the editor's gestures towards
// the host.
#include "hosts/au/ArvoAU.h"

#include "core/params/ParameterProperty.h"
#include "core/threads/ThreadRole.h"
#include "platform/au/HostServices.h"

#include <cmath>
#include <cstring>

namespace
{
// Picks only the unit the host is told; GetParameterInfo sets the range separately, so a
// millisecond or hertz parameter still runs from 0 to 1. Types not listed become Generic.
std::uint32_t auUnitOf(std::int32_t unitType)
{
    switch (unitType)
    {
    case Arvo::kUnitMilliseconds:
        return kAudioUnitParameterUnit_Milliseconds;
    case Arvo::kUnitPercent:
    case Arvo::kUnitPlainPercent:
        return kAudioUnitParameterUnit_Percent;
    case Arvo::kUnitGain:
    case Arvo::kUnitDecibel:
        return kAudioUnitParameterUnit_Decibels;
    case Arvo::kUnitHertz:
        return kAudioUnitParameterUnit_Hertz;
    case Arvo::kUnitOnOff:
        return kAudioUnitParameterUnit_Boolean;
    case Arvo::kUnitPan:
        return kAudioUnitParameterUnit_Pan;
    case Arvo::kUnitPlain:
    case Arvo::kUnitNote:
        return kAudioUnitParameterUnit_MIDINoteNumber;
    case Arvo::kUnitInteger:
        return kAudioUnitParameterUnit_Indexed;
    case Arvo::kUnitRatio:
        return kAudioUnitParameterUnit_Ratio;
    default:
        return kAudioUnitParameterUnit_Generic;
    }
}

bool isGlobalElementZero(AudioUnitScope scope, AudioUnitElement element)
{
    return scope == kAudioUnitScope_Global && element == 0;
}

constexpr std::uint32_t kParameterFlags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable |
                                          kAudioUnitParameterFlag_HasCFNameString |
                                          kAudioUnitParameterFlag_ValuesHaveStrings |
                                          kAudioUnitParameterFlag_IsHighResolution;
// Bits 31 and 30 (writable, readable), 27 (name string), 23 (high resolution) and 21 (value
// strings) add up to this number. Changing the flag set stops the build until the number is
// changed too.
static_assert(kParameterFlags == 0xC8A00000u);
} // namespace

// A parameter id is the index into links. Null comes back for an id at or past linkCount, and also
// for a link whose property is null, so callers have to test it.
Arvo::ParameterProperty* ArvoAU::frameworkProperty(AudioUnitParameterID id) const
{
    return id < static_cast<std::uint32_t>(linkCount) ? links[id].property : nullptr;
}

// The ids are the indices from 0 to automatableCount - 1, so a count of 3 fills in 0, 1 and 2. A
// null list asks for the count alone; otherwise the list must have room for that many ids.
OSStatus ArvoAU::GetParameterList(AudioUnitScope scope, AudioUnitParameterID* list, std::uint32_t& count)
{
    if (scope != kAudioUnitScope_Global) return MusicDeviceBase::GetParameterList(scope, list, count);
    count = static_cast<std::uint32_t>(automatableCount);
    if (list != nullptr)
        for (std::uint32_t i = 0; i < count; ++i)
            list[i] = i;
    return noErr;
}

OSStatus ArvoAU::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info)
{
    ZH_ASSERT_MAIN_THREAD();
    if (scope != kAudioUnitScope_Global) return MusicDeviceBase::GetParameterInfo(scope, id, info);
    Arvo::ParameterProperty* p = frameworkProperty(id);
    if (p == nullptr) return kAudioUnitErr_InvalidPropertyValue;
    std::memset(&info, 0, sizeof info);
    // strncpy adds no terminator to a name that fills its limit; the zero byte after it comes from
    // the memset above.
    std::strncpy(info.name, p->getParamShortName(), kParameterNameSize - 1);
    // Without the name-release flag the host borrows the string; the unit keeps it for its life.
    info.cfNameString = parameterNames[id];
    info.unit = auUnitOf(p->getUnitType());
    // Integer parameters travel in their own range, for example 0 to 7, and all others normalized
    // from 0 to 1. GetParameter, SetParameter and parameterText make the same choice, so the four
    // must change together.
    if (p->getUnitType() == Arvo::kUnitInteger)
    {
        info.minValue = p->getMin();
        info.maxValue = p->getMax();
        info.defaultValue = p->getDefaultValue();
    }
    else
    {
        info.minValue = 0.0f;
        info.maxValue = 1.0f;
        info.defaultValue = static_cast<float>(p->getDefaultValue_normalized());
    }
    info.flags = kParameterFlags;
    return noErr;
}

OSStatus ArvoAU::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue& value)
{
    if (!isGlobalElementZero(scope, element)) return MusicDeviceBase::GetParameter(id, scope, element, value);
    if (id >= static_cast<std::uint32_t>(automatableCount)) return kAudioUnitErr_InvalidPropertyValue;
    if (id >= static_cast<std::uint32_t>(linkCount) || links[id].copy == nullptr)
        return MusicDeviceBase::GetParameter(id, scope, element, value);
    const CAutomationParameterLink& link = links[id];
    // followsProperty decides whose value the host sees, the property's own or the copy's. The
    // scale depends on the copy's unit type in both cases, so switching the source does not change
    // the range of the answer.
    const Arvo::ParameterProperty* source =
        link.followsProperty.load(std::memory_order_relaxed) ? link.property : link.copy;
    value = link.copy->getUnitType() == Arvo::kUnitInteger ? static_cast<float>(source->getCurrentValue_asINT())
                                                           : static_cast<float>(source->getCurrentValue_normalized());
    return noErr;
}

OSStatus ArvoAU::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue value, std::uint32_t bufferOffset)
{
    if (!isGlobalElementZero(scope, element))
        return MusicDeviceBase::SetParameter(id, scope, element, value, bufferOffset);
    if (id >= static_cast<std::uint32_t>(automatableCount)) return kAudioUnitErr_InvalidPropertyValue;
    if (id >= static_cast<std::uint32_t>(linkCount) || links[id].copy == nullptr)
        return MusicDeviceBase::SetParameter(id, scope, element, value, bufferOffset);
    // NaN would pass the clamp below, since both of its comparisons are false, so values that are
    // not finite are refused before anything is written.
    if (!std::isfinite(value)) return kAudioUnitErr_InvalidPropertyValue;
    CAutomationParameterLink& link = links[id];
    float normalized = value;
    if (link.copy->getUnitType() == Arvo::kUnitInteger) normalized = static_cast<float>(link.copy->normalize(value));
    // Catches a host value such as 1.2, which becomes 1, as well as an integer that lies outside
    // its range once normalized.
    normalized = normalized < 0.0f ? 0.0f : normalized > 1.0f ? 1.0f : normalized;
    // The event queue belongs to the render thread; from any other thread the value is set at once,
    // which is what the queue's answer would make of it while beat-synced automation is off.
    bool queued = false;
    if (onRenderThread()) queued = instance->addSyncParameterSetEvent(link.property, normalized, 0);
    if (!queued)
    {
        link.copy->setValue_Normalized(this, normalized);
        link.property->setValue_Normalized(this, normalized);
    }
    link.followsProperty.store(false, std::memory_order_relaxed);
    return noErr;
}

// Mirrors a property's change into the host-side copy while CB_beginEdit has its gesture open, and
// makes GetParameter read the copy from then on. Outside a gesture neither the copy nor the flag
// is touched. Null and properties without a valid automation index are ignored.
void ArvoAU::parameterChanged(Arvo::ParameterProperty* property)
{
    if (property == nullptr) return;
    const std::int64_t i = property->getAutomationIndex();
    if (i < 0 || i >= linkCount) return;
    CAutomationParameterLink& link = links[static_cast<std::size_t>(i)];
    // The index alone is not enough: the link must hold this very property, or another one with
    // the same index would overwrite the copy.
    if (link.property == property && link.inGesture.load(std::memory_order_relaxed))
    {
        link.copy->setValue(property->getCurrentValue());
        link.followsProperty.store(false, std::memory_order_relaxed);
    }
}

// Without inValue the text is for the property's current value. A given value is read on the scale
// GetParameterInfo announces: an integer as it stands, anything else clamped to 0 to 1 and
// denormalized, so 1.4 gives the same text as 1.
OSStatus ArvoAU::parameterText(AudioUnitParameterStringFromValue& request)
{
    if (request.inParamID >= static_cast<std::uint32_t>(automatableCount)) return kAudioUnitErr_InvalidParameter;
    Arvo::ParameterProperty* p = frameworkProperty(request.inParamID);
    if (p == nullptr) return kAudioUnitErr_InvalidParameter;
    float value = p->getCurrentValue();
    if (request.inValue != nullptr)
    {
        const float given = *request.inValue;
        if (!std::isfinite(given)) return kAudioUnitErr_InvalidPropertyValue;
        const Arvo::ParameterProperty* copy = links[request.inParamID].copy;
        if (copy != nullptr && copy->getUnitType() == Arvo::kUnitInteger)
            value = given;
        else
            value = static_cast<float>(p->denormalize(given < 0.0f ? 0.0f : given > 1.0f ? 1.0f : given));
    }
    char text[Arvo::kParameterTextSize] = {};
    p->getStringFromValue(value, text, Arvo::kTextAppendUnit);
    request.outString = CFStringCreateWithCString(text, kCFStringEncodingISOLatin1);
    return request.outString != nullptr ? noErr : static_cast<OSStatus>(memFullErr);
}

void ArvoAU::sendEvent(std::uint32_t type, AudioUnitParameterID id)
{
    AudioUnitEvent event{};
    event.mEventType = type;
    event.mArgument.mParameter = {GetComponentInstance(), id, kAudioUnitScope_Global, 0};
    AUPlatform::notifyEvent(event);
}

int ArvoAU::CB_beginEdit(int index)
{
    if (index >= 0 && index < linkCount)
    {
        // The flag is set before the event goes out, so a property change that arrives while the
        // host handles the event is already taken as part of the gesture.
        links[static_cast<std::size_t>(index)].inGesture.store(true, std::memory_order_relaxed);
        sendEvent(kAudioUnitEvent_BeginParameterChangeGesture, static_cast<AudioUnitParameterID>(index));
    }
    return 1;
}

int ArvoAU::CB_endEdit(int index)
{
    if (index >= 0 && index < linkCount)
    {
        links[static_cast<std::size_t>(index)].inGesture.store(false, std::memory_order_relaxed);
        sendEvent(kAudioUnitEvent_EndParameterChangeGesture, static_cast<AudioUnitParameterID>(index));
    }
    return 1;
}

// Reports nothing outside a gesture. The float is not passed on: the listener notice and the event
// name only the parameter, and its value is for GetParameter to give.
void ArvoAU::CB_performEdit(int index, float)
{
    if (index < 0 || index >= linkCount || !links[static_cast<std::size_t>(index)].inGesture.load()) return;
    const AudioUnitParameter parameter = {GetComponentInstance(), static_cast<AudioUnitParameterID>(index),
                                          kAudioUnitScope_Global, 0};
    AUPlatform::notifyParameterListeners(parameter);
    sendEvent(kAudioUnitEvent_ParameterValueChange, static_cast<AudioUnitParameterID>(index));
}
