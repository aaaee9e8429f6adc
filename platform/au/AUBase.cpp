/*
 * Answers a host's property, parameter, listener, life-cycle and render calls for an Audio Unit,
 * with default results where a derived unit overrides nothing. A Dispatch call offers the request
 * to its Base counterpart first, whose bool says whether the id was handled; other ids go on to
 * the virtual operations. The elements, maxFrames and hostCallbacks are set up by property writes,
 * DoInitialize then raises the initialized flag, and DoRender refuses to run without it. Missing
 * elements and failed allocations surface as thrown OSStatus values, not as return codes.
 */
#include "platform/au/AUBase.h"

#include <algorithm>
#include <cstring>

namespace AUPlatform
{
namespace
{
// Copies bytes, so the host's buffer need not be aligned for T. It checks no size:
// DispatchGetProperty has compared the buffer with the size from BaseGetPropertyInfo, so the type
// put for an id must be the one sized there.
template <typename T> void put(void* data, const T& value)
{
    std::memcpy(data, &value, sizeof(T));
}

// Returns false and leaves value untouched when the buffer is null or too short. Surplus bytes are
// ignored: a Float64 is read from the first 8 bytes of a 12-byte buffer.
template <typename T> bool take(const void* data, std::uint32_t size, T& value)
{
    if (data == nullptr || size < sizeof(T)) return false;
    std::memcpy(&value, data, sizeof(T));
    return true;
}

// New elements get buffers for the current maximum frames.
template <typename Element>
OSStatus resizeElements(std::vector<std::unique_ptr<Element>>& elements, std::uint32_t count, std::uint32_t frames)
{
    // Shrinking drops elements from the end, so lower indices keep their element objects. Going
    // from 3 to 1 destroys elements 2 and 1 and leaves element 0 as it was.
    while (elements.size() > count)
        elements.pop_back();
    while (elements.size() < count)
    {
        elements.push_back(std::make_unique<Element>());
        if (!elements.back()->AllocateBuffers(frames)) throw static_cast<OSStatus>(memFullErr);
    }
    return noErr;
}

// A table entry of -1 accepts any count on its side; other values must match exactly. The entry
// {-1, 2} therefore takes 1 or 6 input channels, but only 2 output channels.
bool configurationMatches(const AUChannelInfo& c, std::uint32_t in, std::uint32_t out)
{
    const auto fits = [](std::int16_t want, std::uint32_t have) { return want == -1 || want == static_cast<std::int16_t>(have); };
    return fits(c.inChannels, in) && fits(c.outChannels, out);
}
} // namespace

AUBase::AUBase(AudioUnit instance, std::uint32_t numInputs, std::uint32_t numOutputs, std::uint32_t numGroups)
    : component(instance), groups(numGroups)
{
    // Both scopes are valid and initialized is still false, so these calls either succeed or throw
    // out of the constructor. The buffers are sized for the default maxFrames, which is set before
    // this body runs.
    SetBusCount(kAudioUnitScope_Input, numInputs);
    SetBusCount(kAudioUnitScope_Output, numOutputs);
}

AUBase::~AUBase() = default;

OSStatus AUBase::SetBusCount(AudioUnitScope scope, std::uint32_t count)
{
    // The render thread indexes these vectors, and resizing them could move or free entries while
    // it reads.
    if (initialized) return kAudioUnitErr_Initialized;
    if (scope == kAudioUnitScope_Input) return resizeElements(inputs, count, maxFrames);
    if (scope == kAudioUnitScope_Output) return resizeElements(outputs, count, maxFrames);
    return kAudioUnitErr_InvalidScope;
}

// The vector keeps ownership. The pointer dies when SetBusCount shrinks the scope below this
// index, so don't hold it across a bus count change.
AUInputElement* AUBase::Input(std::uint32_t index)
{
    // The cast fixes the thrown type as OSStatus, whatever type the constant has, so a handler for
    // OSStatus catches it.
    if (index >= inputs.size()) throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
    return inputs[index].get();
}

AUOutputElement* AUBase::Output(std::uint32_t index)
{
    if (index >= outputs.size()) throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
    return outputs[index].get();
}

// Only input and output have element objects; global and group throw even though
// CheckScopeAndElement accepts them.
AUIOElement* AUBase::IOElement(AudioUnitScope scope, std::uint32_t index)
{
    if (scope == kAudioUnitScope_Input) return Input(index);
    if (scope == kAudioUnitScope_Output) return Output(index);
    throw static_cast<OSStatus>(kAudioUnitErr_InvalidScope);
}

// The lookup test that returns its error instead of throwing. Setters call it before they fetch an
// element, so a bad index from the host becomes a plain result.
OSStatus AUBase::CheckScopeAndElement(AudioUnitScope scope, AudioUnitElement element) const
{
    switch (scope)
    {
    case kAudioUnitScope_Global:
        return element == 0 ? noErr : kAudioUnitErr_InvalidElement;
    case kAudioUnitScope_Input:
        return element < inputs.size() ? noErr : kAudioUnitErr_InvalidElement;
    case kAudioUnitScope_Output:
        return element < outputs.size() ? noErr : kAudioUnitErr_InvalidElement;
    // Groups exist only as a number: with groups at 16, elements 0 to 15 pass and 16 is refused.
    case kAudioUnitScope_Group:
        return element < groups ? noErr : kAudioUnitErr_InvalidElement;
    default:
        return kAudioUnitErr_InvalidScope;
    }
}

// Compares the channel counts of the first input and first output with the unit's table. Without a
// table or an output every layout passes. An override that still wants this check has to call it.
OSStatus AUBase::Initialize()
{
    const AUChannelInfo* table = nullptr;
    const std::uint32_t n = SupportedNumChannels(&table);
    if (n == 0 || table == nullptr || outputs.empty()) return noErr;
    // A unit without inputs, such as an instrument, is matched as having 0 input channels.
    const std::uint32_t in = inputs.empty() ? 0 : inputs[0]->channels();
    const std::uint32_t out = outputs[0]->channels();
    // One matching entry is enough. With {1, 2} and {2, 2}, mono to stereo passes at the first
    // entry, while mono to mono runs off the end and leaves the unit uninitialised.
    for (std::uint32_t i = 0; i < n; ++i)
        if (configurationMatches(table[i], in, out)) return noErr;
    return kAudioUnitErr_FormatNotSupported;
}

OSStatus AUBase::Reset(AudioUnitScope, AudioUnitElement)
{
    return noErr;
}

// The last stop for ids the base does not know. DispatchGetProperty asks for the info first, so a
// unit that serves its own property must answer here too, or its GetProperty is not reached.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, std::uint32_t&, Boolean&)
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*)
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, std::uint32_t)
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetParameter(AudioUnitParameterID, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue&)
{
    // A wrong scope or element is reported as such before the id is blamed, so an override can
    // pass ids it does not know to this method and get the fitting error.
    const OSStatus s = CheckScopeAndElement(scope, element);
    return s != noErr ? s : kAudioUnitErr_InvalidParameter;
}

