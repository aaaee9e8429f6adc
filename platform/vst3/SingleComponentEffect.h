// A processor and its controller in one object, in place of the SDK's single-component effect.
#pragma once

#include "platform/vst3/AudioProcessor.h"
#include "platform/vst3/Bus.h"
#include "platform/vst3/Component.h"
#include "platform/vst3/EditController.h"
#include "platform/vst3/Parameter.h"

#include <atomic>

namespace Steinberg::Vst
{
// Combines the three host-facing interfaces so that they share one set of parameters, buses and
// references. A derived class fills the protected containers through the add helpers, normally
// once initialize has succeeded, because terminate empties them. The host then configures buses
// and processing before calling process, while controller calls read and set the same parameters.
// Edits made by the plug-in travel the other way, through beginEdit, performEdit and endEdit to
// the handler.
class SingleComponentEffect : public IComponent, public IAudioProcessor, public IEditController
{
public:
    SingleComponentEffect();
    // Virtual because release deletes through this class, and a derived object must be destroyed
    // whole.
    virtual ~SingleComponentEffect();
    // A copy would share the raw host pointers without holding references of its own.
    SingleComponentEffect(const SingleComponentEffect&) = delete;
    SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

    // FUnknown; any thread.
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // IPluginBase; main thread. A second initialize, or a terminate without one, fails.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IComponent; main thread.
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32 getBusCount(MediaType type, BusDirection dir) override;
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    // IAudioProcessor; main thread except process (audio thread).
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 getLatencySamples() override;
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    tresult process(ProcessData& data) override;
    uint32 getTailSamples() override;

    // IEditController; main thread.
    tresult setComponentState(IBStream* state) override;
    int32 getParameterCount() override;
    tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // Edit gestures to the host; the answer is the host's, kResultFalse without a handler.
    tresult beginEdit(ParamID id);
    tresult performEdit(ParamID id, ParamValue valueNormalized);
    tresult endEdit(ParamID id);
    // Lends the pointer without adding a reference; it may be null, and terminate or a new handler
    // ends the loan.
    IComponentHandler* getComponentHandler() const { return componentHandler; }
    FUnknown* getHostContext() const { return hostContext; }

protected:
    AudioBus* addAudioInput(const char* name, SpeakerArrangement arr, BusType type = kMain,
                            uint32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const char* name, SpeakerArrangement arr, BusType type = kMain,
                             uint32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const char* name, int32 channels = 16, BusType type = kMain,
                            uint32 flags = BusInfo::kDefaultActive);
    // The pointer leads to the member list itself, so changes through it alter the object's buses.
    BusList* getBusList(MediaType type, BusDirection dir);

    // Owns the parameters, so pointers looked up in it must not be kept past terminate.
    ParameterContainer parameters;
    BusList audioInputs;
    BusList audioOutputs;
    BusList eventInputs;
    // No add helper here fills this list, so it stays empty unless a derived class adds to it.
    BusList eventOutputs;
    ProcessSetup processSetup;
    // A counted reference, as is hostContext: each is taken with addRef when stored and must be
    // released before it is replaced or cleared.
    IComponentHandler* componentHandler = nullptr;
    FUnknown* hostContext = nullptr;
    // Stored by setIoMode but not read by this class's own methods.
    IoMode ioMode = kSimple;

private:
    // Starts at 1 for the creator, whose reference must be released even after queryInterface has
    // added another. Atomic, because references may be taken and dropped on any thread.
    std::atomic<uint32> refCount{1};
    bool initialized = false;
};
} // namespace Steinberg::Vst
