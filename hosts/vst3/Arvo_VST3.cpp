/*
 * Presents one plug-in instance to a VST 3 host as component and controller in one object. The
 * constructor creates the instance, initialize builds the buses and the parameter list from it,
 * and releaseInstance takes everything down for both terminate and the destructor. Controller
 * writes are only remembered for display, except for the program parameter, which switches the
 * instance at once. setupProcessing sizes the scratch buffers and passes rate and block size on,
 * and setActive starts and stops the instance.
 */
#include "hosts/vst3/Arvo_VST3.h"
#include "hosts/vst3/Vst3EditorView.h"

#include "core/threads/ThreadRole.h"
#include "hosts/common/HostParameters.h"
#include "hosts/vst3/ArvoVST3Parameter.h"

#include <cstdio>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
const Arvo::ParameterPropertySetup kProgramRow = {"VST3PrgChange",
                                                  "VST3PrgChange",
                                                  "VST3PrgChange",
                                                  0.0f,
                                                  1.0f,
                                                  0.0f,
                                                  0.0f,
                                                  false,
                                                  0.0f,
                                                  13,
                                                  static_cast<int32_t>(Arvo_VST3::kProgramParamId)};
} // namespace

Arvo_VST3::Arvo_VST3(int index) : entryIndex(index)
{
    Arvo::ArvoPluginList list = getArvoPluginList();
    if (index >= 0 && index < list.size()) description = list[index];
    programProperty.setup(&kProgramRow);
    programProperty.setMax(static_cast<float>(description.numPrograms));
    midiQueue.reserve(kMidiQueueCapacity);
    // The instance exists before initialize runs; initialize calls createInstance again, which
    // makes a new one only if none is left, as after terminate.
    createInstance();
    sizeScratch(kInitialScratchFrames);
}

Arvo_VST3::~Arvo_VST3()
{
    // A host may release without terminate: the same clean-up, the base has nothing left to do then.
    releaseInstance();
}

// Can run twice, from terminate and then from the destructor: the second run finds a null instance
// and an empty parameter list. Listeners are removed first, while the properties and the
// parameters both still exist; the instance is deleted only after the views have closed the
// editors that belong to it.
void Arvo_VST3::releaseInstance()
{
    if (instance != nullptr)
        for (int j = 0; j < instance->getParameterCount_automateable(); ++j)
            if (Arvo::ParameterProperty* p = instance->getParameterProperty_automateable(j))
                p->ForgetListener(this);
    programProperty.ForgetListener(this);
    // The parameters listen to properties of the instance and to the program property.
    for (int i = 0; i < parameters.getParameterCount(); ++i)
        if (auto* p = dynamic_cast<ArvoVST3Parameter*>(parameters.getParameterByIndex(i)))
            p->getProperty()->ForgetListener(p);
    // published holds plain pointers to parameters that the container releases in removeAll, so it
    // is emptied first.
    published.clear();
    parameters.removeAll();
    // Open views close their editors now; the host may still hold them, and they stay inert.
    for (int i = 0; i < views.total(); ++i)
        views[i]->ownerGone();
    units.clear();
    if (unitHandler != nullptr) unitHandler->release();
    unitHandler = nullptr;
    delete instance;
    instance = nullptr;
    std::memset(controllerIds, 0, sizeof(controllerIds));
}

bool Arvo_VST3::createInstance()
{
    if (instance == nullptr) instance = createArvoInstance(this, description.pluginID);
    return instance != nullptr;
}

// If one of the four buffers is missing, scratchFrames becomes 0, so the next setupProcessing
// tries again even with an unchanged block size. A frame count of 0 or less changes nothing.
bool Arvo_VST3::sizeScratch(int frames)
{
    if (frames <= 0) return false;
    scratch.createBusWithOwnBuffer(frames);
    monoCopies.createBusWithOwnBuffer(frames);
    if (scratch.left == nullptr || scratch.right == nullptr || monoCopies.left == nullptr ||
        monoCopies.right == nullptr)
    {
        scratchFrames = 0;
        return false;
    }
    scratchFrames = frames;
    return true;
}

tresult Arvo_VST3::queryInterface(const TUID iid, void** obj)
{
    if (SingleComponentEffect::queryInterface(iid, obj) == kResultOk) return kResultOk;
    if (obj == nullptr) return kInvalidArgument;
    // Only interfaces the base did not answer are looked up here. Each cast picks the subobject of
    // that interface, since the host calls through the pointer exactly as it gets it.
    void* found = nullptr;
    if (iidEqual(iid, IUnitInfo::iid))
        found = static_cast<IUnitInfo*>(this);
    else if (iidEqual(iid, IProgramListData::iid))
        found = static_cast<IProgramListData*>(this);
    else if (iidEqual(iid, IMidiMapping::iid))
        found = static_cast<IMidiMapping*>(this);
    *obj = found;
    if (found == nullptr) return kNoInterface;
    addRef();
    return kResultOk;
}

