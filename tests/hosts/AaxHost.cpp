/*
 * Loads a plug-in module, records what it registers and runs instances of its effects in the role
 * of an AAX host. Module::open() hands HostServices to the module's entry points; through it the
 * module reaches the Collection, whose descriptors mostly just store what they are told. An
 * Instance then works from those records: create() calls the stored creation procedure, bind()
 * builds the table of field pointers for one component, and process() fills in the values of one
 * block and calls the stored process procedure. The calls must come in that order. Effects run
 * code of the loaded module and point at its records, so an Instance has to be destroyed before
 * its Module.
 */
#include "tests/hosts/AaxHost.h"

#include <dlfcn.h>

#include <cstring>

namespace ZhAaxTest
{
// The stored value is widened as unsigned, so -1 can only mean that the property is absent: a
// stored -1 comes back as 4294967295. If an id was added twice, the first one counts.
int64_t Component::property(int32_t id) const
{
    for (const auto& p : properties)
        if (p.first == id) return static_cast<uint32_t>(p.second);
    return -1;
}

AAX_Result PropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value)
{
    properties.emplace_back(property, value);
    return AAX_SUCCESS;
}

namespace
{
// The byte count matters for private data and data-in ports, where bind() sizes the buffers from
// it.
Field field(Field::Kind kind, int32_t bytes = 0)
{
    Field f;
    f.kind = kind;
    f.bytes = bytes;
    return f;
}

AAX_Result declare(Component& c, AAX_CFieldIndex index, Field f)
{
    // Indices run from 0 to 8 and each can be declared once. A second declaration of index 3 is
    // refused and the first stays, so two fields cannot share a slot of the context.
    if (index < 0 || index >= 9 || c.fields.count(index)) return AAX_ERROR_INVALID_ARGUMENT;
    c.fields[index] = std::move(f);
    return AAX_SUCCESS;
}
} // namespace

AAX_Result ComponentDescriptor::AddAudioIn(AAX_CFieldIndex i)
{
    return declare(current, i, field(Field::AudioIn));
}
AAX_Result ComponentDescriptor::AddAudioOut(AAX_CFieldIndex i)
{
    return declare(current, i, field(Field::AudioOut));
}
AAX_Result ComponentDescriptor::AddSideChainIn(AAX_CFieldIndex i)
{
    return declare(current, i, field(Field::SideChain));
}
AAX_Result ComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex i)
{
    return declare(current, i, field(Field::BufferLength));
}
AAX_Result ComponentDescriptor::AddSampleRate(AAX_CFieldIndex i)
{
    return declare(current, i, field(Field::SampleRate));
}
AAX_Result ComponentDescriptor::AddPrivateData(AAX_CFieldIndex i, int32_t bytes)
{
    if (bytes <= 0) return AAX_ERROR_INVALID_ARGUMENT;
    return declare(current, i, field(Field::Private, bytes));
}
AAX_Result ComponentDescriptor::AddMIDINode(AAX_CFieldIndex i, AAX_EMIDINodeType type, const char* name,
                                            uint32_t mask)
{
    Field f = field(Field::Midi);
    f.nodeType = type;
    f.name = name ? name : "";
    f.channelMask = mask;
    return declare(current, i, f);
}
AAX_Result ComponentDescriptor::AddDataInPort(AAX_CFieldIndex i, uint32_t bytes, bool)
{
    return declare(current, i, field(Field::DataIn, static_cast<int32_t>(bytes)));
}
AAX_Result ComponentDescriptor::AddAuxOutputStem(AAX_EStemFormat format, const char* name)
{
    current.auxStems.emplace_back(format, name ? name : "");
    return AAX_SUCCESS;
}
// This resets only the component being described; those already passed to AddComponent() are
// copies and stay.
AAX_Result ComponentDescriptor::Clear()
{
    current = Component();
    return AAX_SUCCESS;
}
AAX_IPropertyMap* ComponentDescriptor::NewPropertyMap()
{
    if (!givePropertyMap) return nullptr;
    // The descriptor owns its maps through pointers, so a map handed out earlier stays valid when
    // the list grows.
    maps.push_back(std::make_unique<PropertyMap>());
    return maps.back().get();
}
AAX_Result ComponentDescriptor::AddProcessProc_Native(AAX_ProcessProc process, AAX_IPropertyMap* properties,
                                                      AAX_InitProc, AAX_BackgroundProc)
{
    if (process == nullptr || properties == nullptr) return AAX_ERROR_NULL_OBJECT;
    current.process = process;
    // The properties are copied here, so additions to the map after this call do not reach the
    // component. The cast needs a map that came from NewPropertyMap().
    current.properties = static_cast<PropertyMap*>(properties)->properties;
    current.hasPropertyMap = true;
    return AAX_SUCCESS;
}

