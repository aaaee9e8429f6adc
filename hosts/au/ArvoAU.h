// The Audio Unit of a bundle: one per host instance, over the host-neutral instance it owns.
#pragma once

#include "core/params/ParameterChangeListener.h"
#include "core/params/PropertyManager.h"
#include "core/plugin/ArvoCallback.h"
#include "core/plugin/ArvoOS.h"
#include "core/plugin/PluginList.h"
#include "dsp/SampleRates.h"
#include "hosts/common/ThreadMark.h"
#include "platform/au/CoreFoundation.h"
#include "platform/au/MusicDeviceBase.h"

#include <atomic>
#include <memory>
#include <vector>

class ArvoAU : public AUPlatform::MusicDeviceBase,
               public Arvo::ParameterChangeListener,
               public Arvo::ArvoCallback
{
public:
    struct CAutomationParameterLink
    {
        Arvo::ParameterProperty* copy;     // owned by the copies registry
        Arvo::ParameterProperty* property; // owned by the instance
        std::atomic<bool> inGesture{false};
        // After the host's own restore the host reads the property itself (its values may land at the
        // next block), until the host writes the parameter or a gesture sets the copy.
        std::atomic<bool> followsProperty{false};
    };

    static constexpr std::uint32_t kMaxChannels = 2;
    static constexpr Float64 kTailSeconds = 3600.0;
    static constexpr std::uint32_t kRenderQualityMax = 127;
    static constexpr int kMidiQueueCapacity = 1024;
    static constexpr Float64 kDefaultSampleRate = DSP::kDefaultSampleRateD;
    static constexpr float kNoHostTempo = 10.0f;
    static constexpr std::uint32_t kPrivateInstance = 70001;   // the instance pointer
    static constexpr std::uint32_t kPrivateStored = 70002;     // a pointer the host stores
    static constexpr std::uint32_t kPrivateDispatcher = 70003; // the editor dispatcher, with the view
    static constexpr std::size_t kParameterNameSize = 52;
    static constexpr std::size_t kHostProductSize = 255;
    static constexpr OSType kManufacturer = fourCharCode("bAud");
    static constexpr std::int32_t kStateVersion = 0;
    static constexpr std::int32_t kStateVersionAlso = 0x1001;

    // Main thread: by the entry function's open selector. Throws an Audio Unit error code or bad_alloc.
    explicit ArvoAU(AudioUnit component);
    ~ArvoAU() override;

    // Life-cycle; main thread.
    std::uint32_t Version() override;
    OSStatus Initialize() override;
    // Uninitialise: the host has stopped rendering.
    void Cleanup() override;
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    void SetMaxFramesPerSlice(std::uint32_t frames) override;
    OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                const AudioStreamBasicDescription& oldFormat,
                                const AudioStreamBasicDescription& newFormat) override;
    bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) override { return true; }
    bool BusCountWritable(AudioUnitScope) override { return false; }
    std::uint32_t SupportedNumChannels(const AUChannelInfo** table) override;
    OSStatus SetConnection(const AudioUnitConnection& connection) override;
    Float64 GetLatency() override { return latency; }
    Float64 GetTailTime() override { return kTailSeconds; }
    bool SupportsTail() override { return true; }
    bool SupportsRampAndTail() override { return true; }
    int GetNumCustomUIComponents() override { return 0; }
    void GetUIComponentDescs(ComponentDescription*) override {}
    OSStatus StartNote() override { return -1; }
    OSStatus StopNote() override { return -1; }

    // Properties; main thread.
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             std::uint32_t& size, Boolean& writable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* data) override;
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         const void* data, std::uint32_t size) override;

    // Parameters: main thread, and render thread for GetParameter and SetParameter (no allocation, no lock).
    OSStatus GetParameterList(AudioUnitScope scope, AudioUnitParameterID* list,
                              std::uint32_t& count) override;
    OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                              AudioUnitParameterInfo& info) override;
    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue& value) override;
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue value, std::uint32_t bufferOffset) override;

    // Render thread: no allocation, no lock, no wait.
    OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time,
                    std::uint32_t frames) override;
    OSStatus HandleMidiEvent(std::uint8_t status, std::uint8_t channel, std::uint8_t data1,
                             std::uint8_t data2, std::uint32_t startFrame) override;

    // State; main thread.
    OSStatus SaveState(CFPropertyListRef* out) override;
    OSStatus RestoreState(CFPropertyListRef state) override;

    // Callback operations (see the adapter table): main thread, but CB_getHostTempo from any.
    int CB_sendMidiEventToHost(Arvo::ArvoMidiEvent*) override { return 0; }
    int CB_getHostVendorString(char* text) override;
    int CB_getHostProductString(char* text) override;
    int CB_getHostVendorVersion() override { return 0; }
    int CB_updateHostDisplay() override { return 1; }
    int CB_ioChanged() override;
    int CB_setNumStereoInputs(int) override { return 0; }
    int CB_setNumStereoOutputs(int) override { return 0; }
    int CB_setOutputLatency(int samples) override;
    int CB_beginEdit(int index) override;
    int CB_endEdit(int index) override;
    void CB_performEdit(int index, float value) override;
    float CB_getHostTempo() override;
    int CB_getHostedPluginType() const override { return Arvo::kHostedAU; }
    void CB_parameterInfoChanged(const char* text) override;

    // Whichever thread changed a published property.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    Arvo::ArvoOS* getInstance() const { return instance; }

private:
    void sendEvent(std::uint32_t type, AudioUnitParameterID id);
    void sendPropertyEvent(AudioUnitPropertyID id);
    bool sizeSilence(std::uint32_t frames);
    // Render thread: the host's beat, musical-time and transport answers over the record.
    void readHostTime(Arvo::CHostTimeInfo& time);
    bool onRenderThread() const;
    Arvo::ParameterProperty* frameworkProperty(AudioUnitParameterID id) const;
    OSStatus parameterText(AudioUnitParameterStringFromValue& request);

    std::uint32_t largestBlock = 0;
    AudioTimeStamp previousTime{};
    Arvo::CHostTimeInfo lastBlockTime;
    double hostTempo = kNoHostTempo;
    std::atomic<float> lastTempo{kNoHostTempo};
    Arvo::CHostTimeInfo blockTime;
    Arvo::ArvoOS* instance = nullptr;
    float* inputPointers[2 * Arvo::kMaxStereoBuses] = {};
    float* outputPointers[2 * Arvo::kMaxStereoBuses] = {};
    int inputChannels = 0;
    int outputChannels = 2;
    double sampleRate = kDefaultSampleRate;
    double latency = 0.0;
    std::uint32_t bypass = 0;
    std::uint32_t renderQuality = kRenderQualityMax;
    std::uint32_t offlineRender = 0;
    const void* storedPointer = nullptr;
    std::vector<CFStringRef> parameterNames;
    int automatableCount = 0;
    CFStringRef presetName = nullptr;
    bool sideChain = false;
    int stereoOutputs = 1;
    Arvo::ArvoFX_Description description{};
    AUHostIdentifier hostIdentifier{};
    std::vector<Arvo::ArvoMidiEvent> midiQueue;
    std::unique_ptr<CAutomationParameterLink[]> links;
    int linkCount = 0;
    Arvo::CPropertyManager copies;
    AUChannelInfo channelTable[3] = {};
    std::uint32_t channelTableSize = 0;
    // What a side-chain whose pull failed reads: zeros for the largest block.
    std::vector<float> silence;
    Arvo::HostCommon::ThreadMark rendering;    // the thread inside Render
    Arvo::HostCommon::ThreadMark renderThread; // the thread that rendered last
};
