#pragma once
// Host parameter changes queued at sample offsets inside a block, and the beat arithmetic of
// beat-synced automation.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Arvo
{

class ParameterProperty;

// -1 off; 0..3 the beat resolutions 1/32, 1/16, 1/8 and a whole note.
enum AutomationSyncResolution
{
    kAutomationSyncOff = -1,
    kAutomationSync32th = 0,
    kAutomationSync16th = 1,
    kAutomationSync8th = 2,
    kAutomationSyncWhole = 3
};

struct ParameterSetEvent
{
    int64_t sampleOffset = 0; // relative to the start of the current sub-block
    float plainValue = 0.0f;
    float normalizedValue = 0.0f;
    ParameterProperty* property = nullptr; // null once applied
};

// At most one event per property, in order of first arrival. No lock: queued and drained by the
// adapter inside its process call.
class ParameterEventList
{
public:
    int getNumEvents() const { return static_cast<int>(events_.size()); }
    ParameterSetEvent* getEvent(int i) { return &events_[static_cast<size_t>(i)]; }
    // Replaces a queued event of the same property in place, else appends.
    void addEvent(const ParameterSetEvent& event);
    // true: empty the list; false: drop only the applied events.
    void clear(bool all);
    // Set-up only: room for n events, so queueing never allocates on the audio thread.
    void reserve(int n) { events_.reserve(static_cast<size_t>(n > 0 ? n : 0)); }

private:
    std::vector<ParameterSetEvent> events_;
};

namespace Helpers
{

enum eBeatResolution
{
    kBeatWhole = 0,
    kBeatHalf = 1,
    kBeatQuarter = 2,
    kBeatEighth = 3,
    kBeatSixteenth = 4,
    kBeat32th = 5
};

// Samples to the next quarter-note beat; tempos below 10 count as 10.
int64_t getSamplesToNextBeat(double tempo, double musicalPosition, double sampleRate);
// Samples from a sample position to the next boundary of the chosen note value.
int64_t getSamplesToNexBeat(double samplePosition, double tempo, double sampleRate,
                            eBeatResolution resolution);
// The beat resolution of a sync resolution (whole note for an unknown one).
eBeatResolution beatResolutionOf(int syncResolution);

} // namespace Helpers

} // namespace Arvo
