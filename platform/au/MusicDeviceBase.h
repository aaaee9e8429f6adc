// The base of a unit that also takes MIDI: the music-device selectors over AUBase, with MIDI channel
// messages delivered through one operation, status and channel apart.
#pragma once

#include "platform/au/AUBase.h"

namespace AUPlatform
{
class MusicDeviceBase : public AUBase
{
public:
    MusicDeviceBase(AudioUnit instance, std::uint32_t numInputs, std::uint32_t numOutputs, std::uint32_t numGroups,
                    std::uint32_t numParts);

    // Render thread (the host schedules MIDI for the next render there).
    virtual OSStatus HandleMidiEvent(std::uint8_t status, std::uint8_t channel, std::uint8_t data1,
                                     std::uint8_t data2, std::uint32_t startFrame);
    virtual OSStatus StartNote() { return kAudioUnitErr_InvalidProperty; }
    virtual OSStatus StopNote() { return kAudioUnitErr_InvalidProperty; }
    virtual bool SupportsRampAndTail() { return false; }

    std::uint32_t numParts() const { return parts; }

private:
    std::uint32_t parts;
};

// The unit's own selectors first, then AUBase's.
OSStatus MusicDeviceEntryDispatch(const ComponentParameters* params, MusicDeviceBase* unit);
} // namespace AUPlatform
