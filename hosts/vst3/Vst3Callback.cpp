// How the VST 3 adapter answers the instance's callback operations.
#include "hosts/vst3/Arvo_VST3.h"

#include "hosts/vst3/ArvoVST3Parameter.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

// Reports the root unit as selected and the whole program list as changed, index -1 standing for
// all programs. Without a component handler there is nobody to tell, and the answer is still 1.
int Arvo_VST3::CB_updateHostDisplay()
{
    if (componentHandler == nullptr) return 1;
    if (unitHandler == nullptr)
    {
        void* found = nullptr;
        if (componentHandler->queryInterface(IUnitHandler::iid.bytes, &found) == kResultOk)
            unitHandler = static_cast<IUnitHandler*>(found);
    }
    if (unitHandler != nullptr)
    {
        unitHandler->notifyUnitSelection(kRootUnitId);
        unitHandler->notifyProgramListChange(static_cast<ProgramListID>(kProgramParamId), -1);
        // The pointer is cleared along with the reference, because the next call queries again
        // only when it finds null.
        unitHandler->release();
        unitHandler = nullptr;
    }
    return 1;
}

int Arvo_VST3::CB_ioChanged()
{
    restartComponent(kIoChanged | kLatencyChanged | kParamTitlesChanged);
    return 1;
}

void Arvo_VST3::CB_parameterInfoChanged(const char*)
{
    restartComponent(kParamValuesChanged | kParamTitlesChanged);
}

// The index doubles as the VST 3 parameter id. A negative or unpublished index returns 0 before
// the host hears of a gesture.
int Arvo_VST3::CB_beginEdit(int index)
{
    auto* parameter = index >= 0 ? publishedById(static_cast<ParamID>(index)) : nullptr;
    if (parameter == nullptr) return 0;
    parameter->setEditing(true);
    return beginEdit(static_cast<ParamID>(index)) == kResultOk ? 1 : 0;
}

int Arvo_VST3::CB_endEdit(int index)
{
    auto* parameter = index >= 0 ? publishedById(static_cast<ParamID>(index)) : nullptr;
    if (parameter == nullptr) return 0;
    parameter->setEditing(false);
    return endEdit(static_cast<ParamID>(index)) == kResultOk ? 1 : 0;
}

void Arvo_VST3::CB_performEdit(int index, float value)
{
    // The sign is tested before the cast: ParamID is unsigned, so -1 would reach the host as id
    // 4294967295.
    if (index >= 0) performEdit(static_cast<ParamID>(index), static_cast<ParamValue>(value));
}

int Arvo_VST3::CB_setOutputLatency(int samples)
{
    // Only stores the number; the flag that makes a host ask for the latency again goes out with
    // CB_ioChanged.
    outputLatency.store(samples, std::memory_order_relaxed);
    return 1;
}

int Arvo_VST3::CB_setNumStereoInputs(int)
{
    return 0;
}

int Arvo_VST3::CB_setNumStereoOutputs(int)
{
    return 0;
}

int Arvo_VST3::CB_getHostedPluginType() const
{
    return Arvo::kHostedVST3;
}

float Arvo_VST3::CB_getHostTempo()
{
    // Relaxed order is enough for a single value that guards no other data; it reads 10 until
    // another tempo is stored.
    return hostTempo.load(std::memory_order_relaxed);
}