AAX_IComponentDescriptor* EffectDescriptor::NewComponentDescriptor()
{
    if (!giveComponent) return nullptr;
    descriptors.push_back(std::make_unique<ComponentDescriptor>());
    // The switch is copied at creation; changing it on the effect later does not affect
    // descriptors already handed out.
    descriptors.back()->givePropertyMap = givePropertyMaps;
    return descriptors.back().get();
}
AAX_Result EffectDescriptor::AddComponent(AAX_IComponentDescriptor* component)
{
    if (component == nullptr) return AAX_ERROR_NULL_OBJECT;
    // The component is stored by value, so a plug-in can clear one descriptor and describe its
    // next component with it.
    components.push_back(static_cast<ComponentDescriptor*>(component)->current);
    return AAX_SUCCESS;
}
AAX_Result EffectDescriptor::AddName(const char* name)
{
    names.emplace_back(name ? name : "");
    return AAX_SUCCESS;
}
AAX_Result EffectDescriptor::AddCategory(uint32_t category)
{
    categories.push_back(category);
    return AAX_SUCCESS;
}
AAX_Result EffectDescriptor::AddProcPtr(void* procedure, AAX_EProcPtrID id)
{
    // Registering the same id again replaces the earlier procedure.
    procedures[id] = procedure;
    return AAX_SUCCESS;
}

AAX_IEffectDescriptor* Collection::NewDescriptor()
{
    if (!giveDescriptors) return nullptr;
    descriptors.push_back(std::make_unique<EffectDescriptor>());
    descriptors.back()->giveComponent = giveComponents;
    descriptors.back()->givePropertyMaps = givePropertyMaps;
    return descriptors.back().get();
}
AAX_Result Collection::AddEffect(const char* effectId, AAX_IEffectDescriptor* effect)
{
    if (effectId == nullptr || effect == nullptr) return AAX_ERROR_NULL_OBJECT;
    // Unlike components, the effect is stored as a pointer. It belongs to the descriptors list,
    // and what the plug-in adds to it after this call still shows up.
    effects.emplace_back(effectId, static_cast<EffectDescriptor*>(effect));
    return AAX_SUCCESS;
}
AAX_Result Collection::SetManufacturerName(const char* name)
{
    manufacturer = name ? name : "";
    return AAX_SUCCESS;
}
AAX_Result Collection::AddPackageName(const char* name)
{
    packageNames.emplace_back(name ? name : "");
    return AAX_SUCCESS;
}
AAX_Result Collection::SetPackageVersion(uint32_t version)
{
    packageVersion = version;
    return AAX_SUCCESS;
}

void* HostServices::QueryInterface(const char* iid)
{
    if (offerCollection && iid != nullptr && std::strcmp(iid, kACFCollectionIID) == 0)
        return static_cast<AAX_ICollection*>(&collection);
    return nullptr;
}

