// What the bundle offers an AAX host: one effect per plug-in list entry, one component per pair of
// stem formats.
#include "hosts/aax/Arvo_AAX_Editor_Wrapper.h"
#include "hosts/aax/Arvo_AAX_Wrapper.h"
#include "hosts/aax/ArvoAaxContext.h"

#include "core/text/String.h"
#include "platform/aax/AAX_Descriptions.h"

#include <cctype>
#include <cstdio>
#include <string>

#ifndef ZH_AAX_MANUFACTURER
// A build can define its own name ahead of this default.
#define ZH_AAX_MANUFACTURER "Tollan"
#endif

namespace
{
constexpr const char* kDefaultPackageName = "Arvo_AAX";
constexpr AAX_CTypeID kManufacturerID = aaxFourCC("bAud");
constexpr uint32_t kPackageVersion = 1;
// Descending, since the name is shortened in place and each pass starts from the previous result.
constexpr int kShortNameLengths[] = {24, 16, 12, 8, 4};

// A create procedure takes no argument, so a list entry needs a function of its own; the position
// here is the entry's index in the plug-in list.
AAX_CreateEffectParametersProc const kCreators[Arvo_AAX_Wrapper::kMaxEntries] = {
    create_0, create_1, create_2, create_3, create_4, create_5, create_6, create_7, create_8, create_9};

// Vendor "Some Maker" and name "Big Delay" give "com.some_maker.big_delay". Two entries with equal
// vendor and name, ignoring case, would share an id.
std::string effectIdOf(const Arvo::ArvoFX_Description& d)
{
    std::string id = std::string("com.") + d.vendor + "." + d.name;
    for (char& c : id)
        c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

bool takesMidi(const Arvo::ArvoFX_Description& d)
{
    return d.kind == Arvo::kKindMusicEffect || d.kind == Arvo::kKindInstrument;
}
} // namespace

// Declares the nine context fields by their index in ARVO_AAX_PROCESS_CONTEXT, then the
// properties, and last the process procedure for the stem pair. The fields must match that record,
// because the procedures read it by position.
AAX_Result DescribeAlgorithmComponent(AAX_IComponentDescriptor* component, const Arvo::ArvoFX_Description& d,
                                      AAX_EStemFormat input, AAX_EStemFormat output)
{
    using namespace ArvoAax;
    if (component == nullptr) return AAX_ERROR_NULL_OBJECT;
    component->AddAudioIn(kFieldAudioIn);
    component->AddAudioOut(kFieldAudioOut);
    // A field that is not in use still gets private data, so that every index of the record stays
    // declared.
    if (d.hasSidechain)
        component->AddSideChainIn(kFieldSideChain);
    else
        component->AddPrivateData(kFieldSideChain, kPlaceholderBytes);
    // The process code casts this field to a MIDI node, so it must first check that the plug-in
    // takes MIDI; otherwise the field holds four placeholder bytes.
    if (takesMidi(d))
        component->AddMIDINode(kFieldMidiIn, AAX_eMIDINodeType_LocalInput, (std::string(d.name) + "Midi In").c_str(),
                               kAllMidiChannels);
    else
        component->AddPrivateData(kFieldMidiIn, kPlaceholderBytes);
    component->AddMIDINode(kFieldTransport, AAX_eMIDINodeType_Transport, "Transport", kAllMidiChannels);
    component->AddAudioBufferLength(kFieldBufferLength);
    component->AddSampleRate(kFieldSampleRate);
    component->AddDataInPort(kFieldBypass, kBypassPacketBytes, false);
    component->AddPrivateData(kFieldInstance, kInstanceBytes);

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    if (properties == nullptr) return AAX_ERROR_NULL_OBJECT;
    const auto pluginId = static_cast<AAX_CPropertyValue>(d.pluginID);
    properties->AddProperty(AAX_eProperty_ManufacturerID, static_cast<AAX_CPropertyValue>(kManufacturerID));
    properties->AddProperty(AAX_eProperty_ProductID, pluginId);
    properties->AddProperty(AAX_eProperty_CanBypass, 1);
    if (d.hasSidechain) properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);
    properties->AddProperty(AAX_eProperty_InputStemFormat, static_cast<AAX_CPropertyValue>(input));
    properties->AddProperty(AAX_eProperty_OutputStemFormat, static_cast<AAX_CPropertyValue>(output));

