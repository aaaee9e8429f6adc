// The block path every host adapter shares: sub-block lengths, parameter events, host time.
#pragma once

#include "core/plugin/ArvoOS.h"

#include <vector>

namespace Arvo::HostCommon
{
// How a format cuts a host block of n frames given the instance's preferred size d (-1: whole block).
enum class SubBlockRule
{
    SmallerOfBoth,   // VST 2.4, AAX: the smaller of d and n
    SplitAtTwiceSize // Audio Unit, VST 3: n while n < 2d, else d
};

// When a format lets the event queue apply due parameter changes before each sub-block.
enum class ParameterSync
{
    Always,           // VST 3: every change takes effect at its sample offset
    WhenBeatSyncIsOn, // VST 2.4, Audio Unit
    Never             // AAX
};

// What a format does with a host block longer than the block size the instance was given.
enum class OversizeBlock
{
    Refuse,         // VST 3: the declared maximum is a promise of the host; Audio Unit: a slice beyond the
                    // announced maximum frames is refused with the format's too-many-frames code
    CutToBlockSize, // VST 2.4, AAX: processed in pieces of the set size, nothing reallocated while audio runs
    RaiseBlockSize  // suspend, set the larger size, resume: reallocates on the audio thread, used by none
};

struct BlockPlan
{
    SubBlockRule rule = SubBlockRule::SplitAtTwiceSize;
    ParameterSync sync = ParameterSync::Always;
    bool prepareQueue = true;        // prepareSyncParameterSet before the block
    bool clearQueueAfter = true;     // clearSyncSetEvents after the block
    double musicalStepPerSample = 0; // CHostTimeInfo::musicalStepPerSample of the block's tempo and rate
    int maxSubBlock = 0;             // > 0: no sub-block longer (CutToBlockSize in the block path)
};

// Any thread; pure.
int chooseSubBlockLength(SubBlockRule rule, int frames, int desired);

// Audio thread: hands queued MIDI to the instance and empties the queue (keeps its capacity).
void drainMidi(ArvoOS& instance, std::vector<ArvoMidiEvent>& queue);

// Audio thread: runs one host block of bus.frames frames through the instance in sub-blocks. The bus
// record is built over the host's channels and its time filled by the adapter. Never allocates.
void runBlock(ArvoOS& instance, AudioBusInformation& bus, const BlockPlan& plan);

// Audio thread: applies every queued change at once, for calls that carry no audio (a parameter flush).
void applyQueuedChangesNow(ArvoOS& instance, CHostTimeInfo& time);
} // namespace Arvo::HostCommon
