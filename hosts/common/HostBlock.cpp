/*
 * Cuts a host block into sub-blocks and feeds them to the instance, so parameter changes and host
 * time can move forward between pieces. runBlock takes the piece length from chooseSubBlockLength
 * and the plan's cap, then steps the bus and its time until no frames remain. It does not touch
 * queued MIDI, which an adapter passes on through drainMidi. applyQueuedChangesNow makes the same
 * event-queue calls without processing audio.
 */
#include "hosts/common/HostBlock.h"

namespace Arvo::HostCommon
{
int chooseSubBlockLength(SubBlockRule rule, int frames, int desired)
{
    if (desired <= 0) return frames;
    if (rule == SubBlockRule::SmallerOfBoth) return desired < frames ? desired : frames;
    // With a preferred size of 64, a block of 100 stays whole because 100 < 128, while a block of
    // 128 is cut to 64.
    return frames < 2 * desired ? frames : desired;
}

void drainMidi(ArvoOS& instance, std::vector<ArvoMidiEvent>& queue)
{
    if (queue.empty()) return;
    instance.processMidiEventList(queue);
    queue.clear();
}

void runBlock(ArvoOS& instance, AudioBusInformation& bus, const BlockPlan& plan)
{
    const int total = bus.frames;
    if (plan.prepareQueue) instance.prepareSyncParameterSet(bus.time, total);
    int chunk = chooseSubBlockLength(plan.rule, total, instance.getDesiredProcessBlockSize());
    if (plan.maxSubBlock > 0 && chunk > plan.maxSubBlock) chunk = plan.maxSubBlock;
    const bool sync = plan.sync == ParameterSync::Always || (plan.sync == ParameterSync::WhenBeatSyncIsOn &&
                                                             instance.getAutomationSyncResoltution() != -1);
    int left = total;
    // For 300 frames and a chunk of 128 the pieces are 128, 128 and 44.
    while (left > 0)
    {
        int sub = chunk < left ? chunk : left;
        if (sub < 1) sub = 1;
        if (sync) instance.syncSetParameters(sub);
        bus.frames = sub;
        instance.processAudio(bus);
        bus.advanceInput(sub);
        bus.advanceOutput(sub);
        bus.time.advanceSteps(sub, plan.musicalStepPerSample);
        left -= sub;
    }
    // The loop left the last piece's length here; the caller gets its own frame count back.
    bus.frames = total;
    if (plan.clearQueueAfter) instance.clearSyncSetEvents();
}

void applyQueuedChangesNow(ArvoOS& instance, CHostTimeInfo& time)
{
    // A one-frame block moves every offset to 0, so all changes fall due in the first sub-block.
    instance.prepareSyncParameterSet(time, 1);
    int one = 1;
    instance.syncSetParameters(one);
    instance.clearSyncSetEvents();
}
} // namespace Arvo::HostCommon
