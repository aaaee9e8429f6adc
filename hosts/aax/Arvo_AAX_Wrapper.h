// The AAX effect-parameters object of one plug-in instance, over the host-neutral instance.
#pragma once

#include "core/plugin/ArvoCallback.h"
#include "core/plugin/ArvoOS.h"
#include "core/plugin/PluginList.h"
#include "hosts/common/ThreadMark.h"
#include "platform/aax/AAX_CEffectParameters.h"

#include <string>
#include <vector>

namespace Arvo
{
class ParameterProperty;
}
class Arvo_AAX_Editor_Wrapper;

class Arvo_AAX_Wrapper : public AAX_CEffectParameters, public Arvo::ArvoCallback
{
public:
    static constexpr AAX_CTypeID kChunkID = aaxFourCC("bAUD");
    static constexpr int32_t kChunkVersion = 1;
    static constexpr const char* kChunkName = "ArvoOSChunk";
    static constexpr long kBlockSize = 1024;
    // Larger chunks are refused both ways: no state of this framework comes near it.
    static constexpr long kMaxChunkBytes = 256L * 1024 * 1024;
    static constexpr std::size_t kMidiQueueCapacity = 1024;
    static constexpr int kMaxEntries = 10; // creation procedures create_0 .. create_9

    // Main thread: by creation procedure N for plug-in list entry N.
    explicit Arvo_AAX_Wrapper(int entryIndex);
    ~Arvo_AAX_Wrapper() override;

    // Main thread.
    AAX_Result GetMasterBypassParameter(char* id, int32_t capacity) const override;
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource source) override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const override;
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
    AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
    AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const override;
    AAX_Result GetNumberOfChanges(int32_t* count) override;

    // Callback operations (see the adapter table): main thread, the edit gestures from the editor;
    // CB_getHostTempo from any thread (it asks the host's transport).
    int CB_getHostProductString(char* text) override;
    int CB_setOutputLatency(int samples) override;
    int CB_beginEdit(int index) override;
    int CB_endEdit(int index) override;
    void CB_performEdit(int index, float value) override;
    float CB_getHostTempo() override;
    int CB_getHostedPluginType() const override;

    // Main thread: the live object of this bundle the host's pointer names, null for none; the GUI
    // objects over this instance, closed before it goes.
    static Arvo_AAX_Wrapper* fromEffectParameters(AAX_IEffectParameters* object);
    void addEditor(Arvo_AAX_Editor_Wrapper* gui);
    void removeEditor(Arvo_AAX_Editor_Wrapper* gui);

    // Audio thread, read by the process procedures.
    Arvo::ArvoOS* getInstance() const { return instance; }
    const Arvo::ArvoFX_Description& getDescription() const { return description; }
    bool takesMidi() const { return midiInput; }
    std::vector<Arvo::ArvoMidiEvent>& midiEvents() { return midiQueue; }

protected:
    // Main thread: the host's instance set-up, before any processing.
    AAX_Result EffectInit() override;

private:
    bool editIndexValid(int index) const { return index >= 0 && index < parameterCount; }
    // The framework property an AAX parameter id stands for; null for none.
    Arvo::ParameterProperty* propertyOf(AAX_CParamID id) const;
    // Main thread: the AAX parameters take the instance's values (after a chunk restore).
    void refreshParameters();
    void enterLiveList();
    void leaveLiveList();

    Arvo::ArvoOS* instance = nullptr;
    Arvo::ArvoFX_Description description{};
    Arvo::ParameterProperty* bypassProperty = nullptr;
    std::vector<std::string> parameterIds;
    int parameterCount = 0;
    long chunkSize = 0;
    char* chunkData = nullptr;
    int changeCount = 0;
    bool midiInput = false;
    // Set while this thread hands an editor edit to the host, whose echo is then not applied again.
    Arvo::HostCommon::ThreadMark forwardingEdit;
    int baseChunkCount = 0;
    std::string masterBypassId = kDefaultMasterBypassID;
    std::vector<Arvo::ArvoMidiEvent> midiQueue;
    std::vector<Arvo_AAX_Editor_Wrapper*> editors;
};

// The creation procedures the descriptions register, one per plug-in list entry.
AAX_IEffectParameters* create_0();
AAX_IEffectParameters* create_1();
AAX_IEffectParameters* create_2();
AAX_IEffectParameters* create_3();
AAX_IEffectParameters* create_4();
AAX_IEffectParameters* create_5();
AAX_IEffectParameters* create_6();
AAX_IEffectParameters* create_7();
AAX_IEffectParameters* create_8();
AAX_IEffectParameters* create_9();
