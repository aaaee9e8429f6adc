/*
 * Supplies default behaviour for a component, processor and controller that share one
 * reference-counted object; a derived class adds buses and parameters and overrides what it needs.
 * Bus lookups by type and direction go through getBusList, parameter calls go through the shared
 * container, and edits are forwarded to the host's handler. initialize takes a reference to the
 * host context, and terminate drops it with the handler, buses and parameters, after which
 * initialize can succeed again. The default process does no audio work.
 */
#include "platform/vst3/SingleComponentEffect.h"

#include "dsp/SampleRates.h"

#include <cstring>

namespace Steinberg::Vst
{
// Gives processSetup usable values for code that reads it before the host calls setupProcessing.
SingleComponentEffect::SingleComponentEffect()
{
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = DSP::kDefaultSampleRateD;
}

// Releases whatever is still held when terminate was not called; terminate nulls both pointers, so
// nothing is released twice.
SingleComponentEffect::~SingleComponentEffect()
{
    if (componentHandler != nullptr) componentHandler->release();
    if (hostContext != nullptr) hostContext->release();
}

tresult SingleComponentEffect::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr) return kInvalidArgument;
    // Each interface is a separate base with its own address, so the cast to that base must come
    // before the conversion to void*. FUnknown is answered through IComponent, which gives the
    // object one stable identity.
    void* found = nullptr;
    if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, IPluginBase::iid) || iidEqual(iid, IComponent::iid))
        found = static_cast<IComponent*>(this);
    else if (iidEqual(iid, IAudioProcessor::iid))
        found = static_cast<IAudioProcessor*>(this);
    else if (iidEqual(iid, IEditController::iid))
        found = static_cast<IEditController*>(this);
    *obj = found;
    if (found == nullptr) return kNoInterface;
    // The reference belongs to the caller, who must release it.
    addRef();
    return kResultOk;
}

uint32 SingleComponentEffect::addRef()
{
    return ++refCount;
}

uint32 SingleComponentEffect::release()
{
    // The count is copied first, because after delete this no member may be read.
    const uint32 left = --refCount;
    if (left == 0) delete this;
    return left;
}

tresult SingleComponentEffect::initialize(FUnknown* context)
{
    if (initialized) return kResultFalse;
    initialized = true;
    hostContext = context;
    // Balanced by the release in terminate or, failing that, in the destructor.
    if (hostContext != nullptr) hostContext->addRef();
    return kResultOk;
}

// Undoes initialize and also discards the parameters and buses, so pointers to them dangle
// afterwards. A later initialize starts with empty lists, which a derived class must fill again.
tresult SingleComponentEffect::terminate()
{
    if (!initialized) return kResultFalse;
    initialized = false;
    parameters.removeAll();
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
    if (componentHandler != nullptr) componentHandler->release();
    componentHandler = nullptr;
    if (hostContext != nullptr) hostContext->release();
    hostContext = nullptr;
    return kResultOk;
}

tresult SingleComponentEffect::getControllerClassId(TUID)
{
    // The controller is this object: there is no separate class.
    return kResultFalse;
}

tresult SingleComponentEffect::setIoMode(IoMode mode)
{
    ioMode = mode;
    return kResultOk;
}

// Answers null for an unknown media type or direction; callers turn that into a count of 0 or
// kInvalidArgument.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    if (type == kAudio) return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent) return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

int32 SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    const BusList* list = getBusList(type, dir);
    return list == nullptr ? 0 : static_cast<int32>(list->size());
}

tresult SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    BusList* list = getBusList(type, dir);
    // The null test must come first, since the size is read through list. With two buses, indices
    // 0 and 1 pass and 2 is refused.
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
    (*list)[index]->getInfo(bus, type, dir);
    return kResultOk;
}

tresult SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = getBusList(type, dir);
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
    (*list)[index]->setActive(state != 0);
    return kResultOk;
}

tresult SingleComponentEffect::setActive(TBool)
{
    return kResultOk;
}

// State is left to derived classes: without an override, saving and loading both answer
// kNotImplemented.
tresult SingleComponentEffect::setState(IBStream*)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::getState(IBStream*)
{
    return kNotImplemented;
}

// Works in two passes, checking every arrangement before changing one, so a refusal never leaves
// the buses half changed.
tresult SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kInvalidArgument;
    // The counts must match the existing buses exactly; a host cannot add or drop buses here.
    if (numIns != static_cast<int32>(audioInputs.size()) ||
        numOuts != static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    // Only mono and stereo buses: a request for more leaves every bus as it was.
    for (int32 i = 0; i < numIns; ++i)
        if (const int32 n = SpeakerArr::getChannelCount(inputs[i]); n < 1 || n > 2) return kResultFalse;
    for (int32 i = 0; i < numOuts; ++i)
        if (const int32 n = SpeakerArr::getChannelCount(outputs[i]); n < 1 || n > 2) return kResultFalse;
    // Reached only when all requests passed. For example, a mono input with a six-channel output
    // fails in the output check, and the input keeps its old arrangement.
    for (int32 i = 0; i < numIns; ++i)
        static_cast<AudioBus*>(audioInputs[i].get())->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        static_cast<AudioBus*>(audioOutputs[i].get())->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    BusList* list = getBusList(kAudio, dir);
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
    // The cast relies on the audio lists holding only AudioBus objects, as addAudioInput and
    // addAudioOutput ensure; a derived class that fills them itself must keep to this.
    arr = static_cast<AudioBus*>((*list)[index].get())->getArrangement();
    return kResultOk;
}

