// Units, program lists and program data.
#pragma once

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/Stream.h"

#include <cstddef>

namespace Steinberg::Vst
{
// Declares the records and abstract interfaces through which units, program lists and program data
// cross the plug-in boundary. Lists are read by count and then by index, while the records carry
// ids that tie a unit to its parent and to its program list. Results come back as tresult codes,
// with the data in records, arrays or streams the caller supplies.
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

struct UnitInfo
{
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    int32 programCount;
};

// The order of the virtual methods is the order of the table used across the binary boundary:
// moving, inserting or removing one shifts the calls after it.
class IUnitInfo : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
    virtual int32 getUnitCount() = 0;
    virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    // As a parameter String128 decays to a plain pointer, so the compiler does not check its
    // length; the caller must provide room for 128 units.
    virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                   String128 attributeValue) = 0;
    // The answer is a tresult, where kResultTrue is 0 and kResultFalse is 1: compare it with
    // kResultTrue, as a plain truth test would read it backwards.
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                 UnitID& unitId) = 0;
    virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

class IUnitHandler : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
    virtual tresult notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;
};

class IProgramListData : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x8683B01F, 0x7B354F70, 0xA2651DEC, 0x353AF4FF);
    virtual tresult programDataSupported(ProgramListID listId) = 0;
    virtual tresult getProgramData(ProgramListID listId, int32 programIndex, IBStream* data) = 0;
    virtual tresult setProgramData(ProgramListID listId, int32 programIndex, IBStream* data) = 0;
};

// These checks stop the build if a change moves a field. UnitInfo: two ids take 8 bytes, the name
// 256, so programListId starts at 264 and the size is 268.
static_assert(sizeof(UnitInfo) == 268 && alignof(UnitInfo) == 4);
static_assert(offsetof(UnitInfo, parentUnitId) == 4 && offsetof(UnitInfo, name) == 8);
static_assert(offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && alignof(ProgramListInfo) == 4);
static_assert(offsetof(ProgramListInfo, name) == 4 && offsetof(ProgramListInfo, programCount) == 260);
} // namespace Steinberg::Vst