// A failure returns at once and leaves the cleanup to the destructor, which goes by handle and
// started to undo only the steps that were reached.
bool Module::open(const std::string& path, std::string& error)
{
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps
    // the module's symbols out of the lookup for libraries loaded afterwards.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* e = dlerror();
        error = e ? e : "dlopen failed";
        return false;
    }
    startup = reinterpret_cast<ACFStartupProc>(dlsym(handle, "ACFStartup"));
    shutdown = reinterpret_cast<ACFShutdownProc>(dlsym(handle, "ACFShutdown"));
    sdkVersion = reinterpret_cast<ACFGetSDKVersionProc>(dlsym(handle, "ACFGetSDKVersion"));
    registerPlugin = reinterpret_cast<ACFRegisterPluginProc>(dlsym(handle, "ACFRegisterPlugin"));
    registerComponent = reinterpret_cast<ACFRegisterComponentProc>(dlsym(handle, "ACFRegisterComponent"));
    classFactory = reinterpret_cast<ACFGetClassFactoryProc>(dlsym(handle, "ACFGetClassFactory"));
    canUnloadNow = reinterpret_cast<ACFCanUnloadNowProc>(dlsym(handle, "ACFCanUnloadNow"));
    // All seven entry points are required, including those that open() does not call itself.
    if (!startup || !shutdown || !sdkVersion || !registerPlugin || !registerComponent || !classFactory ||
        !canUnloadNow)
    {
        error = "missing entry glue";
        return false;
    }
    if (startup(&host) != ACF_OK)
    {
        error = "ACFStartup failed";
        return false;
    }
    started = true;
    const ACFPluginDefinition* plugin = nullptr;
    if (registerPlugin(&host, &plugin) != ACF_OK || plugin == nullptr || plugin->componentCount < 1)
    {
        error = "ACFRegisterPlugin failed";
        return false;
    }
    const ACFComponentDefinition* component = nullptr;
    registerComponent(&host, 0, &component);
    if (component == nullptr)
    {
        error = "ACFRegisterComponent gave no definition";
        return false;
    }
    // The result of describing is kept, not judged: open() succeeds even when it is an error, and
    // the caller has to look at it.
    describeResult = component->describeResult;
    return true;
}

Module::~Module()
{
    if (handle == nullptr) return;
    // The shutdown procedure lives in the module, so it must run before dlclose(), and only if
    // startup succeeded.
    if (started) shutdown(&host);
    dlclose(handle);
}

const EffectDescriptor* Module::effect(std::size_t index) const
{
    return index < host.collection.effects.size() ? host.collection.effects[index].second : nullptr;
}

const Component* Module::component(uint32_t nativeId) const
{
    for (const auto& e : host.collection.effects)
        for (const Component& c : e.second->components)
            if (c.property(AAX_eProperty_PlugInID_Native) == nativeId) return &c;
    return nullptr;
}

AAX_Result Transport::GetCurrentTempo(double* bpm) const
{
    *bpm = tempo;
    return AAX_SUCCESS;
}
AAX_Result Transport::GetCurrentMeter(int32_t* n, int32_t* d) const
{
    *n = numerator;
    *d = denominator;
    return AAX_SUCCESS;
}
AAX_Result Transport::IsTransportPlaying(bool* p) const
{
    *p = playing;
    return AAX_SUCCESS;
}
AAX_Result Transport::GetCurrentNativeSampleLocation(int64_t* l) const
{
    *l = location;
    return AAX_SUCCESS;
}

Instance::~Instance()
{
    delete effect;
}

bool Instance::create(const EffectDescriptor& e, bool initialize)
{
    auto found = e.procedures.find(AAX_eProcPtrID_Create_EffectParameters);
    if (found == e.procedures.end() || found->second == nullptr) return false;
    effect = reinterpret_cast<AAX_CreateEffectParametersProc>(found->second)();
    if (effect == nullptr) return false;
    // The transport is connected before Initialize(), since the effect may turn to its host from
    // then on. If Initialize() fails, effect stays set and the destructor deletes it.
    transportNode.transport = &transport;
    return !initialize || effect->Initialize(this) == AAX_SUCCESS;
}

