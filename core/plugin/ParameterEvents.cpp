/*
 * Keeps at most one pending change per parameter, overwriting a queued one in its slot, and works
 * out how many samples remain until a beat boundary. An applied event has a null property, which
 * keeps addEvent from merging into it and lets clear(false) drop it while the rest stay in order.
 * The beat helpers hold no state and answer 0 for input they can't use.
 */
#include "core/plugin/ParameterEvents.h"

#include <algorithm>
#include <cmath>

namespace Arvo
{

void ParameterEventList::addEvent(const ParameterSetEvent& event)
{
    for (size_t i = events_.size(); i-- > 0;)
    {
        if (events_[i].property == event.property)
        {
            events_[i].sampleOffset = event.sampleOffset;
            events_[i].plainValue = event.plainValue;
            events_[i].normalizedValue = event.normalizedValue;
            return;
        }
    }
    events_.push_back(event);
}

void ParameterEventList::clear(bool all)
{
    if (all)
    {
        events_.clear();
        return;
    }
    events_.erase(std::remove_if(events_.begin(), events_.end(),
                                 [](const ParameterSetEvent& e) { return e.property == nullptr; }),
                  events_.end());
}

namespace Helpers
{

int64_t getSamplesToNextBeat(double tempo, double musicalPosition, double sampleRate)
{
    const double beatLength = 60.0 / std::max(tempo, 10.0) * sampleRate;
    // The negated test also catches NaN, and a beat shorter than one sample would make the modulo
    // below divide by zero.
    if (!(beatLength >= 1.0) || beatLength > 9.0e15) return 0;
    const int64_t beat = static_cast<int64_t>(beatLength);
    const double scaled = musicalPosition * static_cast<double>(beat);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18) return 0;
    // At tempo 120 and 48000 Hz a beat is 24000 samples, so position 1.25 scales to 30000, leaves
    // 6000 and returns 18000. Exactly on a beat the answer is a full 24000.
    const int64_t e = static_cast<int64_t>(scaled) % beat;
    const int64_t result = beat - e;
    return result > 0 ? result : 0;
}

int64_t getSamplesToNexBeat(double samplePosition, double tempo, double sampleRate,
                            eBeatResolution resolution)
{
    static const double factors[] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.125};
    const double factor = (resolution >= 0 && resolution <= 5) ? factors[resolution] : 1.0;
    if (!(tempo > 0.0) || !(sampleRate > 0.0)) return 0;
    const double unit = 60.0 / tempo * sampleRate * factor;
    if (!std::isfinite(unit) || unit <= 0.0 || !std::isfinite(samplePosition)) return 0;
    const double e = samplePosition / unit;
    // Positions before the time line's start take the same fraction rule as positive ones.
    const double fraction = e - std::floor(e);
    const double f = (1.0 - fraction) * unit;
    if (f > 9.0e18) return 0;
    const int64_t samples = static_cast<int64_t>(f);
    // On a boundary the fraction is 0 and a whole-numbered unit comes back in full, which counts
    // as 0 here, unlike in getSamplesToNextBeat.
    return static_cast<double>(samples) == unit ? 0 : samples;
}

eBeatResolution beatResolutionOf(int syncResolution)
{
    switch (syncResolution)
    {
    case kAutomationSync32th:
        return kBeat32th;
    case kAutomationSync16th:
        return kBeatSixteenth;
    case kAutomationSync8th:
        return kBeatEighth;
    default:
        return kBeatWhole;
    }
}

} // namespace Helpers

} // namespace Arvo
