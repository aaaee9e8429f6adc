// One Component Manager call into the base's operations: the arguments read from their slots after the
// instance slot, the block's declared size checked against the selector's argument count first.
#include "platform/au/AUBase.h"
#include "platform/au/MusicDeviceBase.h"

#include <cstring>

namespace AUPlatform
{
namespace
{
// Reads a call's arguments out of the raw parameter block. Each one has a slot the size of a long,
// and slot 0 holds the instance, so argument i is in slot i + 1. get checks no bounds: the caller
// must have confirmed the size with hasAtLeast first.
class Arguments
{
public:
    explicit Arguments(const ComponentParameters* p) : params(p) {}
    // With 8-byte longs, five arguments need a paramSize of at least 40.
    bool hasAtLeast(int n) const { return params->paramSize >= n * static_cast<int>(sizeof(long)); }
    // Narrower arguments sit at the start of their slot.
    template <typename T> T get(int i) const
    {
        static_assert(sizeof(T) <= sizeof(long));
        T value;
        // Argument 0 is 8 bytes past the start of params and argument 3 is 32 bytes past it.
        const char* slot = reinterpret_cast<const char*>(params) + offsetof(ComponentParameters, params) +
                           static_cast<std::size_t>(i + 1) * sizeof(long);
        // Copying bytes avoids reading a slot through a pointer to another type; a float or a
        // 32-bit id takes just the first 4 bytes.
        std::memcpy(&value, slot, sizeof(T));
        return value;
    }

private:
    const ComponentParameters* params;
};

// Counts the arguments a selector carries, without the instance. The default covers calls that
// have none, such as initialise, and also unknown selectors, which the dispatch switch turns down
// later.
int argumentCount(std::int16_t selector)
{
    switch (selector)
    {
    case kComponentCanDoSelect:
        return 1;
    case kAudioUnitGetPropertyInfoSelect:
    case kAudioUnitGetPropertySelect:
    case kAudioUnitSetPropertySelect:
    case kAudioUnitSetParameterSelect:
    case kAudioUnitRenderSelect:
        return 5;
    case kAudioUnitGetParameterSelect:
        return 4;
    case kAudioUnitResetSelect:
        return 2;
    case kAudioUnitAddPropertyListenerSelect:
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
        return 3;
    case kAudioUnitRemovePropertyListenerSelect:
        return 2;
    case kMusicDeviceMIDIEventSelect:
        return 4;
    default:
        return 0;
    }
}

// A fixed list kept apart from the dispatch switches: a selector added to one of them has to be
// added here too, or a host that asks first is told it is unsupported.
bool canDo(std::int16_t selector)
{
    switch (selector)
    {
    case kComponentOpenSelect:
    case kComponentCloseSelect:
    case kComponentCanDoSelect:
    case kComponentVersionSelect:
    case kAudioUnitInitializeSelect:
    case kAudioUnitUninitializeSelect:
    case kAudioUnitGetPropertyInfoSelect:
    case kAudioUnitGetPropertySelect:
    case kAudioUnitSetPropertySelect:
    case kAudioUnitGetParameterSelect:
    case kAudioUnitSetParameterSelect:
    case kAudioUnitResetSelect:
    case kAudioUnitAddPropertyListenerSelect:
    case kAudioUnitRemovePropertyListenerSelect:
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
    case kAudioUnitRenderSelect:
    case kMusicDeviceMIDIEventSelect:
    case kMusicDeviceStartNoteSelect:
    case kMusicDeviceStopNoteSelect:
        return true;
    default:
        return false;
    }
}
} // namespace

// Carries out one call on a unit. The order of checks matters: the block must exist before its
// selector is read, its size must fit before an argument is read, and the can-do question is
// answered before the unit is needed, so it works with a null unit. The OSStatus returned may be
// an error code, a version or a yes or no.
OSStatus ComponentEntryDispatch(const ComponentParameters* params, AUBase* unit)
{
    if (params == nullptr) return paramErr;
    const std::int16_t what = params->what;
    const Arguments a(params);
    if (!a.hasAtLeast(argumentCount(what))) return paramErr;
    if (what == kComponentCanDoSelect) return canDo(a.get<std::int16_t>(0)) ? 1 : 0;
    if (unit == nullptr) return badComponentInstance;
    switch (what)
    {
    case kComponentVersionSelect:
        return static_cast<OSStatus>(unit->Version());
    case kAudioUnitInitializeSelect:
        return unit->DoInitialize();
    case kAudioUnitUninitializeSelect:
        unit->DoCleanup();
        return noErr;
    case kAudioUnitGetPropertyInfoSelect:
        return unit->DispatchGetPropertyInfo(a.get<AudioUnitPropertyID>(0), a.get<AudioUnitScope>(1),
                                             a.get<AudioUnitElement>(2), a.get<std::uint32_t*>(3), a.get<Boolean*>(4));
    case kAudioUnitGetPropertySelect:
        return unit->DispatchGetProperty(a.get<AudioUnitPropertyID>(0), a.get<AudioUnitScope>(1),
                                         a.get<AudioUnitElement>(2), a.get<void*>(3), a.get<std::uint32_t*>(4));
    case kAudioUnitSetPropertySelect:
        return unit->DispatchSetProperty(a.get<AudioUnitPropertyID>(0), a.get<AudioUnitScope>(1),
                                         a.get<AudioUnitElement>(2), a.get<const void*>(3), a.get<std::uint32_t>(4));
    case kAudioUnitGetParameterSelect:
    {
        auto* out = a.get<AudioUnitParameterValue*>(3);
        if (out == nullptr) return paramErr;
        // The result goes through a local, so the caller's variable is written only when
        // GetParameter succeeds.
        AudioUnitParameterValue value = 0;
        const OSStatus s =
            unit->GetParameter(a.get<AudioUnitParameterID>(0), a.get<AudioUnitScope>(1), a.get<AudioUnitElement>(2), value);
        if (s == noErr) *out = value;
        return s;
    }
    case kAudioUnitSetParameterSelect:
        return unit->SetParameter(a.get<AudioUnitParameterID>(0), a.get<AudioUnitScope>(1), a.get<AudioUnitElement>(2),
                                  a.get<AudioUnitParameterValue>(3), a.get<std::uint32_t>(4));
    case kAudioUnitResetSelect:
        return unit->Reset(a.get<AudioUnitScope>(0), a.get<AudioUnitElement>(1));
    case kAudioUnitAddPropertyListenerSelect:
        return unit->AddPropertyListener(a.get<AudioUnitPropertyID>(0), a.get<AudioUnitPropertyListenerProc>(1),
                                         a.get<void*>(2));
    // This form carries no user data, so it passes null and false; the next one passes its pointer
    // and true to the same method.
    case kAudioUnitRemovePropertyListenerSelect:
        return unit->RemovePropertyListener(a.get<AudioUnitPropertyID>(0), a.get<AudioUnitPropertyListenerProc>(1),
                                            nullptr, false);
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
        return unit->RemovePropertyListener(a.get<AudioUnitPropertyID>(0), a.get<AudioUnitPropertyListenerProc>(1),
                                            a.get<void*>(2), true);
    case kAudioUnitRenderSelect:
        return unit->DoRender(a.get<AudioUnitRenderActionFlags*>(0), a.get<const AudioTimeStamp*>(1),
                              a.get<std::uint32_t>(2), a.get<std::uint32_t>(3), a.get<AudioBufferList*>(4));
    default:
        return badComponentSelector;
    }
}

MusicDeviceBase::MusicDeviceBase(AudioUnit instance, std::uint32_t numInputs, std::uint32_t numOutputs,
                                 std::uint32_t numGroups, std::uint32_t numParts)
    : AUBase(instance, numInputs, numOutputs, numGroups), parts(numParts)
{
}

// Default for units that do not override it: the event is accepted and dropped, and the host sees
// success.
OSStatus MusicDeviceBase::HandleMidiEvent(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t)
{
    return noErr;
}

// Handles the music device selectors itself and leaves the rest, the can-do question included, to
// ComponentEntryDispatch, which does its own size check. A null unit stays null when converted to
// AUBase, so the instance check there still works.
OSStatus MusicDeviceEntryDispatch(const ComponentParameters* params, MusicDeviceBase* unit)
{
    if (params == nullptr) return paramErr;
    const Arguments a(params);
    switch (params->what)
    {
    case kMusicDeviceMIDIEventSelect:
    {
        if (!a.hasAtLeast(argumentCount(params->what))) return paramErr;
        if (unit == nullptr) return badComponentInstance;
        // The status byte is split into message and channel: 0x93 becomes 0x90, note on, and
        // channel 3. Data bytes keep 7 bits, so 0x80 would arrive as 0. The last argument is
        // passed on unmasked.
        const auto status = a.get<std::uint32_t>(0);
        return unit->HandleMidiEvent(static_cast<std::uint8_t>(status & 0xF0), static_cast<std::uint8_t>(status & 0x0F),
                                     static_cast<std::uint8_t>(a.get<std::uint32_t>(1) & 0x7F),
                                     static_cast<std::uint8_t>(a.get<std::uint32_t>(2) & 0x7F), a.get<std::uint32_t>(3));
    }
    // StartNote and StopNote are called without any of the block's arguments, so no size is
    // checked here.
    case kMusicDeviceStartNoteSelect:
        return unit == nullptr ? badComponentInstance : unit->StartNote();
    case kMusicDeviceStopNoteSelect:
        return unit == nullptr ? badComponentInstance : unit->StopNote();
    default:
        return ComponentEntryDispatch(params, unit);
    }
}
} // namespace AUPlatform