// Builds the context the process procedure reads: one pointer per declared index, null for the
// rest. Most slots point at members of this object or at buffers it owns, so later calls change
// the values and leave the pointers alone.
bool Instance::bind(const Component& component)
{
    bound = &component;
    std::memset(record, 0, sizeof(record));
    privateData.clear();
    for (const auto& [index, field] : component.fields)
    {
        switch (field.kind)
        {
        case Field::AudioIn:
        case Field::AudioOut:
            break; // set for each call
        case Field::SideChain:
            record[index] = &sideChain;
            break;
        case Field::BufferLength:
            record[index] = &frames;
            break;
        case Field::SampleRate:
            record[index] = &rateField;
            break;
        case Field::Private:
            // The buffer starts with a nonzero pattern, so an effect that counts on zeroed memory
            // without clearing it in ResetFieldData() behaves visibly differently.
            privateData[index].assign(field.bytes, 0xEE);
            record[index] = privateData[index].data();
            if (effect->ResetFieldData(index, record[index], field.bytes) != AAX_SUCCESS) return false;
            break;
        case Field::Midi:
            // Only the transport node is provided; a MIDI node of another type is null in the
            // context.
            record[index] = field.nodeType == AAX_eMIDINodeType_Transport ? &transportNode : nullptr;
            break;
        case Field::DataIn:
            // The buffer gets its full size here because PostPacket() accepts only data of exactly
            // that size, and the GenerateCoefficients() call below may already post.
            packets[index].assign(field.bytes, 0);
            record[index] = packets[index].data();
            break;
        }
    }
    // Every packet is due once a context exists.
    return effect->GenerateCoefficients() == AAX_SUCCESS;
}

void Instance::process(float* const* inputs, float* const* outputs, int32_t n, int32_t sideChainIndex)
{
    if (bound == nullptr) return;
    // The effect gets the chance to post packets for changed parameters before the block that
    // should use them.
    effect->GenerateCoefficients();
    for (const auto& [index, field] : bound->fields)
    {
        if (field.kind == Field::AudioIn) record[index] = const_cast<float**>(inputs);
        if (field.kind == Field::AudioOut) record[index] = const_cast<float**>(outputs);
    }
    // The context already points at these three members, so assigning them is enough to pass on
    // this block's values.
    frames = n;
    sideChain = sideChainIndex;
    rateField = sampleRate;
    // The procedure takes a range of contexts as a begin and an end pointer; this range holds one.
    void* contexts[1] = {record};
    bound->process(contexts, contexts + 1);
}

std::vector<std::string> Instance::parameterIds() const
{
    std::vector<std::string> ids;
    int32_t count = 0;
    if (effect->GetNumberOfParameters(&count) != AAX_SUCCESS) return ids;
    for (int32_t i = 0; i < count; ++i)
    {
        char id[64] = {};
        // An index whose id cannot be read is left out, so positions in the result match parameter
        // indices only when every call succeeds.
        if (effect->GetParameterIDFromIndex(i, id, sizeof(id)) == AAX_SUCCESS) ids.emplace_back(id);
    }
    return ids;
}

double Instance::value(const std::string& id) const
{
    // A normalized value lies between 0 and 1, so -1 shows that the effect wrote nothing, for
    // instance for an unknown id.
    double v = -1.0;
    effect->GetParameterNormalizedValue(id.c_str(), &v);
    return v;
}

std::string Instance::text(const std::string& id) const
{
    char t[128] = {};
    // The marker keeps a failed call apart from a parameter whose text is empty.
    if (effect->GetParameterValueString(id.c_str(), t, sizeof(t)) != AAX_SUCCESS) return "<none>";
    return t;
}

AAX_Result Instance::set(const std::string& id, double normalized, AAX_EUpdateSource source)
{
    return effect->UpdateParameterNormalizedValue(id.c_str(), normalized, source);
}

