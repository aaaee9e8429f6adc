/*
 * Turns host actions into selector calls on a unit's entry function and serves the callbacks the
 * unit makes in return. AuModule finds the entry, AuUnit::open copies it into the record, then
 * setUp and render follow, with callUnit passing the record's storage along on each call. During a
 * render the unit can pull input through pullInput and ask for timing through the transport
 * callbacks, which read fields of the same AuUnit. The exported functions store into that record
 * or the shared notification lists, or forward a render to another unit.
 */
#include "tests/hosts/AuHost.h"

#include "tests/hosts/Vst3Host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

#define ZH_HOST_EXPORT extern "C" __attribute__((visibility("default")))

namespace ZhTest
{
AuNotifications& auNotifications()
{
    static AuNotifications n;
    return n;
}
} // namespace ZhTest

// The host services a unit finds in the process by name.
ZH_HOST_EXPORT void SetComponentInstanceStorage(ComponentInstance instance, Handle storage)
{
    // The instance handle is really the address of an AuHostRecord, so the pointer stored here
    // comes back to the unit as the second argument of its entry on later calls.
    reinterpret_cast<ZhTest::AuHostRecord*>(instance)->storage = storage;
}

ZH_HOST_EXPORT OSStatus AUEventListenerNotify(void*, void*, const AudioUnitEvent* event)
{
    if (event != nullptr) ZhTest::auNotifications().events.push_back(*event);
    return noErr;
}

ZH_HOST_EXPORT OSStatus AUParameterListenerNotify(void*, void*, const AudioUnitParameter* parameter)
{
    if (parameter != nullptr) ZhTest::auNotifications().parameterChanges.push_back(*parameter);
    return noErr;
}

ZH_HOST_EXPORT OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time,
                                        std::uint32_t bus, std::uint32_t frames, AudioBufferList* data)
{
    // Uses the same dispatch as AuUnit::call, so a null unit or one without an entry yields
    // badComponentInstance.
    return ZhTest::callUnit(unit, kAudioUnitRenderSelect, flags, time, bus, frames, data);
}

namespace ZhTest
{
namespace
{
OSStatus beatAndTempo(void* user, Float64* beat, Float64* tempo)
{
    auto* t = static_cast<AuTransport*>(user);
    ++t->beatCalls;
    // A unit may pass null for values it does not want, so each output is tested on its own here
    // and in the two callbacks below.
    if (beat) *beat = t->beat;
    if (tempo) *tempo = t->tempo;
    return noErr;
}

OSStatus musicalTime(void* user, std::uint32_t* delta, Float32* numerator, std::uint32_t* denominator, Float64* down)
{
    auto* t = static_cast<AuTransport*>(user);
    if (delta) *delta = 0;
    if (numerator) *numerator = t->numerator;
    if (denominator) *denominator = t->denominator;
    if (down) *down = 0;
    return noErr;
}

OSStatus transportState(void* user, Boolean* playing, Boolean* changed, Float64* sample, Boolean* cycling,
                        Float64* start, Float64* end)
{
    auto* t = static_cast<AuTransport*>(user);
    if (playing) *playing = t->playing;
    if (changed) *changed = t->changed;
    if (sample) *sample = t->sampleInTimeLine;
    if (cycling) *cycling = 0;
    if (start) *start = 0;
    if (end) *end = 0;
    return noErr;
}
} // namespace

AuModule::~AuModule()
{
    // Unloading can unmap the entry that AuUnit records still point to, and closing a unit calls
    // it, so units must be closed before their module is destroyed.
    if (handle != nullptr) dlclose(handle);
}

std::string AuModule::entryName(const std::string& bundleName)
{
    std::string upper = bundleName;
    // The unsigned char parameter matters because toupper is undefined for negative char values.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return "ZUVO_HOLM_" + upper;
}

bool AuModule::open(const std::string& bundleDir, int flags, std::string& error)
{
    const std::string binary = bundleBinary(bundleDir);
    const std::size_t slash = binary.rfind('/');
    // Drops the directory and a three-character suffix: for "a/Echo.so" the size is 9 and the
    // slash is at 1, so 4 characters from index 2 give "Echo".
    const std::string name = binary.substr(slash + 1, binary.size() - slash - 1 - 3);
    handle = dlopen(binary.c_str(), flags);
    if (handle == nullptr)
    {
        const char* e = dlerror();
        error = e ? e : "dlopen failed";
        return false;
    }
    entry = reinterpret_cast<ComponentEntryProc>(dlsym(handle, entryName(name).c_str()));
    // The handle is kept on this failure, and the destructor closes it.
    if (entry == nullptr) error = "no entry " + entryName(name);
    return entry != nullptr;
}

AuUnit::~AuUnit()
{
    close();
}

OSStatus AuUnit::open(const AuModule& module)
{
    record.entry = module.entry;
    // Cleared before the open call, because the unit may set its storage during that call and a
    // later reset would lose it.
    record.storage = nullptr;
    const OSStatus s = call(kComponentOpenSelect);
    opened = s == noErr;
    return s;
}

void AuUnit::close()
{
    // Makes a second close harmless, and sends no close selector to a unit whose open failed.
    if (!opened) return;
    call(kComponentCloseSelect);
    opened = false;
    record.storage = nullptr;
}

OSStatus AuUnit::getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 std::uint32_t& size, Boolean& writable)
{
    return call(kAudioUnitGetPropertyInfoSelect, id, scope, element, &size, &writable);
}