// Accepts 32-bit samples only. setupProcessing asks this virtual method too, so an override widens
// both answers together.
tresult SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 SingleComponentEffect::getLatencySamples()
{
    return 0;
}

tresult SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    // A refused setup returns before the copy, so the previous processSetup stays in force.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult SingleComponentEffect::setProcessing(TBool)
{
    return kResultOk;
}

tresult SingleComponentEffect::process(ProcessData&)
{
    return kResultOk;
}

uint32 SingleComponentEffect::getTailSamples()
{
    return kNoTail;
}

// Accepts the state without reading it, since the controller already shares this object's
// parameters.
tresult SingleComponentEffect::setComponentState(IBStream*)
{
    return kResultOk;
}

int32 SingleComponentEffect::getParameterCount()
{
    return parameters.getParameterCount();
}

tresult SingleComponentEffect::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    Parameter* p = parameters.getParameterByIndex(paramIndex);
    if (p == nullptr) return kResultFalse;
    // Copies the record, so the host's later changes to it do not reach the parameter.
    info = p->getInfo();
    return kResultOk;
}

tresult SingleComponentEffect::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    Parameter* p = parameters.getParameter(id);
    if (p == nullptr || string == nullptr) return kResultFalse;
    p->toString(valueNormalized, string);
    return kResultOk;
}

tresult SingleComponentEffect::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    Parameter* p = parameters.getParameter(id);
    if (p == nullptr || string == nullptr) return kResultFalse;
    return p->fromString(string, valueNormalized) ? kResultOk : kResultFalse;
}

// An unknown id gives the value back unconverted, as it does in plainParamToNormalized.
ParamValue SingleComponentEffect::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    Parameter* p = parameters.getParameter(id);
    return p == nullptr ? valueNormalized : p->toPlain(valueNormalized);
}

ParamValue SingleComponentEffect::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    Parameter* p = parameters.getParameter(id);
    return p == nullptr ? plainValue : p->toNormalized(plainValue);
}

ParamValue SingleComponentEffect::getParamNormalized(ParamID id)
{
    Parameter* p = parameters.getParameter(id);
    return p == nullptr ? 0.0 : p->getNormalized();
}

// Sets the parameter without calling the handler; performEdit is the path that reports an edit to
// the host. The answer tells only whether the id exists, as the result of setNormalized is
// dropped.
tresult SingleComponentEffect::setParamNormalized(ParamID id, ParamValue value)
{
    Parameter* p = parameters.getParameter(id);
    if (p == nullptr) return kResultFalse;
    p->setNormalized(value);
    return kResultOk;
}

tresult SingleComponentEffect::setComponentHandler(IComponentHandler* handler)
{
    // Setting the same handler again leaves its count alone; releasing it first could destroy it
    // before the new reference is taken.
    if (handler == componentHandler) return kResultTrue;
    if (componentHandler != nullptr) componentHandler->release();
    componentHandler = handler;
    if (componentHandler != nullptr) componentHandler->addRef();
    return kResultTrue;
}

// Null means there is no editor view unless a derived class overrides this.
IPlugView* SingleComponentEffect::createView(FIDString)
{
    return nullptr;
}

tresult SingleComponentEffect::beginEdit(ParamID id)
{
    return componentHandler != nullptr ? componentHandler->beginEdit(id) : kResultFalse;
}

tresult SingleComponentEffect::performEdit(ParamID id, ParamValue valueNormalized)
{
    return componentHandler != nullptr ? componentHandler->performEdit(id, valueNormalized) : kResultFalse;
}

tresult SingleComponentEffect::endEdit(ParamID id)
{
    return componentHandler != nullptr ? componentHandler->endEdit(id) : kResultFalse;
}

AudioBus* SingleComponentEffect::addAudioInput(const char* name, SpeakerArrangement arr, BusType type,
                                               uint32 flags)
{
    // The list owns the bus through a unique_ptr, so the returned pointer survives growth of the
    // vector but not terminate.
    audioInputs.push_back(std::make_unique<AudioBus>(name, type, flags, arr));
    return static_cast<AudioBus*>(audioInputs.back().get());
}

AudioBus* SingleComponentEffect::addAudioOutput(const char* name, SpeakerArrangement arr, BusType type,
                                                uint32 flags)
{
    audioOutputs.push_back(std::make_unique<AudioBus>(name, type, flags, arr));
    return static_cast<AudioBus*>(audioOutputs.back().get());
}

EventBus* SingleComponentEffect::addEventInput(const char* name, int32 channels, BusType type, uint32 flags)
{
    eventInputs.push_back(std::make_unique<EventBus>(name, type, flags, channels));
    return static_cast<EventBus*>(eventInputs.back().get());
}
} // namespace Steinberg::Vst
