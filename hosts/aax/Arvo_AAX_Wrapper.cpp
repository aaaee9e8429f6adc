/*
 * Publishes a plug-in instance's automatable properties to the host as normalised AAX parameters
 * and keeps both sides on the same values. A creation procedure picks the plug-in list entry, and
 * EffectInit then builds the instance, its parameters and the MIDI queue. A host update goes to
 * the property first, and what the property settled on goes back to the host's parameters. The ids
 * collected in EffectInit tie the two sides together by index. ResetFieldData hands the object's
 * address to the algorithm's context, and from then on the instance counts as processing.
 */
#include "hosts/aax/Arvo_AAX_Wrapper.h"

#include "core/params/ParameterProperty.h"
#include "core/threads/ThreadRole.h"
#include "hosts/aax/ArvoAaxContext.h"
#include "hosts/common/HostParameters.h"
#include "platform/aax/AAX_Host.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
constexpr int kValueDecimals = 2;
constexpr int32_t kTwoStates = 2;

// A creation procedure takes no arguments, so the list entry is fixed at compile time. Null is
// returned when the object's storage cannot be allocated.
template <int N> AAX_IEffectParameters* createFor()
{
    return new (std::nothrow) Arvo_AAX_Wrapper(N);
}
} // namespace

AAX_IEffectParameters* create_0()
{
    return createFor<0>();
}
AAX_IEffectParameters* create_1()
{
    return createFor<1>();
}
AAX_IEffectParameters* create_2()
{
    return createFor<2>();
}
AAX_IEffectParameters* create_3()
{
    return createFor<3>();
}
AAX_IEffectParameters* create_4()
{
    return createFor<4>();
}
AAX_IEffectParameters* create_5()
{
    return createFor<5>();
}
AAX_IEffectParameters* create_6()
{
    return createFor<6>();
}
AAX_IEffectParameters* create_7()
{
    return createFor<7>();
}
AAX_IEffectParameters* create_8()
{
    return createFor<8>();
}
AAX_IEffectParameters* create_9()
{
    return createFor<9>();
}

Arvo_AAX_Wrapper::Arvo_AAX_Wrapper(int entryIndex)
{
    ZH_MARK_MAIN_THREAD();
    Arvo::ArvoPluginList list = getArvoPluginList();
    // An index past the end leaves the description value-initialised: with three entries, create_3
    // still makes an object, and EffectInit then asks for an instance by that empty description's
    // id.
    if (entryIndex >= 0 && entryIndex < list.size()) description = list[entryIndex];
    enterLiveList();
}

Arvo_AAX_Wrapper::~Arvo_AAX_Wrapper()
{
    // Done while the instance still exists, so a lookup in the live list cannot return an object
    // whose instance is already deleted.
    leaveLiveList();
    delete instance;
    instance = nullptr;
}

AAX_Result Arvo_AAX_Wrapper::EffectInit()
{
    ZH_ASSERT_MAIN_THREAD();
    if (instance == nullptr) instance = createArvoInstance(this, description.pluginID);
    if (instance == nullptr) return AAX_ERROR_NULL_OBJECT;

    const int automatable = instance->getParameterCount_automateable();
    // A negative count would turn into a huge size in the assign below.
    parameterCount = automatable > 0 ? automatable : 0;
    parameterIds.assign(parameterCount, std::string());
    masterBypassId = kDefaultMasterBypassID;
    for (int i = 0; i < parameterCount; ++i)
    {
        Arvo::ParameterProperty* property = instance->getParameterProperty_automateable(i);
        // A skipped slot keeps its empty id, so parameterIds stays aligned with the automation
        // index.
        if (property == nullptr || property->getID() == nullptr) continue;
        const std::string id = std::string(property->getID()).substr(0, kAAXMaxParameterIdLength);
        parameterIds[i] = id;
        if (Arvo::HostCommon::isBypassParameterId(id.c_str()))
        {
            bypassProperty = property;
            masterBypassId = id;
        }
        FilterParameterIDOnSave(id.c_str());
        // The taper runs from 0 to 1, so the AAX value equals the normalised one (0.25 stays
        // 0.25); real ranges and steps are left to the property.
        auto parameter = std::make_unique<AAX_CParameter<float>>(
            id, id, static_cast<float>(property->getCurrentValue_normalized()),
            std::make_unique<AAX_CLinearTaperDelegate<float>>(0.0f, 1.0f),
            std::make_unique<AAX_CNumberDisplayDelegate>(kValueDecimals), true);
        mParameterManager.AddParameter(std::move(parameter));
    }
    // Without a bypass property of its own the plug-in gets an on/off parameter under the default
    // id. It is added after the loop, so it follows the published parameters in the manager.
    if (bypassProperty == nullptr)
    {
        auto bypass = std::make_unique<AAX_CParameter<bool>>(
            kDefaultMasterBypassID, "Master Bypass", false, std::make_unique<AAX_CStateTaperDelegate>(),
            std::make_unique<AAX_CStringDisplayDelegate>("bypass", "on"), true);
        bypass->SetNumberOfSteps(kTwoStates);
        bypass->SetType(AAX_eParameterType_Discrete);
        mParameterManager.AddParameter(std::move(bypass));
    }
    // Registered only now because the loop may have replaced the default id.
    mPacketDispatcher.RegisterPacket(masterBypassId.c_str(), ArvoAax::kFieldBypass);

    float rate = 0.0f;
    // A failed query, zero, NaN or a rate of 10 MHz and above leaves the instance at the rate it
    // already has.
    if (Controller() != nullptr && Controller()->GetSampleRate(&rate) == AAX_SUCCESS && rate > 0.0f &&
        rate < 10.0e6f)
        instance->setSampleRate(rate);
    instance->setBlockSize(kBlockSize);

    midiInput = description.kind == Arvo::kKindMusicEffect || description.kind == Arvo::kKindInstrument;
    // Sized here: the audio thread only fills it.
    if (midiInput) midiQueue.reserve(kMidiQueueCapacity);
    int32_t chunks = 0;
    // The qualified call bypasses this class's override and counts the base class's chunks alone.
    AAX_CEffectParameters::GetNumberOfChunks(&chunks);
    baseChunkCount = chunks;
    return AAX_SUCCESS;
}