OSStatus AuUnit::getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                             std::uint32_t size)
{
    // The unit gets the size by address and may change it; the change stays in this copy and the
    // caller sees only the status.
    std::uint32_t io = size;
    return call(kAudioUnitGetPropertySelect, id, scope, element, data, &io);
}

OSStatus AuUnit::setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             const void* data, std::uint32_t size)
{
    return call(kAudioUnitSetPropertySelect, id, scope, element, data, size);
}

OSStatus AuUnit::getParameter(AudioUnitParameterID id, float& value)
{
    return call(kAudioUnitGetParameterSelect, id, kAudioUnitScope_Global, 0u, &value);
}

OSStatus AuUnit::setParameter(AudioUnitParameterID id, float value)
{
    // The value is copied into its slot as a four-byte float, without the promotion to double that
    // a C variadic call would apply.
    return call(kAudioUnitSetParameterSelect, id, kAudioUnitScope_Global, 0u, value, 0u);
}

OSStatus AuUnit::pullInput(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, std::uint32_t bus,
                           std::uint32_t frames, AudioBufferList* data)
{
    auto* self = static_cast<AuUnit*>(refCon);
    if (bus > 1 || (bus == 1 && self->failSideChain)) return kAudioUnitErr_NoConnection;
    for (std::uint32_t c = 0; c < data->mNumberBuffers; ++c)
    {
        // Channels beyond the second repeat the second one.
        const std::vector<float>& source = self->inputs[bus][c < 2 ? c : 1];
        auto* out = static_cast<float*>(data->mBuffers[c].mData);
        // Reading starts at pullCounter, which only render advances, so repeated pulls within one
        // render see the same samples. Past the end comes silence: with 100 samples, a counter of
        // 64 and 64 frames, the first 36 are copied and the rest are zero.
        for (std::uint32_t i = 0; i < frames; ++i)
            out[i] = self->pullCounter + i < source.size() ? source[self->pullCounter + i] : 0.0f;
    }
    return noErr;
}