    // Only three pairs have a procedure: mono to mono, mono to stereo and stereo to stereo. Any
    // other leaves process null and is refused below.
    AAX_ProcessProc process = nullptr;
    // Each component needs its own native id: 'Abc0' stays for mono to mono, becomes 'Abc1' for
    // mono to stereo and 'Abc2' for stereo to stereo. List entries must therefore keep their last
    // characters at least three apart if the first three agree.
    int idOffset = 0;
    if (input == AAX_eStemFormat_Mono && output == AAX_eStemFormat_Mono)
        process = static_process_mono_to_mono;
    else if (input == AAX_eStemFormat_Mono && output == AAX_eStemFormat_Stereo)
    {
        process = static_process_mono_to_stereo;
        idOffset = 1;
    }
    else if (input == AAX_eStemFormat_Stereo && output == AAX_eStemFormat_Stereo)
    {
        process = static_process;
        idOffset = 2;
    }
    if (process == nullptr) return AAX_ERROR_INVALID_ARGUMENT;
    // The last character moves: the ids are big-endian four-character codes.
    properties->AddProperty(AAX_eProperty_PlugInID_Native, pluginId + idOffset);
    return component->AddProcessProc_Native(process, properties, nullptr, nullptr);
}

// Builds one effect descriptor per list entry and hands it to the collection under its id. An
// empty list adds nothing and still succeeds, with the default package name.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
    if (collection == nullptr) return AAX_ERROR_NULL_OBJECT;
    std::string packageName = kDefaultPackageName;
    const Arvo::ArvoPluginList list = getArvoPluginList();
    AAX_Result result = AAX_SUCCESS;
    for (int i = 0; i < list.size(); ++i)
    {
        const Arvo::ArvoFX_Description& d = list[i];
        if (i == 0) packageName = d.name;
        AAX_IEffectDescriptor* effect = collection->NewDescriptor();
        if (effect == nullptr)
        {
            result = AAX_ERROR_NULL_OBJECT;
            break;
        }
        AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
        if (component == nullptr)
        {
            result = AAX_ERROR_NULL_OBJECT;
            continue;
        }
        bAudio::String name(std::string(d.name) + " (AAX)");
        effect->AddName(name.c_str());
        for (int length : kShortNameLengths)
        {
            bAudio::shortenString(name, length);
            effect->AddName(name.c_str());
        }
        effect->AddCategory(d.kind == Arvo::kKindInstrument ? AAX_ePlugInCategory_SWGenerators
                                                            : AAX_ePlugInCategory_None);
        // Output 1 is the main pair, so the extra stems start at 2: three stereo outputs give
        // "Out2" and "Out3", one gives none.
        for (int o = 2; o <= d.numStereoOutputs; ++o)
        {
            char stem[256];
            std::snprintf(stem, sizeof(stem), "%s Out%i", d.name, o);
            component->AddAuxOutputStem(AAX_eStemFormat_Stereo, stem);
        }
        if (d.kind != Arvo::kKindInstrument)
        {
            DescribeAlgorithmComponent(component, d, AAX_eStemFormat_Mono, AAX_eStemFormat_Mono);
            effect->AddComponent(component);
            // The same descriptor is used for the next stem pair; without the clearing, fields and
            // properties of this one would remain in it.
            component->Clear();
        }
        DescribeAlgorithmComponent(component, d, AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo);
        effect->AddComponent(component);
        component->Clear();
        DescribeAlgorithmComponent(component, d, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo);
        effect->AddComponent(component);

        const int creator = i < Arvo_AAX_Wrapper::kMaxEntries ? i : Arvo_AAX_Wrapper::kMaxEntries - 1;
        effect->AddProcPtr(reinterpret_cast<void*>(kCreators[creator]), AAX_eProcPtrID_Create_EffectParameters);
        const AAX_CreateEffectGUIProc gui = &Arvo_AAX_Editor_Wrapper::Create;
        effect->AddProcPtr(reinterpret_cast<void*>(gui), AAX_eProcPtrID_Create_EffectGUI);
        result = collection->AddEffect(effectIdOf(d).c_str(), effect);
    }
    // Reached after a break as well, so the package is named even if a descriptor could not be
    // made.
    collection->SetManufacturerName(ZH_AAX_MANUFACTURER);
    collection->AddPackageName(packageName.c_str());
    collection->SetPackageVersion(kPackageVersion);
    return result;
}
