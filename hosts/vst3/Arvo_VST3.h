// The VST 3 plug-in object of a bundle: processor and controller in one, over the host-neutral instance.
#pragma once

#include "core/params/ParameterProperty.h"
#include "core/plugin/ArvoCallback.h"
#include "core/plugin/ArvoOS.h"
#include "core/plugin/PluginList.h"
#include "platform/vst3/EditController.h"
#include "platform/vst3/SingleComponentEffect.h"
#include "platform/vst3/TArray.h"
#include "platform/vst3/Unit.h"
#include "platform/vst3/Units.h"

#include <atomic>
#include <memory>
#include <vector>

class ArvoVST3Parameter;
class Arvo_VST3_EditorView;

class Arvo_VST3 : public Steinberg::Vst::SingleComponentEffect,
                  public Arvo::ArvoCallback,
                  public Arvo::ParameterChangeListener,
                  public Steinberg::Vst::IUnitInfo,
                  public Steinberg::Vst::IProgramListData,
                  public Steinberg::Vst::IMidiMapping
{
public:
    static constexpr Steinberg::Vst::ParamID kProgramParamId = 0x506C7374;     // 'Plst'
    static constexpr Steinberg::Vst::ParamID kSubstituteBypassId = 0x4D427970; // 'MByp'
    static constexpr Steinberg::Vst::ParamID kFirstControllerId = 0x43303030;  // 'C000'
    // The 128 MIDI controllers of a channel, then the VST 3 controller numbers for aftertouch and
    // pitch bend.
    static constexpr int kControllersPerChannel = 130;
    static constexpr int kAfterTouchController = 128;
    static constexpr int kPitchBendController = 129;
    static constexpr int kControllerIdCount = 16 * kControllersPerChannel;
    static constexpr Steinberg::uint32 kTailSamples = 44100;
    static constexpr int kMidiQueueCapacity = 1024;
    static constexpr int kInitialScratchFrames = 4096;
    static constexpr Steinberg::int64 kMaxStateChunk = 256 * 1024 * 1024;

    // Main thread: by the factory's create function for plug-in list entry `entryIndex`.
    explicit Arvo_VST3(int entryIndex);
    ~Arvo_VST3() override;

    // FUnknown; any thread.
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override { return SingleComponentEffect::addRef(); }
    Steinberg::uint32 release() override { return SingleComponentEffect::release(); }

    // Main thread.
    Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult terminate() override;
    Steinberg::tresult setActive(Steinberg::TBool state) override;
    Steinberg::tresult setState(Steinberg::IBStream* state) override;
    Steinberg::tresult getState(Steinberg::IBStream* state) override;
    Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs,
                                          Steinberg::int32 numOuts) override;
    Steinberg::uint32 getLatencySamples() override;
    // Main thread, not while processing: sizes every buffer the process call uses.
    Steinberg::tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    // Audio thread: no allocation, no lock.
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;
    // Main thread.
    Steinberg::uint32 getTailSamples() override;
    Steinberg::tresult setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id,
                                             Steinberg::Vst::ParamValue valueNormalized,
                                             Steinberg::Vst::String128 string) override;
    Steinberg::tresult getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::TChar* string,
                                             Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id,
                                          Steinberg::Vst::ParamValue value) override;
    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;

    // IUnitInfo; main thread.
    Steinberg::int32 getUnitCount() override;
    Steinberg::tresult getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 getProgramListCount() override;
    Steinberg::tresult getProgramListInfo(Steinberg::int32 listIndex,
                                          Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                      Steinberg::Vst::String128 name) override;
    Steinberg::tresult getProgramInfo(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                      Steinberg::CString attributeId,
                                      Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                            Steinberg::int32 programIndex) override;
    Steinberg::tresult getProgramPitchName(Steinberg::Vst::ProgramListID listId,
                                           Steinberg::int32 programIndex, Steinberg::int16 midiPitch,
                                           Steinberg::Vst::String128 name) override;
    Steinberg::Vst::UnitID getSelectedUnit() override;
    Steinberg::tresult selectUnit(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                    Steinberg::int32 busIndex, Steinberg::int32 channel,
                                    Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult setUnitProgramData(Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                          Steinberg::IBStream* data) override;
    // IMidiMapping; main thread.
    Steinberg::tresult getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                   Steinberg::Vst::ParamID& id) override;
    // IProgramListData; main thread.
    Steinberg::tresult programDataSupported(Steinberg::Vst::ProgramListID listId) override;
    Steinberg::tresult getProgramData(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                      Steinberg::IBStream* data) override;
    Steinberg::tresult setProgramData(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                      Steinberg::IBStream* data) override;

    // Listener of the published properties, on whichever thread changed one: nothing to do, the
    // parameters follow on their own.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // Callback operations (see the adapter table): main thread, the edit gestures from the editor;
    // CB_getHostTempo from any thread (it reads what process stored).
    int CB_updateHostDisplay() override;
    int CB_ioChanged() override;
    int CB_setNumStereoInputs(int n) override;
    int CB_setNumStereoOutputs(int n) override;
    int CB_setOutputLatency(int samples) override;
    int CB_beginEdit(int index) override;
    int CB_endEdit(int index) override;
    void CB_performEdit(int index, float value) override;
    int CB_getHostedPluginType() const override;
    float CB_getHostTempo() override;
    void CB_parameterInfoChanged(const char* text) override;

    Arvo::ArvoOS* getInstance() const { return instance; }
    const Arvo::ArvoFX_Description& getDescription() const { return description; }
    Steinberg::int64 getBypassId() const { return bypassId; }

    // The views this object opened (the editor view registers itself).
    Steinberg::TArray<Arvo_VST3_EditorView*> views{10};

private:
    bool createInstance();
    void releaseInstance();
    void restartComponent(Steinberg::int32 flags);
    bool sizeScratch(int frames);
    void gatherParameterChanges(Steinberg::Vst::ProcessData& data);
    void gatherEvents(Steinberg::Vst::ProcessData& data);
    void fillHostTime(Steinberg::Vst::ProcessData& data, Arvo::CHostTimeInfo& time, double& contextRate);

    // Main thread, or the audio thread for the substitute bypass: resume and reset, or suspend.
    void activate(bool on);
    // The published properties' parameters by VST 3 id (= automation index), for the audio thread.
    ArvoVST3Parameter* publishedById(Steinberg::Vst::ParamID id) const
    {
        return id < published.size() ? published[id] : nullptr;
    }

    Arvo::ArvoOS* instance = nullptr;
    std::vector<ArvoVST3Parameter*> published;
    Arvo::ArvoFX_Description description{};
    std::vector<Arvo::ArvoMidiEvent> midiQueue;
    int entryIndex;
    Arvo::ParameterProperty programProperty;
    Steinberg::int64 bypassId = kSubstituteBypassId;
    Steinberg::Vst::IUnitHandler* unitHandler = nullptr;
    std::vector<std::unique_ptr<Steinberg::Vst::Unit>> units;
    Steinberg::Vst::UnitID selectedUnit = Steinberg::Vst::kRootUnitId;
    std::atomic<Steinberg::int64> outputLatency{0};
    Steinberg::uint32 controllerIds[kControllerIdCount] = {};
    // Absent host channels: inputs read the scratch bus's silent left side, outputs write into its right
    // side; mono inputs 0 and 1 are copied into the two sides of the mono bus.
    Arvo::AudioStereoBus scratch;
    Arvo::AudioStereoBus monoCopies;
    int scratchFrames = 0;
    std::atomic<float> hostTempo{10.0f};
};
