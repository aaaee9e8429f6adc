// Our base of an Audio Unit version 2 in place of the platform's base classes: scopes and elements,
// the properties the base answers itself, the render glue with its input pulls and host callbacks,
// property listeners, and the virtual operations a unit overrides. ComponentEntryDispatch turns one
// Component Manager call into these operations.
// Threads: properties, parameters from the host's interface, life-cycle and listeners come on the
// host's main thread; DoRender and what it calls on the render thread. The base takes no lock: what the
// render thread reads (callbacks, connections, buffers, maximum frames) changes only while the unit is
// uninitialised, and a property write that would change it while initialised is refused.
#pragma once

#include "platform/au/AUElement.h"
#include "platform/au/AudioUnitProperties.h"
#include "platform/au/AudioUnitTypes.h"

#include <memory>
#include <vector>

namespace AUPlatform
{
constexpr std::uint32_t kDefaultMaxFramesPerSlice = 1024;
constexpr std::uint32_t kLargestMaxFramesPerSlice = 1u << 20;

class AUBase
{
public:
    AUBase(AudioUnit instance, std::uint32_t numInputs, std::uint32_t numOutputs, std::uint32_t numGroups = 0);
    virtual ~AUBase();
    AUBase(const AUBase&) = delete;
    AUBase& operator=(const AUBase&) = delete;

    // Main thread, once after construction: the step that may call virtual operations.
    virtual void PostConstructor() {}

    // Life-cycle (main thread).
    virtual OSStatus Initialize();
    virtual void Cleanup() {}
    virtual OSStatus Reset(AudioUnitScope scope, AudioUnitElement element);
    virtual std::uint32_t Version() { return 0; }

    // Properties the base does not answer itself (main thread).
    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     std::uint32_t& size, Boolean& writable);
    virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data);
    virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* data, std::uint32_t size);

    // Parameters (main or render thread).
    virtual OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue& value);
    virtual OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue value, std::uint32_t bufferOffset);
    virtual OSStatus GetParameterList(AudioUnitScope scope, AudioUnitParameterID* list, std::uint32_t& count);
    virtual OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info);

    // Render thread: fills every output element's buffers for n frames.
    virtual OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time, std::uint32_t frames);

    virtual bool BusCountWritable(AudioUnitScope) { return false; }
    virtual OSStatus SetConnection(const AudioUnitConnection& connection);
    virtual OSStatus SaveState(CFPropertyListRef* out);
    virtual OSStatus RestoreState(CFPropertyListRef state);
    virtual int GetNumCustomUIComponents() { return 0; }
    virtual void GetUIComponentDescs(ComponentDescription*) {}
    virtual Float64 GetLatency() { return 0.0; }
    virtual Float64 GetTailTime() { return 0.0; }
    virtual bool SupportsTail() { return false; }
    virtual bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) { return !IsInitialized(); }
    // The channel configurations; 0 when the unit has no table.
    virtual std::uint32_t SupportedNumChannels(const AUChannelInfo** table);
    virtual OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                        const AudioStreamBasicDescription& oldFormat,
                                        const AudioStreamBasicDescription& newFormat);
    virtual void SetMaxFramesPerSlice(std::uint32_t frames);

    // Elements; a missing one throws kAudioUnitErr_InvalidElement.
    AUInputElement* Input(std::uint32_t index);
    AUOutputElement* Output(std::uint32_t index);
    AUIOElement* IOElement(AudioUnitScope scope, std::uint32_t index);
    std::uint32_t numInputs() const { return static_cast<std::uint32_t>(inputs.size()); }
    std::uint32_t numOutputs() const { return static_cast<std::uint32_t>(outputs.size()); }
    // Main thread, uninitialised.
    OSStatus SetBusCount(AudioUnitScope scope, std::uint32_t count);

    std::uint32_t GetMaxFramesPerSlice() const { return maxFrames; }
    bool IsInitialized() const { return initialized; }
    AudioUnit GetComponentInstance() const { return component; }
    const HostCallbackInfo& GetHostCallbacks() const { return hostCallbacks; }

    // Main thread: tells the property listeners.
    void PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);

    // Render thread (or any, while the host allows): the host's time callbacks. kAudioUnitErr_
    // CannotDoInCurrentContext when the host offers none.
    OSStatus CallHostBeatAndTempo(Float64* beat, Float64* tempo) const;
    OSStatus CallHostMusicalTimeLocation(std::uint32_t* samplesToNextBeat, Float32* numerator,
                                         std::uint32_t* denominator, Float64* downBeat) const;
    OSStatus CallHostTransportState(Boolean* playing, Boolean* changed, Float64* sampleInTimeLine, Boolean* cycling,
                                    Float64* cycleStart, Float64* cycleEnd) const;

    // The calls the dispatcher makes; each checks what the host passed first.
    OSStatus DoInitialize();
    void DoCleanup();
    OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     std::uint32_t* size, Boolean* writable);
    OSStatus DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                 std::uint32_t* size);
    OSStatus DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* data, std::uint32_t size);
    OSStatus DoRender(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time, std::uint32_t bus,
                      std::uint32_t frames, AudioBufferList* data);
    OSStatus AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon);
    OSStatus RemovePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon,
                                    bool matchRefCon);

protected:
    // The base's own properties: handled (true) with a result, or left to the virtual operations.
    bool BaseGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             std::uint32_t& size, Boolean& writable, OSStatus& result);
    bool BaseGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                         OSStatus& result);
    bool BaseSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         std::uint32_t size, OSStatus& result);
    OSStatus CheckScopeAndElement(AudioUnitScope scope, AudioUnitElement element) const;
    OSStatus ChangeSampleRate(AudioUnitScope scope, AudioUnitElement element, Float64 rate);

private:
    struct Listener
    {
        AudioUnitPropertyID id;
        AudioUnitPropertyListenerProc proc;
        void* refCon;
    };

    AudioUnit component;
    std::vector<std::unique_ptr<AUInputElement>> inputs;
    std::vector<std::unique_ptr<AUOutputElement>> outputs;
    std::uint32_t groups;
    std::uint32_t maxFrames = kDefaultMaxFramesPerSlice;
    bool initialized = false;
    HostCallbackInfo hostCallbacks{};
    std::vector<Listener> listeners;
};

// Main thread for every selector but render (render thread). Unknown selectors answer
// badComponentSelector; a parameter block too short for its selector answers paramErr.
OSStatus ComponentEntryDispatch(const ComponentParameters* params, AUBase* unit);
} // namespace AUPlatform