tresult Arvo_VST3::initialize(FUnknown* context)
{
    ZH_MARK_MAIN_THREAD();
    const tresult base = SingleComponentEffect::initialize(context);
    if (base != kResultOk) return base;
    if (!createInstance()) return kInternalError;

    units.push_back(std::make_unique<Unit>("Root", kRootUnitId, kNoParentUnitId, kProgramParamId));

    if (description.numStereoInputs > 0) addAudioInput("Stereo In", SpeakerArr::kStereo, kMain);
    if (description.hasSidechain) addAudioInput("Sidechain", SpeakerArr::kStereo, kAux);
    for (int i = 1; i <= description.numStereoOutputs; ++i)
    {
        char name[160];
        std::snprintf(name, sizeof(name), "%s Stereo Out %i", description.name ? description.name : "", i);
        addAudioOutput(name, SpeakerArr::kStereo, kMain);
    }
    if (description.kind == Arvo::kKindMusicEffect || description.kind == Arvo::kKindInstrument)
        addEventInput("Midi In", description.reserved);

    bool haveBypass = false;
    const int automatable = instance->getParameterCount_automateable();
    // Indexed by automation index, the same number that serves as ParamID; a missing property
    // leaves its slot null.
    published.assign(automatable > 0 ? automatable : 0, nullptr);
    for (int j = 0; j < automatable; ++j)
    {
        Arvo::ParameterProperty* property = instance->getParameterProperty_automateable(j);
        if (property == nullptr) continue;
        // Only the first property with a bypass id becomes the bypass; a later one is published as
        // a plain parameter.
        const bool bypass = !haveBypass && Arvo::HostCommon::isBypassParameterId(property->getID());
        auto* parameter = new ArvoVST3Parameter(
            property, static_cast<ParamID>(j),
            bypass ? ArvoVST3Parameter::Kind::Bypass : ArvoVST3Parameter::Kind::Plain, bypass ? 1 : 0);
        published[j] = static_cast<ArvoVST3Parameter*>(parameters.addParameter(parameter));
        if (bypass)
        {
            haveBypass = true;
            bypassId = property->getAutomationIndex();
        }
        property->AddListener(this, false);
    }
    // The host gets a bypass parameter even when the instance has none: a list of two strings, so
    // 0.0 shows Off and 1.0 shows On.
    if (!haveBypass)
    {
        auto* substitute = new StringListParameter("Bypass", kSubstituteBypassId,
                                                   ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
        substitute->appendString("Off");
        substitute->appendString("On");
        parameters.addParameter(substitute);
        bypassId = kSubstituteBypassId;
    }
    parameters.addParameter(new ArvoVST3Parameter(
        &programProperty, kProgramParamId, ArvoVST3Parameter::Kind::ProgramChange, description.numPrograms));
    programProperty.AddListener(this, false);

    for (int n = 0; n < kControllersPerChannel; ++n)
        controllerIds[n] = kFirstControllerId + n;
    if (description.kind != Arvo::kKindEffect)
    {
        for (int c = 0; c < 16; ++c)
            for (int n = 0; n < kControllersPerChannel; ++n)
            {
                // One id for each pair of channel and controller: controller 7 on channel 2 gets
                // kFirstControllerId + 2 * kControllersPerChannel + 7. Channels count from 0, in
                // the title too.
                const ParamID id = kFirstControllerId + kControllersPerChannel * c + n;
                controllerIds[kControllersPerChannel * c + n] = id;
                char title[64];
                std::snprintf(title, sizeof(title), "kMidiCC%i-Channel %i", n, c);
                parameters.addParameter(new Parameter(title, id, "", 0.0, 0, 0, kRootUnitId));
            }
    }

    // setupProcessing forwards the rate only when it differs from processSetup, so a new instance
    // must start with the values held there.
    instance->setSampleRate(static_cast<float>(processSetup.sampleRate));
    instance->setBlockSize(processSetup.maxSamplesPerBlock);
    return kResultOk;
}

tresult Arvo_VST3::terminate()
{
    ZH_ASSERT_MAIN_THREAD();
    releaseInstance();
    return SingleComponentEffect::terminate();
}

tresult Arvo_VST3::setActive(TBool state)
{
    ZH_ASSERT_MAIN_THREAD();
    if (instance == nullptr) return kResultOk;
    // Activation, not setProcessing, bounds processing: hosts differ on the thread and the order of
    // that call, and some never make it. Stopped first, so the reset and what waited apply at once.
    if (!state) instance->setProcessing(false);
    activate(state != 0);
    // Processing starts only after activate has resumed and reset the instance; stopping runs the
    // other way round, with setProcessing(false) before suspend.
    if (state) instance->setProcessing(true);
    return kResultOk;
}

void Arvo_VST3::activate(bool on)
{
    if (on)
    {
        instance->resume();
        instance->reset();
    }
    else
        instance->suspend();
}

tresult Arvo_VST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                      int32 numOuts)
{
    ZH_ASSERT_MAIN_THREAD();
    return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

uint32 Arvo_VST3::getLatencySamples()
{
    // A negative latency is reported as 0, since the cast to an unsigned type would turn -1 into
    // 4294967295.
    const int64 n = outputLatency.load(std::memory_order_relaxed);
    return n > 0 ? static_cast<uint32>(n) : 0;
}

uint32 Arvo_VST3::getTailSamples()
{
    return kTailSamples;
}

// The negated range test also refuses a NaN rate, because ordered comparisons with NaN are false.
// The comparisons with processSetup need the old values, so the base, which stores the new setup,
// is called last.
tresult Arvo_VST3::setupProcessing(ProcessSetup& setup)
{
    ZH_ASSERT_MAIN_THREAD();
    // A rate or block size no host could mean is refused before anything changes.
    if (!(setup.sampleRate > 0.0 && setup.sampleRate < 10.0e6) || setup.maxSamplesPerBlock <= 0 ||
        setup.maxSamplesPerBlock > (1 << 22))
        return kResultFalse;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    if (instance != nullptr && setup.sampleRate != processSetup.sampleRate)
        instance->setSampleRate(static_cast<float>(setup.sampleRate));
    if (setup.maxSamplesPerBlock != processSetup.maxSamplesPerBlock ||
        scratchFrames < setup.maxSamplesPerBlock)
    {
        if (!sizeScratch(setup.maxSamplesPerBlock)) return kOutOfMemory;
        if (instance != nullptr) instance->setBlockSize(setup.maxSamplesPerBlock);
    }
    return SingleComponentEffect::setupProcessing(setup);
}

tresult Arvo_VST3::setComponentState(IBStream* state)
{
    ZH_ASSERT_MAIN_THREAD();
    return setState(state);
}

tresult Arvo_VST3::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    ZH_ASSERT_MAIN_THREAD();
    return SingleComponentEffect::getParamStringByValue(id, valueNormalized, string);
}

