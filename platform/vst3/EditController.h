// The edit controller, its parameter records and the host's component handler.
#pragma once

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/Stream.h"

#include <cstddef>

namespace Steinberg
{
// Declared only, because createView needs no more than a pointer to it.
class IPlugView;
}

namespace Steinberg::Vst
{
// The id takes 4 bytes and each of the three strings 256, which puts stepCount at 772 and the
// double at 776, already a multiple of 8. The record so needs no padding.
struct ParameterInfo
{
    enum ParameterFlags : int32
    {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // The number of steps, one less than the number of values: 1 is an on/off switch, 4 gives five
    // values, 0 is continuous.
    int32 stepCount;
    // Lies in the range 0 to 1, also for a stepped parameter: with four steps, the third value is
    // 0.5.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

// Bits that can go into one restartComponent call: kParamValuesChanged and kLatencyChanged
// together are 4 + 8 = 12.
enum RestartFlags : int32
{
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
    kParamIDMappingChanged = 1 << 11,
};

// The host implements this and the controller calls it. A user's edit is one beginEdit, then
// performEdit for each new value, then endEdit with the same id, so that the host can treat the
// whole gesture as one change.
class IComponentHandler : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;
};

// An interface of its own, so it has to be asked for with queryInterface, and a host may not offer
// it.
class IComponentHandler2 : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
    virtual tresult setDirty(TBool state) = 0;
    virtual tresult requestOpenEditor(FIDString name) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;
};

class IEditController : public IPluginBase
{
public:
    static constexpr InterfaceId iid = makeIid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    // Receives the state of the processing component, to bring the controller's values in line
    // with it. The controller's own data goes through setState and getState below.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    // Takes a position from 0 to getParameterCount() - 1, while the methods below take a ParamID,
    // which need not equal that position.
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // Values cross this interface normalized; this method and plainParamToNormalized convert to
    // and from the parameter's own units.
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;
};

class IEditController2 : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
    virtual tresult setKnobMode(int32 mode) = 0;
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;
};

// Tells the host which parameter a MIDI controller moves. The answer comes back in id, and the
// result code says whether there is one.
class IMidiMapping : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                CtrlNumber midiControllerNumber, ParamID& id) = 0;
};

constexpr const char* kEditorViewName = "editor";

// Both sides access this record directly, so a change to the string length or field order must
// fail here and not at run time.
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8);
static_assert(offsetof(ParameterInfo, id) == 0 && offsetof(ParameterInfo, title) == 4);
static_assert(offsetof(ParameterInfo, shortTitle) == 260 && offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);
} // namespace Steinberg::Vst