OSStatus AUBase::SetParameter(AudioUnitParameterID, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue, std::uint32_t)
{
    const OSStatus s = CheckScopeAndElement(scope, element);
    return s != noErr ? s : kAudioUnitErr_InvalidParameter;
}

OSStatus AUBase::GetParameterList(AudioUnitScope, AudioUnitParameterID*, std::uint32_t& count)
{
    // An empty list counts as success, so the parameter list property exists with a size of 0
    // bytes.
    count = 0;
    return noErr;
}

OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&)
{
    return kAudioUnitErr_InvalidParameter;
}

OSStatus AUBase::Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, std::uint32_t)
{
    // DoRender returns this error before it touches the host's buffers.
    return kAudioUnitErr_NoConnection;
}

OSStatus AUBase::SetConnection(const AudioUnitConnection& connection)
{
    // BaseSetProperty only checks that the element equals destInputNumber, not that such an input
    // exists, so this bound is what stops a number past the end.
    if (connection.destInputNumber >= inputs.size()) return kAudioUnitErr_InvalidElement;
    inputs[connection.destInputNumber]->SetConnection(connection);
    return noErr;
}

OSStatus AUBase::SaveState(CFPropertyListRef*)
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::RestoreState(CFPropertyListRef)
{
    return kAudioUnitErr_InvalidProperty;
}

std::uint32_t AUBase::SupportedNumChannels(const AUChannelInfo**)
{
    return 0;
}

