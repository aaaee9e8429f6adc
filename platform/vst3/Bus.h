// Buses of a component, in place of the SDK's bus lists.
#pragma once

#include "platform/vst3/AudioProcessor.h"
#include "platform/vst3/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace Steinberg::Vst
{
// The flags stay as constructed, while active only starts from kDefaultActive and then follows
// setActive. getInfo therefore goes on reporting the default and not the current state.
class Bus
{
public:
    Bus(const char* name, BusType type, uint32 flags);
    // BusList deletes its buses through Bus pointers, which needs a virtual destructor.
    virtual ~Bus() = default;
    virtual int32 getChannelCount() const = 0;
    void getInfo(BusInfo& info, MediaType mediaType, BusDirection direction) const;
    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }
    BusType getBusType() const { return busType; }

private:
    char16 name[128];
    BusType busType;
    uint32 flags;
    bool active;
};

class AudioBus : public Bus
{
public:
    AudioBus(const char* name, BusType type, uint32 flags, SpeakerArrangement arrangement)
        : Bus(name, type, flags), arrangement(arrangement)
    {
    }
    // Derived at each call, so setArrangement changes the count at once: from kStereo to kMono it
    // drops from 2 to 1.
    int32 getChannelCount() const override { return SpeakerArr::getChannelCount(arrangement); }
    SpeakerArrangement getArrangement() const { return arrangement; }
    void setArrangement(SpeakerArrangement arr) { arrangement = arr; }

private:
    SpeakerArrangement arrangement;
};

// Has no speakers to count, so its channel count is given once and stays fixed.
class EventBus : public Bus
{
public:
    EventBus(const char* name, BusType type, uint32 flags, int32 channels)
        : Bus(name, type, flags), channels(channels)
    {
    }
    int32 getChannelCount() const override { return channels; }

private:
    int32 channels;
};

using BusList = std::vector<std::unique_ptr<Bus>>;
} // namespace Steinberg::Vst
