// The root unit, its program list and the MIDI controller mapping.
#include "hosts/vst3/Arvo_VST3.h"

#include "platform/vst3/UString.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

int32 Arvo_VST3::getUnitCount()
{
    return static_cast<int32>(units.size());
}

tresult Arvo_VST3::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex < 0 || unitIndex >= getUnitCount()) return kResultFalse;
    info = units[unitIndex]->getInfo();
    return kResultOk;
}

int32 Arvo_VST3::getProgramListCount()
{
    // With a single program there is nothing to choose, so no list is offered;
    // getProgramListInfo() applies the same limit.
    return description.numPrograms > 1 ? 1 : 0;
}

tresult Arvo_VST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0 || description.numPrograms <= 1) return kResultFalse;
    std::memset(&info, 0, sizeof(info));
    // The list takes the id of the program parameter, and getProgramName() accepts only that id.
    info.id = kProgramParamId;
    copyToString16("Presets", info.name, 128);
    info.programCount = description.numPrograms;
    return kResultOk;
}

tresult Arvo_VST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    if (listId != static_cast<ProgramListID>(kProgramParamId) || instance == nullptr || name == nullptr)
        return kResultFalse;
    char text[256];
    // Zeroed so that a name the instance does not write reads as empty, and the last byte is set
    // again afterwards so that the text always ends within the buffer.
    std::memset(text, 0, sizeof(text));
    instance->getProgramNameIndexed(programIndex, text);
    text[sizeof(text) - 1] = 0;
    copyToString16(text, name, 128);
    return kResultOk;
}

tresult Arvo_VST3::getProgramInfo(ProgramListID, int32, CString attributeId, String128 attributeValue)
{
    // One attribute is known, and its answer is the same for each program and list.
    if (attributeId == nullptr || attributeValue == nullptr ||
        std::strcmp(attributeId, "MusicalInstrument") != 0)
        return kResultFalse;
    copyToString16("Musical FX|Other", attributeValue, 128);
    return kResultOk;
}

tresult Arvo_VST3::hasProgramPitchNames(ProgramListID, int32)
{
    return kResultFalse;
}

tresult Arvo_VST3::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kResultFalse;
}

UnitID Arvo_VST3::getSelectedUnit()
{
    return selectedUnit;
}

tresult Arvo_VST3::selectUnit(UnitID unitId)
{
    selectedUnit = unitId;
    return unitId;
}

tresult Arvo_VST3::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
    return kResultFalse;
}

tresult Arvo_VST3::setUnitProgramData(int32, int32, IBStream*)
{
    return kResultFalse;
}

tresult Arvo_VST3::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber controller,
                                               ParamID& id)
{
    // Only bus 0 of a plug-in that is not an effect maps controllers; a refusal leaves id
    // untouched.
    if (busIndex != 0 || controller < 0 || controller >= kControllersPerChannel ||
        description.kind == Arvo::kKindEffect)
        return kResultFalse;
    if (channel < 0 || channel >= 16) return kResultFalse;
    // One flat table, channel after channel: controller 7 on channel 2 is entry 2 *
    // kControllersPerChannel + 7. gatherParameterChanges() divides the id back into these two
    // numbers, so both must change together.
    id = controllerIds[kControllersPerChannel * channel + controller];
    return kResultOk;
}

tresult Arvo_VST3::programDataSupported(ProgramListID)
{
    return kResultOk;
}

tresult Arvo_VST3::getProgramData(ProgramListID, int32, IBStream*)
{
    return kResultFalse;
}

tresult Arvo_VST3::setProgramData(ProgramListID, int32, IBStream*)
{
    return kResultFalse;
}