OSStatus AUBase::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                    const AudioStreamBasicDescription&, const AudioStreamBasicDescription& newFormat)
{
    // The base uses only the new format; an override can compare it with the old one.
    return IOElement(scope, element)->SetStreamFormat(newFormat);
}

// Does not look at initialized itself: BaseSetProperty refuses the change before it gets here, and
// other callers must do the same.
void AUBase::SetMaxFramesPerSlice(std::uint32_t frames)
{
    for (auto& e : inputs)
        if (!e->AllocateBuffers(frames)) throw static_cast<OSStatus>(memFullErr);
    for (auto& e : outputs)
        if (!e->AllocateBuffers(frames)) throw static_cast<OSStatus>(memFullErr);
    // Stored after all elements have their buffers. Stored sooner, a failed allocation would leave
    // DoRender accepting more frames than some element can hold.
    maxFrames = frames;
}

void AUBase::PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element)
{
    // A listener may remove itself: walk a copy.
    const std::vector<Listener> now = listeners;
    // A listener removed during the walk by another one is still called from the copy, so its
    // refCon must stay valid until the walk ends. One added during it waits for the next change.
    for (const Listener& l : now)
        if (l.id == id) l.proc(l.refCon, component, id, scope, element);
}

OSStatus AUBase::AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon)
{
    if (proc == nullptr) return paramErr;
    // Duplicates are kept: the same registration added twice is called twice per change, and one
    // removal erases both.
    listeners.push_back({id, proc, refCon});
    return noErr;
}

OSStatus AUBase::RemovePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon,
                                        bool matchRefCon)
{
    // Without matchRefCon, all registrations of proc for this id go, whatever their refCon.
    // Finding none is also a success.
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [&](const Listener& l)
                                   { return l.id == id && l.proc == proc && (!matchRefCon || l.refCon == refCon); }),
                    listeners.end());
    return noErr;
}

OSStatus AUBase::CallHostBeatAndTempo(Float64* beat, Float64* tempo) const
{
    // Nothing is written to the outputs in this case, so callers must check the result before they
    // read beat or tempo. The two calls below behave alike.
    if (hostCallbacks.beatAndTempoProc == nullptr) return kAudioUnitErr_CannotDoInCurrentContext;
    return hostCallbacks.beatAndTempoProc(hostCallbacks.hostUserData, beat, tempo);
}

OSStatus AUBase::CallHostMusicalTimeLocation(std::uint32_t* samplesToNextBeat, Float32* numerator,
                                             std::uint32_t* denominator, Float64* downBeat) const
{
    if (hostCallbacks.musicalTimeLocationProc == nullptr) return kAudioUnitErr_CannotDoInCurrentContext;
    return hostCallbacks.musicalTimeLocationProc(hostCallbacks.hostUserData, samplesToNextBeat, numerator,
                                                 denominator, downBeat);
}

OSStatus AUBase::CallHostTransportState(Boolean* playing, Boolean* changed, Float64* sampleInTimeLine,
                                        Boolean* cycling, Float64* cycleStart, Float64* cycleEnd) const
{
    if (hostCallbacks.transportStateProc == nullptr) return kAudioUnitErr_CannotDoInCurrentContext;
    return hostCallbacks.transportStateProc(hostCallbacks.hostUserData, playing, changed, sampleInTimeLine, cycling,
                                            cycleStart, cycleEnd);
}

OSStatus AUBase::DoInitialize()
{
    // A repeated call succeeds without running Initialize again.
    if (initialized) return noErr;
    const OSStatus s = Initialize();
    // Raised only after success, so while an override of Initialize runs, the unit still counts as
    // uninitialised and SetBusCount is still allowed.
    if (s == noErr) initialized = true;
    return s;
}

void AUBase::DoCleanup()
{
    // Cleanup runs with the flag still up and is skipped for a unit that was not initialised, so
    // an override sees one Cleanup per successful DoInitialize.
    if (initialized) Cleanup();
    initialized = false;
}