AAX_Result Arvo_AAX_Wrapper::GetMasterBypassParameter(char* id, int32_t capacity) const
{
    if (bypassProperty == nullptr) return AAX_CEffectParameters::GetMasterBypassParameter(id, capacity);
    return aaxCopyText(masterBypassId, id, capacity) ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

AAX_Result Arvo_AAX_Wrapper::UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                            AAX_EUpdateSource source)
{
    ZH_ASSERT_MAIN_THREAD();
    // Values a chunk restores came with the chunk; the echo of our own edit is already applied.
    if (source == AAX_eUpdateSource_Chunk || forwardingEdit.heldHere()) return AAX_SUCCESS;
    if (id == nullptr) return AAX_ERROR_NULL_OBJECT;
    // The negated test also catches NaN, which becomes 0; -0.2 gives 0, 1.7 gives 1 and 0.3 passes
    // through.
    float v = !(value >= 0.0) ? 0.0f : value > 1.0 ? 1.0f : static_cast<float>(value);
    if (instance != nullptr)
    {
        if (Arvo::ParameterProperty* property = propertyOf(id))
        {
            property->setValue_Normalized(v);
            // The host is shown the values the properties took: steps and ranges applied, and
            // interlocked parameters moved along.
            v = static_cast<float>(property->getCurrentValue_normalized());
            refreshParameters();
        }
        else if (bypassProperty == nullptr && std::strcmp(id, kDefaultMasterBypassID) == 0)
            instance->setBypass(v != 0.0f);
    }
    return AAX_CEffectParameters::UpdateParameterNormalizedValue(id, v, source);
}

AAX_Result Arvo_AAX_Wrapper::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const
{
    if (field != ArvoAax::kFieldInstance) return AAX_CEffectParameters::ResetFieldData(field, data, size);
    if (data == nullptr) return AAX_ERROR_NULL_OBJECT;
    // The field is the host's memory: only an address-sized one is written.
    if (size < sizeof(Arvo_AAX_Wrapper*)) return AAX_ERROR_INVALID_ARGUMENT;
    // The pointer itself is copied, not the object. Clearing first zeroes the rest of a larger
    // field: with 8-byte pointers, a 16-byte field ends in 8 zero bytes.
    const Arvo_AAX_Wrapper* self = this;
    std::memset(data, 0, size);
    std::memcpy(data, &self, sizeof(self));
    // With its address in a context the host may run the algorithm from its own thread at any time,
    // and it says nothing when it starts or stops: changes from other threads go through the
    // hand-over from now on.
    if (instance != nullptr) instance->setProcessing(true);
    return AAX_SUCCESS;
}

// Needs a live instance and a non-null id; UpdateParameterNormalizedValue checks both before
// calling.
Arvo::ParameterProperty* Arvo_AAX_Wrapper::propertyOf(AAX_CParamID id) const
{
    // By the AAX identifier first, which may be the framework id cut short.
    for (int i = 0; i < parameterCount; ++i)
        if (parameterIds[i] == id) return instance->getParameterProperty_automateable(i);
    return instance->getParameterProperty(id);
}

void Arvo_AAX_Wrapper::refreshParameters()
{
    for (int i = 0; i < parameterCount; ++i)
    {
        // The manager holds the published parameters first, in automation order.
        AAX_IParameter* parameter = mParameterManager.GetParameter(i);
        Arvo::ParameterProperty* property = instance->getParameterProperty_automateable(i);
        if (parameter == nullptr || property == nullptr || parameter->Identifier() != parameterIds[i]) continue;
        const double now = property->getCurrentValue_normalized();
        // Only parameters whose value differs are written and marked dirty, so one edit that moves
        // two interlocked properties does not resend the rest.
        if (parameter->GetNormalizedValue() == now) continue;
        parameter->SetNormalizedValue(now);
        mPacketDispatcher.SetDirty(parameterIds[i].c_str());
    }
}
