// The processing component: buses, activation and state.
#pragma once

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/Stream.h"

#include <cstddef>

namespace Steinberg::Vst
{
// Together with a direction and an index this picks a bus: audio inputs, audio outputs, event
// inputs and event outputs are four separate lists, each with indexes from 0.
enum MediaTypes : int32
{
    kAudio = 0,
    kEvent = 1,
};

enum BusDirections : int32
{
    kInput = 0,
    kOutput = 1,
};

enum BusTypes : int32
{
    kMain = 0,
    kAux = 1,
};

enum IoModes : int32
{
    kSimple = 0,
    kAdvanced = 1,
    kOfflineProcessing = 2,
};

// The name takes 256 bytes, from 12 to 268, and the other fields are 4-byte values, so the 276
// bytes have no padding.
struct BusInfo
{
    enum BusFlags : uint32
    {
        kDefaultActive = 1,
        kIsControlVoltage = 2,
    };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};

struct RoutingInfo
{
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// The methods must keep this order, since the host finds them by vtable slot after those inherited
// from IPluginBase.
class IComponent : public IPluginBase
{
public:
    static constexpr InterfaceId iid = makeIid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    // Switches a single bus, whereas setActive switches the component as a whole.
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    // Writes what setState must be able to read back, so the two have to agree on the format.
    virtual tresult getState(IBStream* state) = 0;
};

static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, mediaType) == 0 && offsetof(BusInfo, direction) == 4);
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12);
static_assert(offsetof(RoutingInfo, busIndex) == 4 && offsetof(RoutingInfo, channel) == 8);
} // namespace Steinberg::Vst
