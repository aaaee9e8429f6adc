// A small Audio Unit host of our own: loads a bundle with dlopen, finds its entry function by the
// bundle's name and drives it with the Component Manager selectors a host uses. The process offers the
// host services a unit looks for (instance storage, event and parameter notifications, rendering a
// connected unit); their records are global to the test process and read on its main thread.
#pragma once

#include "platform/au/AudioUnitProperties.h"
#include "platform/au/AudioUnitTypes.h"
#include "platform/au/CoreFoundation.h"

#include <cstring>
#include <string>
#include <vector>

namespace ZhTest
{
struct AuNotifications
{
    std::vector<AudioUnitEvent> events;
    std::vector<AudioUnitParameter> parameterChanges;
    void clear()
    {
        events.clear();
        parameterChanges.clear();
    }
};
// What the units of this process sent through the host services.
AuNotifications& auNotifications();

class AuModule
{
public:
    AuModule() = default;
    ~AuModule();
    AuModule(const AuModule&) = delete;
    AuModule& operator=(const AuModule&) = delete;
    // bundleDir: build/bundles/NAME.vst3; the entry is ZUVO_HOLM_ and NAME in capitals.
    bool open(const std::string& bundleDir, int flags, std::string& error);
    static std::string entryName(const std::string& bundleName);

    void* handle = nullptr;
    ComponentEntryProc entry = nullptr;
};

// The host's transport, answered through the host callbacks.
struct AuTransport
{
    double beat = 0.0;
    double tempo = 120.0;
    float numerator = 4.0f;
    std::uint32_t denominator = 4;
    bool playing = true;
    bool changed = false;
    double sampleInTimeLine = 0.0;
    bool offerBeat = true, offerMusicalTime = true, offerTransport = true;
    int beatCalls = 0;
};

// What the host's component instance handle points at.
struct AuHostRecord
{
    Handle storage = nullptr;
    ComponentEntryProc entry = nullptr;
};

// The parameter block with room for its arguments: slot 0 is the block's params[0].
struct AuCallBlock
{
    std::uint8_t flags;
    std::uint8_t paramSize;
    std::int16_t what;
    std::uint32_t padding;
    long slots[16];
};
static_assert(offsetof(AuCallBlock, slots) == offsetof(ComponentParameters, params));

// One selector with its arguments, each in its own slot, to the unit behind a host record, as the
// platform's calls do.
template <typename... A> OSStatus callUnit(AudioUnit unit, std::int16_t selector, A... args)
{
    const auto* record = reinterpret_cast<const AuHostRecord*>(unit);
    if (record == nullptr || record->entry == nullptr) return badComponentInstance;
    static_assert(sizeof...(A) < 16);
    AuCallBlock block{};
    block.what = selector;
    block.paramSize = static_cast<std::uint8_t>(sizeof...(A) * sizeof(long));
    block.slots[0] = reinterpret_cast<long>(unit);
    [[maybe_unused]] int i = 1;
    (
        [&] {
            static_assert(sizeof(A) <= sizeof(long));
            std::memcpy(&block.slots[i++], &args, sizeof(A));
        }(),
        ...);
    return record->entry(reinterpret_cast<ComponentParameters*>(&block), record->storage);
}

class AuUnit
{
public:
    AuUnit() = default;
    ~AuUnit();
    AuUnit(const AuUnit&) = delete;
    AuUnit& operator=(const AuUnit&) = delete;

    OSStatus open(const AuModule& module);
    void close();
    AudioUnit unit() const { return reinterpret_cast<AudioUnit>(const_cast<AuHostRecord*>(&record)); }

    // One selector with its arguments, each in its own slot.
    template <typename... A> OSStatus call(std::int16_t selector, A... args)
    {
        return callUnit(unit(), selector, args...);
    }

    OSStatus getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             std::uint32_t& size, Boolean& writable);
    OSStatus getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                         std::uint32_t size);
    OSStatus setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         std::uint32_t size);
    template <typename T> OSStatus get(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& out)
    {
        return getProperty(id, scope, element, &out, sizeof(T));
    }
    template <typename T>
    OSStatus set(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const T& value)
    {
        return setProperty(id, scope, element, &value, sizeof(T));
    }
    OSStatus getParameter(AudioUnitParameterID id, float& value);
    OSStatus setParameter(AudioUnitParameterID id, float value);

    // Stream formats of every element at the rate, maximum frames, render callbacks for the inputs
    // (reading `inputs`) and the host callbacks (reading `transport`); then initialise.
    OSStatus setUp(double rate, std::uint32_t maxFrames, std::uint32_t channels = 2);
    // Renders output bus 0 into left and right (mono output: right stays untouched).
    OSStatus render(std::uint32_t frames, float* left, float* right, double sampleTime = 0.0);

    // Main and side-chain input, each two channels of at least the rendered frames; empty: no input.
    std::vector<float> inputs[2][2];
    bool failSideChain = false;
    AuTransport transport;

private:
    static OSStatus pullInput(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, std::uint32_t bus,
                              std::uint32_t frames, AudioBufferList* data);

    AuHostRecord record;
    bool opened = false;
    std::uint32_t pullCounter = 0;
};

// A dictionary made by the host's own copy of the types, with the usual class-info keys.
struct ClassInfo
{
    std::int32_t version = 0;
    std::int32_t subtype = 0;
    std::int32_t manufacturer = static_cast<std::int32_t>(fourCharCode("bAud"));
    std::int32_t program = 0;
    const char* name = "untitled";
    std::vector<std::uint8_t> data;
    bool withVersion = true, withSubtype = true, withManufacturer = true, withProgram = true, withName = true,
         withData = true;
    bool dataAsString = false;
};
CFDictionaryRef makeClassInfo(const ClassInfo& info);
// The bytes of a dictionary's "data", empty when it has none.
std::vector<std::uint8_t> classInfoData(CFDictionaryRef dictionary);
} // namespace ZhTest
