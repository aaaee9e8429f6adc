// The description collection a host hands the plug-in, with its effect, component and property
// descriptors. The host implements them; the plug-in fills them once, on the main thread.
#pragma once

#include "platform/aax/AAX.h"

class AAX_IEffectParameters;
class AAX_IEffectGUI;

using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();
// One call runs every context in [begin, end): one per instance the host processes.
using AAX_ProcessProc = void (*)(void* const begin[], const void* end);
using AAX_InitProc = int32_t (*)(const void* context, int32_t action);
using AAX_BackgroundProc = int32_t (*)();

class AAX_IPropertyMap
{
public:
    virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;

protected:
    ~AAX_IPropertyMap() = default;
};

class AAX_IComponentDescriptor
{
public:
    // Context fields by index.
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSampleRate(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t bytes) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                   uint32_t channelMask) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetBytes, bool buffered) = 0;
    virtual AAX_Result AddAuxOutputStem(AAX_EStemFormat format, const char* name) = 0;
    // Drops every field, stem and procedure added so far.
    virtual AAX_Result Clear() = 0;
    // Owned by the descriptor; null when it has none to give.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc_Native(AAX_ProcessProc process, AAX_IPropertyMap* properties,
                                             AAX_InitProc init, AAX_BackgroundProc background) = 0;

protected:
    ~AAX_IComponentDescriptor() = default;
};

class AAX_IEffectDescriptor
{
public:
    // Owned by the effect descriptor; null when it has none to give.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    // Copies the component as it stands.
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(uint32_t category) = 0;
    virtual AAX_Result AddProcPtr(void* procedure, AAX_EProcPtrID id) = 0;

protected:
    ~AAX_IEffectDescriptor() = default;
};

class AAX_ICollection
{
public:
    // Owned by the collection; null when it has none to give.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* effect) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t version) = 0;

protected:
    ~AAX_ICollection() = default;
};

// Defined by the adapter: fills the host's collection with the bundle's effects.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
