/*
 * Stores a bus's name, type and flags and copies them into the host's BusInfo, asking the derived
 * class for the channel count.
 */
#include "platform/vst3/Bus.h"

#include "platform/vst3/UString.h"

#include <cstring>

namespace Steinberg::Vst
{
Bus::Bus(const char* busName, BusType type, uint32 busFlags)
    : busType(type), flags(busFlags), active((busFlags & BusInfo::kDefaultActive) != 0)
{
    copyToString16(busName, name, 128);
}

void Bus::getInfo(BusInfo& info, MediaType mediaType, BusDirection direction) const
{
    std::memset(&info, 0, sizeof(info));
    info.mediaType = mediaType;
    info.direction = direction;
    info.channelCount = getChannelCount();
    // Both arrays hold 128 char16, so the whole 256 bytes go over, terminator included.
    std::memcpy(info.name, name, sizeof(name));
    info.busType = busType;
    info.flags = flags;
}
} // namespace Steinberg::Vst
