// A small AAX host of our own: loads a bundle with dlopen, calls only its exported entry glue, keeps
// what the descriptions declare, and drives instances through the context records they describe.
#pragma once

#include "platform/aax/ACF.h"
#include "platform/aax/AAX_Descriptions.h"
#include "platform/aax/AAX_Host.h"
#include "platform/aax/AAX_IEffectParameters.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZhAaxTest
{
struct Field
{
    enum Kind
    {
        AudioIn,
        AudioOut,
        SideChain,
        BufferLength,
        SampleRate,
        Private,
        Midi,
        DataIn
    };
    Kind kind = Private;
    int32_t bytes = 0; // private data or packet size
    int32_t nodeType = -1;
    std::string name;
    uint32_t channelMask = 0;
};

struct Component
{
    std::map<AAX_CFieldIndex, Field> fields;
    std::vector<std::pair<int32_t, int32_t>> properties; // in the order added
    std::vector<std::pair<uint32_t, std::string>> auxStems;
    AAX_ProcessProc process = nullptr;
    bool hasPropertyMap = false;
    // -1 when absent.
    int64_t property(int32_t id) const;
};

class PropertyMap : public AAX_IPropertyMap
{
public:
    AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;
    std::vector<std::pair<int32_t, int32_t>> properties;
};

class ComponentDescriptor : public AAX_IComponentDescriptor
{
public:
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
    AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
    AAX_Result AddSampleRate(AAX_CFieldIndex field) override;
    AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t bytes) override;
    AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name, uint32_t mask) override;
    AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetBytes, bool buffered) override;
    AAX_Result AddAuxOutputStem(AAX_EStemFormat format, const char* name) override;
    AAX_Result Clear() override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProc_Native(AAX_ProcessProc process, AAX_IPropertyMap* properties, AAX_InitProc init,
                                     AAX_BackgroundProc background) override;

    Component current;
    bool givePropertyMap = true;
    std::vector<std::unique_ptr<PropertyMap>> maps;
};

class EffectDescriptor : public AAX_IEffectDescriptor
{
public:
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddCategory(uint32_t category) override;
    AAX_Result AddProcPtr(void* procedure, AAX_EProcPtrID id) override;

    std::vector<std::unique_ptr<ComponentDescriptor>> descriptors;
    std::vector<Component> components;
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::map<int32_t, void*> procedures;
    bool giveComponent = true;
    bool givePropertyMaps = true;
};

class Collection : public AAX_ICollection
{
public:
    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* effect) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(uint32_t version) override;

    std::vector<std::unique_ptr<EffectDescriptor>> descriptors;
    std::vector<std::pair<std::string, EffectDescriptor*>> effects;
    std::string manufacturer;
    std::vector<std::string> packageNames;
    uint32_t packageVersion = 0;
    // What a host short of objects does: no effect, component or property descriptors.
    bool giveDescriptors = true, giveComponents = true, givePropertyMaps = true;
};

class HostServices : public IACFUnknown
{
public:
    void* QueryInterface(const char* iid) override;
    Collection collection;
    bool offerCollection = true;
};

// One loaded module through its seven entry functions.
class Module
{
public:
    bool open(const std::string& binaryPath, std::string& error);
    ~Module();
    // The effect at `index` of the collection (null past the end).
    const EffectDescriptor* effect(std::size_t index = 0) const;
    // The component whose native id is `nativeId`, null for none.
    const Component* component(uint32_t nativeId) const;

    void* handle = nullptr;
    HostServices host;
    ACFStartupProc startup = nullptr;
    ACFShutdownProc shutdown = nullptr;
    ACFGetSDKVersionProc sdkVersion = nullptr;
    ACFRegisterPluginProc registerPlugin = nullptr;
    ACFRegisterComponentProc registerComponent = nullptr;
    ACFGetClassFactoryProc classFactory = nullptr;
    ACFCanUnloadNowProc canUnloadNow = nullptr;
    AAX_Result describeResult = AAX_ERROR_NULL_OBJECT;
    bool started = false;
};

class Transport : public AAX_ITransport
{
public:
    AAX_Result GetCurrentTempo(double* bpm) const override;
    AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const override;
    AAX_Result IsTransportPlaying(bool* playing) const override;
    AAX_Result GetCurrentNativeSampleLocation(int64_t* location) const override;
    double tempo = 120.0;
    int32_t numerator = 4, denominator = 4;
    bool playing = false;
    int64_t location = 0;
};

class MidiNode : public AAX_IMIDINode
{
public:
    AAX_CMidiStream* GetNodeBuffer() override { return &stream; }
    const AAX_ITransport* GetTransport() override { return transport; }
    AAX_CMidiStream stream{0, nullptr};
    const AAX_ITransport* transport = nullptr;
};

// One plug-in instance: its effect-parameters object, our controller and its context record.
class Instance : public AAX_IController
{
public:
    ~Instance();
    // Creates through the effect's creation procedure and initialises with this controller.
    bool create(const EffectDescriptor& effect, bool initialize = true);
    // Builds the context record the component declares (private data reset by the plug-in).
    bool bind(const Component& component);
    // One call of the component's procedure over this instance's context; channels of `frames`.
    void process(float* const* inputs, float* const* outputs, int32_t frames, int32_t sideChainIndex = 0);

    // Parameters by id.
    std::vector<std::string> parameterIds() const;
    double value(const std::string& id) const;
    std::string text(const std::string& id) const;
    AAX_Result set(const std::string& id, double normalized, AAX_EUpdateSource source = AAX_eUpdateSource_Parameter);
    // The whole chunk record, through the size query; empty on failure (result in `result`).
    std::vector<char> saveChunk(AAX_Result* result = nullptr);
    AAX_Result restoreChunk(const std::vector<char>& record);

    // AAX_IController
    AAX_Result GetSampleRate(float* rate) const override;
    AAX_Result SetSignalLatency(int32_t samples) override;
    AAX_Result GetHostName(char* name, int32_t capacity) const override;
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) override;
    AAX_Result PostTouchRequest(AAX_CParamID id) override;
    AAX_Result PostReleaseRequest(AAX_CParamID id) override;
    AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) override;
    const AAX_ITransport* GetTransport() const override { return &transport; }

    AAX_IEffectParameters* effect = nullptr;
    const Component* bound = nullptr;
    Transport transport;
    MidiNode transportNode;
    float sampleRate = 44100.0f;
    int32_t latency = -1;
    std::vector<std::string> requests; // touch, release and set requests, in order
    std::map<AAX_CFieldIndex, std::vector<unsigned char>> packets;
    bool echoSetRequests = true; // answer a set request the way hosts do, at once

    // The context record: nine pointer-sized fields and the memory they point at.
    void* record[9] = {};
    std::map<AAX_CFieldIndex, std::vector<unsigned char>> privateData;
    int32_t frames = 0;
    int32_t sideChain = 0;
    float rateField = 44100.0f;
};

// Where the build lays out its bundles, and the object of the bundle `name` (the list of built bundles
// is BundleList's).
std::string bundlesDir();
std::string bundleBinary(const std::string& name);
uint32_t fourCC(const std::string& code);
} // namespace ZhAaxTest