// The return value says the id belongs to the base; result says whether the request was valid. A
// bad scope therefore returns true with an error, which keeps the virtual operation from being
// asked. The size given here is the one DispatchGetProperty holds the host's buffer to.
bool AUBase::BaseGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 std::uint32_t& size, Boolean& writable, OSStatus& result)
{
    result = noErr;
    writable = false;
    const bool io = scope == kAudioUnitScope_Input || scope == kAudioUnitScope_Output;
    switch (id)
    {
    case kAudioUnitProperty_ClassInfo:
        if (scope != kAudioUnitScope_Global) result = kAudioUnitErr_InvalidScope;
        size = sizeof(CFPropertyListRef);
        writable = true;
        return true;
    case kAudioUnitProperty_MakeConnection:
        if (scope != kAudioUnitScope_Input) result = kAudioUnitErr_InvalidScope;
        size = sizeof(AudioUnitConnection);
        writable = true;
        return true;
    case kAudioUnitProperty_SampleRate:
    case kAudioUnitProperty_StreamFormat:
        if (!io) result = kAudioUnitErr_InvalidScope;
        else result = CheckScopeAndElement(scope, element);
        size = id == kAudioUnitProperty_SampleRate ? sizeof(Float64) : sizeof(AudioStreamBasicDescription);
        // StreamFormatWritable is asked only about elements that exist.
        writable = result == noErr && StreamFormatWritable(scope, element);
        return true;
    case kAudioUnitProperty_ParameterList:
    {
        std::uint32_t count = 0;
        // A null list asks for the count alone. Five parameters give 5 * 4 = 20 bytes.
        result = GetParameterList(scope, nullptr, count);
        size = count * sizeof(AudioUnitParameterID);
        return true;
    }
    case kAudioUnitProperty_ParameterInfo:
        size = sizeof(AudioUnitParameterInfo);
        return true;
    case kAudioUnitProperty_ElementCount:
        size = sizeof(std::uint32_t);
        writable = BusCountWritable(scope);
        return true;
    case kAudioUnitProperty_Latency:
    case kAudioUnitProperty_TailTime:
        if (scope != kAudioUnitScope_Global) result = kAudioUnitErr_InvalidScope;
        // Tested after the scope, so a unit without a tail answers InvalidProperty in whatever
        // scope it is asked.
        if (id == kAudioUnitProperty_TailTime && !SupportsTail()) result = kAudioUnitErr_InvalidProperty;
        size = sizeof(Float64);
        return true;
    case kAudioUnitProperty_SupportedNumChannels:
    {
        if (scope != kAudioUnitScope_Global) result = kAudioUnitErr_InvalidScope;
        const AUChannelInfo* table = nullptr;
        const std::uint32_t n = SupportedNumChannels(&table);
        // No table means no such property. Otherwise the size covers the whole table: three
        // entries of 4 bytes give 12.
        if (n == 0) result = kAudioUnitErr_InvalidProperty;
        size = n * sizeof(AUChannelInfo);
        return true;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        if (scope != kAudioUnitScope_Global) result = kAudioUnitErr_InvalidScope;
        size = sizeof(std::uint32_t);
        writable = true;
        return true;
    case kAudioUnitProperty_SetRenderCallback:
        if (scope != kAudioUnitScope_Input) result = kAudioUnitErr_InvalidScope;
        size = sizeof(AURenderCallbackStruct);
        writable = true;
        return true;
    case kAudioUnitProperty_HostCallbacks:
        if (scope != kAudioUnitScope_Global) result = kAudioUnitErr_InvalidScope;
        size = sizeof(HostCallbackInfo);
        writable = true;
        return true;
    default:
        return false;
    }
}

// Relies on the info step having passed: data is not null, holds the size reported there, and
// scope and element were checked where that step checks them. A direct caller must ensure the
// same.
bool AUBase::BaseGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                             OSStatus& result)
{
    result = noErr;
    switch (id)
    {
    case kAudioUnitProperty_ClassInfo:
    {
        // Starts as null so that a failing SaveState still leaves a defined value to copy.
        CFPropertyListRef state = nullptr;
        result = SaveState(&state);
        put(data, state);
        return true;
    }
    case kAudioUnitProperty_SampleRate:
        put(data, IOElement(scope, element)->GetStreamFormat().mSampleRate);
        return true;
    case kAudioUnitProperty_StreamFormat:
        put(data, IOElement(scope, element)->GetStreamFormat());
        return true;
    case kAudioUnitProperty_ParameterList:
    {
        std::uint32_t count = 0;
        result = GetParameterList(scope, nullptr, count);
        if (result != noErr || count == 0) return true;
        // The list is sized by the first call and filled by the second, so an override of
        // GetParameterList must report the same count in both.
        std::vector<AudioUnitParameterID> list(count);
        result = GetParameterList(scope, list.data(), count);
        std::memcpy(data, list.data(), count * sizeof(AudioUnitParameterID));
        return true;
    }
    case kAudioUnitProperty_ParameterInfo:
    {
        // The element names the parameter.
        AudioUnitParameterInfo info{};
        result = GetParameterInfo(scope, element, info);
        put(data, info);
        return true;
    }
    case kAudioUnitProperty_ElementCount:
    {
        // A scope not listed here reads as 0 elements instead of an error.
        std::uint32_t n = 0;
        if (scope == kAudioUnitScope_Input) n = numInputs();
        else if (scope == kAudioUnitScope_Output) n = numOutputs();
        else if (scope == kAudioUnitScope_Group) n = groups;
        else if (scope == kAudioUnitScope_Global) n = 1;
        put(data, n);
        return true;
    }
    case kAudioUnitProperty_Latency:
        put(data, GetLatency());
        return true;
    case kAudioUnitProperty_TailTime:
        put(data, GetTailTime());
        return true;
    case kAudioUnitProperty_SupportedNumChannels:
    {
        const AUChannelInfo* table = nullptr;
        const std::uint32_t n = SupportedNumChannels(&table);
        if (n > 0 && table != nullptr) std::memcpy(data, table, n * sizeof(AUChannelInfo));
        return true;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        put(data, maxFrames);
        return true;
    case kAudioUnitProperty_HostCallbacks:
        put(data, hostCallbacks);
        return true;
    // The info step succeeds for these two in the input scope, reporting a size and writable, so
    // the read has to be refused here.
    case kAudioUnitProperty_MakeConnection:
    case kAudioUnitProperty_SetRenderCallback:
        result = kAudioUnitErr_InvalidProperty; // write-only
        return true;
    default:
        return false;
    }
}

OSStatus AUBase::ChangeSampleRate(AudioUnitScope scope, AudioUnitElement element, Float64 rate)
{
    AUIOElement* e = IOElement(scope, element);
    // Works on a copy, so all other fields of the format stay as they are.
    AudioStreamBasicDescription format = e->GetStreamFormat();
    format.mSampleRate = rate;
    if (!isSupportedFormat(format)) return kAudioUnitErr_FormatNotSupported;
    // Comes before the initialized test, so repeating the current rate succeeds on a running unit.
    // At 44100, writing 44100 gives noErr, while a supported 48000 gives the Initialized error.
    if (format.mSampleRate == e->GetStreamFormat().mSampleRate) return noErr;
    if (initialized) return kAudioUnitErr_Initialized;
    return ChangeStreamFormat(scope, element, e->GetStreamFormat(), format);
}

bool AUBase::BaseSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             const void* data, std::uint32_t size, OSStatus& result)
{
    result = noErr;
    switch (id)
    {
    case kAudioUnitProperty_ClassInfo:
    {
        CFPropertyListRef state = nullptr;
        if (scope != kAudioUnitScope_Global) result = kAudioUnitErr_InvalidScope;
        else if (!take(data, size, state)) result = kAudioUnitErr_InvalidPropertyValue;
        else result = RestoreState(state);
        return true;
    }
    case kAudioUnitProperty_MakeConnection:
    {
        // The target input is named twice, by the element and inside the record, and both must
        // agree: element 1 with destInputNumber 0 is refused.
        AudioUnitConnection c{};
        if (scope != kAudioUnitScope_Input) result = kAudioUnitErr_InvalidScope;
        else if (!take(data, size, c)) result = kAudioUnitErr_InvalidPropertyValue;
        else if (initialized) result = kAudioUnitErr_Initialized;
        else if (element != c.destInputNumber) result = kAudioUnitErr_InvalidElement;
        else result = SetConnection(c);
        return true;
    }
    case kAudioUnitProperty_SampleRate:
    {
        // The last condition assigns result as it tests it, so a bad element leaves its error
        // there and the rate is not touched.
        Float64 rate = 0;
        if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) result = kAudioUnitErr_InvalidScope;
        else if (!take(data, size, rate)) result = kAudioUnitErr_InvalidPropertyValue;
        else if ((result = CheckScopeAndElement(scope, element)) == noErr)
            result = ChangeSampleRate(scope, element, rate);
        return true;
    }
    case kAudioUnitProperty_StreamFormat:
    {
        AudioStreamBasicDescription format{};
        if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output)
        {
            result = kAudioUnitErr_InvalidScope;
            return true;
        }
        if (!take(data, size, format))
        {
            result = kAudioUnitErr_InvalidPropertyValue;
            return true;
        }
        if ((result = CheckScopeAndElement(scope, element)) != noErr) return true;
        AUIOElement* e = IOElement(scope, element);
        const AudioStreamBasicDescription old = e->GetStreamFormat();
        // The order decides the answer. An identical format succeeds even where writing is not
        // allowed, and a unit whose StreamFormatWritable permits changes while initialised still
        // cannot change its sample rate then.
        if (!isSupportedFormat(format)) result = kAudioUnitErr_FormatNotSupported;
        else if (std::memcmp(&old, &format, sizeof format) == 0) result = noErr;
        else if (!StreamFormatWritable(scope, element)) result = kAudioUnitErr_PropertyNotWritable;
        else if (initialized && old.mSampleRate != format.mSampleRate) result = kAudioUnitErr_Initialized;
        else result = ChangeStreamFormat(scope, element, old, format);
        return true;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
    {
        // Accepts 1 to 1048576. The short circuit keeps frames from being judged before take has
        // filled it. Writing the current value, such as the default 1024, succeeds without telling
        // listeners.
        std::uint32_t frames = 0;
        if (scope != kAudioUnitScope_Global) result = kAudioUnitErr_InvalidScope;
        else if (!take(data, size, frames) || frames == 0 || frames > kLargestMaxFramesPerSlice)
            result = kAudioUnitErr_InvalidPropertyValue;
        else if (frames == maxFrames) result = noErr;
        else if (initialized) result = kAudioUnitErr_Initialized;
        else
        {
            // Set first, then announced, so a listener that reads the property back gets the new
            // value. If an allocation throws, nobody is told.
            SetMaxFramesPerSlice(frames);
            PropertyChanged(id, scope, element);
        }
        return true;
    }
    case kAudioUnitProperty_SetRenderCallback:
    {
        // The element is checked before Input is called, which would throw for a missing one.
        AURenderCallbackStruct callback{};
        if (scope != kAudioUnitScope_Input) result = kAudioUnitErr_InvalidScope;
        else if (!take(data, size, callback)) result = kAudioUnitErr_InvalidPropertyValue;
        else if ((result = CheckScopeAndElement(scope, element)) != noErr) return true;
        else if (initialized) result = kAudioUnitErr_Initialized;
        else Input(element)->SetInputCallback(callback);
        return true;
    }
    case kAudioUnitProperty_HostCallbacks:
    {
        HostCallbackInfo info{};
        if (scope != kAudioUnitScope_Global) result = kAudioUnitErr_InvalidScope;
        else if (data == nullptr) result = kAudioUnitErr_InvalidPropertyValue;
        else if (initialized) result = kAudioUnitErr_Initialized;
        else
        {
            // Older hosts pass a shorter record: the callbacks it lacks stay unset.
            std::memcpy(&info, data, std::min<std::uint32_t>(size, sizeof info));
            // Replaces the whole record, so a callback from an earlier, longer write does not
            // survive a shorter one. A record longer than ours was cut to the part we know.
            hostCallbacks = info;
        }
        return true;
    }
    case kAudioUnitProperty_ElementCount:
    {
        // 64 is the largest count accepted. BusCountWritable is false unless a unit overrides it;
        // a scope it opens besides input and output still gets InvalidScope from SetBusCount,
        // which also refuses an initialised unit.
        std::uint32_t n = 0;
        if (!BusCountWritable(scope)) result = kAudioUnitErr_PropertyNotWritable;
        else if (!take(data, size, n) || n > 64) result = kAudioUnitErr_InvalidPropertyValue;
        else result = SetBusCount(scope, n);
        return true;
    }
    // Claimed here so that a write to these ids gets a clear refusal and SetProperty is not asked.
    case kAudioUnitProperty_ParameterList:
    case kAudioUnitProperty_ParameterInfo:
    case kAudioUnitProperty_Latency:
    case kAudioUnitProperty_TailTime:
    case kAudioUnitProperty_SupportedNumChannels:
        result = kAudioUnitErr_PropertyNotWritable;
        return true;
    default:
        return false;
    }
}

OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                         std::uint32_t* size, Boolean* writable)
{
    std::uint32_t n = 0;
    Boolean w = false;
    OSStatus result = noErr;
    // Works on locals, so the host's variables are written only on success. Either pointer may be
    // null when the host wants just one answer.
    if (!BaseGetPropertyInfo(id, scope, element, n, w, result)) result = GetPropertyInfo(id, scope, element, n, w);
    if (result != noErr) return result;
    if (size != nullptr) *size = n;
    if (writable != nullptr) *writable = w;
    return noErr;
}

OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     void* data, std::uint32_t* size)
{
    std::uint32_t needed = 0;
    Boolean writable = false;
    OSStatus result = DispatchGetPropertyInfo(id, scope, element, &needed, &writable);
    if (result != noErr) return result;
    if (size == nullptr) return paramErr;
    // With no buffer the call is a size query. A stream format needs 40 bytes: null data reports
    // 40, a 32-byte buffer is refused, and a 64-byte one is filled with *size set to 40.
    if (data == nullptr)
    {
        *size = needed;
        return noErr;
    }
    // A buffer too small for the whole value gets nothing rather than a part of it.
    if (*size < needed) return kAudioUnitErr_InvalidPropertyValue;
    if (!BaseGetProperty(id, scope, element, data, result)) result = GetProperty(id, scope, element, data);
    if (result == noErr) *size = needed;
    return result;
}

OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     const void* data, std::uint32_t size)
{
    // Null data with size 0 is let through, so an override of SetProperty must be ready for a null
    // pointer.
    if (data == nullptr && size != 0) return paramErr;
    OSStatus result = noErr;
    if (!BaseSetProperty(id, scope, element, data, size, result)) result = SetProperty(id, scope, element, data, size);
    return result;
}

OSStatus AUBase::DoRender(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time, std::uint32_t bus,
                          std::uint32_t frames, AudioBufferList* data)
{
    if (flags == nullptr || time == nullptr || data == nullptr) return paramErr;
    if (!initialized) return kAudioUnitErr_Uninitialized;
    // The element buffers are allocated for maxFrames, so a longer slice would run past their end.
    if (frames > maxFrames) return kAudioUnitErr_TooManyFramesToProcess;
    if (bus >= outputs.size()) return kAudioUnitErr_InvalidElement;
    AUOutputElement& out = *outputs[bus];
    // Bytes per channel, as each channel has a buffer of its own: 512 frames of 4-byte floats take
    // 2048.
    const std::uint32_t bytes = frames * sizeof(float);
    if (data->mNumberBuffers != out.channels()) return kAudioUnitErr_InvalidPropertyValue;
    // The whole list is checked before rendering, so a refused call leaves the buffers and the
    // unit's state alone. A null mData needs no room, since it will be pointed at our buffer.
    for (std::uint32_t c = 0; c < data->mNumberBuffers; ++c)
        if (data->mBuffers[c].mData != nullptr && data->mBuffers[c].mDataByteSize < bytes)
            return kAudioUnitErr_InvalidPropertyValue;
    // One Render fills the buffers of all outputs, so only bus 0 triggers it and the other buses
    // hand out what that pass left. The host must pull bus 0 first in each slice, or another bus
    // returns older samples.
    if (bus == 0)
    {
        const OSStatus s = Render(*flags, *time, frames);
        if (s != noErr) return s;
    }
    // The host either reads our buffers (null pointers) or gets a copy in its own.
    for (std::uint32_t c = 0; c < data->mNumberBuffers; ++c)
    {
        AudioBuffer& b = data->mBuffers[c];
        float* ours = out.channelData(c);
        // If the host passes our own pointer back, the data is already in place, and memcpy must
        // not be given overlapping ranges.
        if (b.mData == nullptr) b.mData = ours;
        else if (b.mData != ours) std::memcpy(b.mData, ours, bytes);
        // Reports what was delivered, not the capacity: a 4096-byte buffer holding 512 frames
        // comes back as 2048.
        b.mDataByteSize = bytes;
    }
    return noErr;
}
} // namespace AUPlatform