tresult Arvo_VST3::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    ZH_ASSERT_MAIN_THREAD();
    return SingleComponentEffect::getParamValueByString(id, string, valueNormalized);
}

// The program parameter sets its property, switches the instance and asks the host to read the
// values again, because a new program can change the others. Other ids only change what the
// controller shows; a value outside 0 to 1, or one that arrives during a gesture, is ignored, yet
// the answer is still kResultOk.
tresult Arvo_VST3::setParamNormalized(ParamID id, ParamValue value)
{
    ZH_ASSERT_MAIN_THREAD();
    if (id != kProgramParamId || static_cast<int64>(id) == bypassId)
    {
        // The instance takes host values only through process; the controller reports the last one set.
        if (ArvoVST3Parameter* parameter = publishedById(id))
            if (!parameter->isEditing() && value >= 0.0 && value <= 1.0) parameter->showNormalized(value);
        return kResultOk;
    }
    Parameter* parameter = parameters.getParameter(id);
    if (parameter == nullptr) return kResultOk;
    parameter->setNormalized(value);
    if (instance != nullptr) instance->setProgram(static_cast<int>(parameter->toPlain(value)));
    restartComponent(kParamValuesChanged);
    return kResultOk;
}

// Returns null for a name other than "editor" and for an instance without an editor. The host
// holds the returned view and may keep it longer than the instance lives; ownerGone covers that
// case.
IPlugView* Arvo_VST3::createView(FIDString name)
{
    ZH_MARK_MAIN_THREAD();
    if (name == nullptr || std::strcmp(name, "editor") != 0) return nullptr;
    if (instance == nullptr || instance->getEditor() == nullptr) return nullptr;
    return new Arvo_VST3_EditorView(this);
}

// Changes need no action here: each ArvoVST3Parameter listens to its own property and keeps the
// shown value current.
void Arvo_VST3::parameterChanged(Arvo::ParameterProperty*) {}

void Arvo_VST3::restartComponent(int32 flags)
{
    if (componentHandler != nullptr) componentHandler->restartComponent(flags);
}