OSStatus AuUnit::setUp(double rate, std::uint32_t maxFrames, std::uint32_t channels)
{
    std::uint32_t inputs = 0;
    OSStatus s = get(kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, inputs);
    if (s != noErr) return s;
    AudioStreamBasicDescription f{};
    f.mSampleRate = rate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    // Non-interleaved buffers hold one channel each, so a frame is 4 bytes whatever the channel
    // count.
    f.mBytesPerPacket = f.mBytesPerFrame = 4;
    f.mFramesPerPacket = 1;
    f.mChannelsPerFrame = channels;
    f.mBitsPerChannel = 32;
    for (std::uint32_t e = 0; e < inputs; ++e)
    {
        if ((s = set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, e, f)) != noErr) return s;
        // The unit keeps this raw pointer, so the AuUnit must stay in place while the unit can
        // render.
        const AURenderCallbackStruct callback = {&AuUnit::pullInput, this};
        if ((s = set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, e, callback)) != noErr) return s;
    }
    if ((s = set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, f)) != noErr) return s;
    if ((s = set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, maxFrames)) != noErr) return s;
    HostCallbackInfo info{};
    info.hostUserData = &transport;
    // The offer flags are read only here and must be chosen before setUp; the other transport
    // fields are read at each callback, so they can change between renders.
    if (transport.offerBeat) info.beatAndTempoProc = &beatAndTempo;
    if (transport.offerMusicalTime) info.musicalTimeLocationProc = &musicalTime;
    if (transport.offerTransport) info.transportStateProc = &transportState;
    if ((s = set(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, info)) != noErr) return s;
    return call(kAudioUnitInitializeSelect);
}

OSStatus AuUnit::render(std::uint32_t frames, float* left, float* right, double sampleTime)
{
    StereoBufferList list{};
    AudioStreamBasicDescription f{};
    OSStatus s = get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, f);
    if (s != noErr) return s;
    // The count comes from the unit's current output format, so with one channel the second buffer
    // is filled in but not announced.
    list.mNumberBuffers = f.mChannelsPerFrame;
    list.mBuffers[0] = {1, frames * 4, left};
    list.mBuffers[1] = {1, frames * 4, right};
    AudioTimeStamp time{};
    time.mSampleTime = sampleTime;
    AudioUnitRenderActionFlags flags = 0;
    s = call(kAudioUnitRenderSelect, &flags, static_cast<const AudioTimeStamp*>(&time), 0u, frames, list.list());
    // Advances even when the render fails, keeping input in step with the frames requested.
    // Closing does not reset it, so a reopened unit continues from the same input position.
    pullCounter += frames;
    return s;
}

namespace
{
void setNumber(CFMutableDictionaryRef d, const char* key, std::int32_t value)
{
    CFStringRef k = CFStringCreateWithCString(key, kCFStringEncodingUTF8);
    CFNumberRef n = CFNumberCreate(kCFNumberSInt32Type, &value);
    CFDictionarySetValue(d, k, n);
    CFRelease(k);
    CFRelease(n);
}

void setObject(CFMutableDictionaryRef d, const char* key, CFTypeRef value)
{
    CFStringRef k = CFStringCreateWithCString(key, kCFStringEncodingUTF8);
    CFDictionarySetValue(d, k, value);
    CFRelease(k);
    // Takes over the caller's reference: pass a newly created object and do not release it
    // afterwards.
    CFRelease(value);
}
} // namespace

CFDictionaryRef makeClassInfo(const ClassInfo& info)
{
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(0);
    if (info.withVersion) setNumber(d, "version", info.version);
    if (info.withSubtype) setNumber(d, "subtype", info.subtype);
    if (info.withManufacturer) setNumber(d, "manufacturer", info.manufacturer);
    if (info.withName) setObject(d, "name", CFStringCreateWithCString(info.name, kCFStringEncodingUTF8));
    if (info.withData)
    {
        // Puts a string under the key that normally holds bytes, giving a state with the wrong
        // type; classInfoData returns empty for it.
        if (info.dataAsString)
            setObject(d, "data", CFStringCreateWithCString("not data", kCFStringEncodingUTF8));
        else
            setObject(d, "data", CFDataCreate(info.data.data(), static_cast<CFIndex>(info.data.size())));
    }
    if (info.withProgram) setNumber(d, "program", info.program);
    // The caller owns the returned dictionary and must release it.
    return d;
}

std::vector<std::uint8_t> classInfoData(CFDictionaryRef dictionary)
{
    CFTypeRef v = CFDictionaryGetValueForText(dictionary, "data");
    if (CFGetTypeID(v) != kCFDataTypeID) return {};
    auto* d = static_cast<CFDataRef>(v);
    // Copies the bytes, so the result stays valid after the dictionary is released.
    return std::vector<std::uint8_t>(CFDataGetBytePtr(d), CFDataGetBytePtr(d) + CFDataGetLength(d));
}

} // namespace ZhTest