// Asks for the size first, then lets the effect fill a zeroed record sized from it. A failure in
// either step gives an empty vector, with the code in result when the caller passed one.
std::vector<char> Instance::saveChunk(AAX_Result* result)
{
    AAX_Result r = AAX_ERROR_NULL_OBJECT;
    std::vector<char> bytes;
    uint32_t size = 0;
    r = effect->GetChunkSize(aaxFourCC("bAUD"), &size);
    if (r == AAX_SUCCESS)
    {
        bytes.assign(aaxChunkRecordSize(size), 0);
        r = effect->GetChunk(aaxFourCC("bAUD"), reinterpret_cast<AAX_SPlugInChunk*>(bytes.data()));
        if (r != AAX_SUCCESS) bytes.clear();
    }
    if (result) *result = r;
    return bytes;
}

// Expects a whole record as saveChunk() returns it; the vector's length is not passed on to the
// effect.
AAX_Result Instance::restoreChunk(const std::vector<char>& record)
{
    return effect->SetChunk(aaxFourCC("bAUD"), reinterpret_cast<const AAX_SPlugInChunk*>(record.data()));
}

AAX_Result Instance::GetSampleRate(float* rate) const
{
    *rate = sampleRate;
    return AAX_SUCCESS;
}
AAX_Result Instance::SetSignalLatency(int32_t samples)
{
    latency = samples;
    return AAX_SUCCESS;
}
AAX_Result Instance::GetHostName(char* name, int32_t capacity) const
{
    std::strncpy(name, "ZhAaxTestHost", static_cast<std::size_t>(capacity));
    return AAX_SUCCESS;
}
AAX_Result Instance::PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size)
{
    auto found = packets.find(field);
    // The size must match the declared one exactly: 12 bytes for a port of 16 are refused and the
    // old packet stays.
    if (found == packets.end() || found->second.size() != size || data == nullptr) return AAX_ERROR_INVALID_ARGUMENT;
    // Copying into the existing buffer keeps the pointer that bind() put in the context valid.
    std::memcpy(found->second.data(), data, size);
    return AAX_SUCCESS;
}
AAX_Result Instance::PostTouchRequest(AAX_CParamID id)
{
    requests.push_back(std::string("touch ") + id);
    return AAX_SUCCESS;
}
AAX_Result Instance::PostReleaseRequest(AAX_CParamID id)
{
    requests.push_back(std::string("release ") + id);
    return AAX_SUCCESS;
}
AAX_Result Instance::PostSetValueRequest(AAX_CParamID id, double normalized)
{
    // Requests are logged as text in the order they arrive, with six decimals: 0.5 for "gain"
    // becomes "set gain 0.500000".
    requests.push_back(std::string("set ") + id + " " + std::to_string(normalized));
    // With echoing on, the effect is called back before this request returns, so it must cope with
    // an update from inside its own call.
    if (echoSetRequests) effect->UpdateParameterNormalizedValue(id, normalized, AAX_eUpdateSource_Unspecified);
    return AAX_SUCCESS;
}

std::string bundlesDir()
{
    return std::string(ZH_BINARY_DIR) + "/bundles";
}

std::string bundleBinary(const std::string& name)
{
    // For "Foo" the path ends in Foo.vst3/Contents/x86_64-linux/Foo.so.
    return bundlesDir() + "/" + name + ".vst3/Contents/x86_64-linux/" + name + ".so";
}

// The first character ends up in the highest byte: "ABCD" gives 0x41424344. Shorter text is not
// padded, so "AB" gives 0x4142, and characters after the fourth are ignored.
uint32_t fourCC(const std::string& c)
{
    uint32_t v = 0;
    for (int i = 0; i < 4 && i < static_cast<int>(c.size()); ++i)
        v = (v << 8) | static_cast<unsigned char>(c[i]);
    return v;
}
} // namespace ZhAaxTest
