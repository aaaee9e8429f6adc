// One host render call into the instance: input pulls, output buffers, host time, MIDI.
#include "hosts/au/ArvoAU.h"

#include "core/plugin/ParameterEvents.h"
#include "core/threads/ThreadRole.h"
#include "hosts/common/HostBlock.h"

#include <cmath>
#include <cstring>

namespace
{
// A slice longer than the announced maximum frames never reaches Render: the base refuses it, so the
// render thread never resizes the instance.
constexpr Arvo::HostCommon::OversizeBlock kOversizeRule = Arvo::HostCommon::OversizeBlock::Refuse;

// Rejects NaN, infinities, zero and negative values, because readHostTime divides by the tempo to
// work out a sample position.
bool usableTempo(double tempo)
{
    return std::isfinite(tempo) && tempo > 0.0;
}

// The list must hold at least one buffer. A one-buffer list gives the same pointer for both sides,
// so a mono bus looks like a stereo pair whose channels share memory.
void takeBuffers(AudioBufferList& list, float*& left, float*& right)
{
    left = static_cast<float*>(list.mBuffers[0].mData);
    right = list.mNumberBuffers > 1 ? static_cast<float*>(list.mBuffers[1].mData) : left;
}
} // namespace

// Two marks answer here: rendering holds only for the length of a Render call, while Render leaves
// renderThread set on return, so the same thread is still recognised between blocks.
bool ArvoAU::onRenderThread() const
{
    return rendering.heldHere() || renderThread.heldHere();
}

// Overwrites only the fields whose host callback succeeds. Callers must therefore fill t with
// sensible fallbacks first, as Render and CB_getHostTempo both do.
void ArvoAU::readHostTime(Arvo::CHostTimeInfo& t)
{
    Float64 beat = 0, tempo = 0;
    if (CallHostBeatAndTempo(&beat, &tempo) == noErr)
    {
        hostTempo = tempo;
        t.tempo = static_cast<float>(tempo);
        // The position is in beats. At 120 BPM, beat 4 and 44100 Hz, the sample position below
        // becomes 60 / 120 * 4 * 44100 = 88200.
        t.musicalPosition = beat;
        // Without a usable tempo the time stamp's position stands.
        if (usableTempo(tempo)) t.samplePosition = 60.0 / tempo * beat * sampleRate;
    }
    std::uint32_t delta = 0, denominator = 0;
    Float32 numerator = 0;
    Float64 downBeat = 0;
    if (CallHostMusicalTimeLocation(&delta, &numerator, &denominator, &downBeat) == noErr)
    {
        // Worked out from the tempo and beat in t rather than from the host's delta, so it has to
        // follow the beat query above.
        t.samplesToNextBeat = Arvo::Helpers::getSamplesToNextBeat(t.tempo, t.musicalPosition, sampleRate);
        // Converting a non-finite float to an integer is undefined, hence the check; a fractional
        // numerator such as 3.5 is cut to 3.
        t.timeSigNumerator = std::isfinite(numerator) ? static_cast<std::int64_t>(numerator) : 0;
        t.timeSigDenominator = denominator;
    }
    // A host without a transport callback is treated as running, with a change flagged on every
    // call. The early return keeps the sample position set so far.
    if (GetHostCallbacks().transportStateProc == nullptr)
    {
        t.playing = true;
        t.transportChanged = true;
        t.cycleActive = false;
        return;
    }
    Boolean playing = 0, changed = 0, cycling = 0;
    Float64 sample = 0, cycleStart = 0, cycleEnd = 0;
    if (CallHostTransportState(&playing, &changed, &sample, &cycling, &cycleStart, &cycleEnd) == noErr)
    {
        t.playing = playing != 0;
        t.transportChanged = changed != 0;
        t.cycleActive = cycling != 0;
        // The transport's own position is written last, so it wins over both the beat-derived
        // value and the time stamp.
        t.samplePosition = sample;
    }
}

OSStatus ArvoAU::Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time, std::uint32_t frames)
{
    ZH_MARK_AUDIO_THREAD();
    static_assert(kOversizeRule == Arvo::HostCommon::OversizeBlock::Refuse);
    if (instance == nullptr) return kAudioUnitErr_Uninitialized;
    // Checked before any state is touched, so a refused slice leaves the queued MIDI and the time
    // records as they were.
    if (frames > largestBlock) return kAudioUnitErr_TooManyFramesToProcess;
    // Cleared on every way out of the function. While it is set, a tempo query from inside the
    // instance may ask the host directly.
    const Arvo::HostCommon::MarkScope marking(rendering);
    renderThread.set();
    previousTime = time;
    Arvo::HostCommon::drainMidi(*instance, midiQueue);

    int inputBuses = description.numStereoInputs;
    if (inputChannels > 0 && numInputs() > 0)
    {
        AUPlatform::AUInputElement* main = Input(0);
        // A failed main pull does not fail the render: the block runs with zero input buses, since
        // slots 0 and 1 were not refreshed.
        if (main->PullInput(flags, time, 0, frames) != noErr)
            inputBuses = 0;
        else
            takeBuffers(main->GetBufferList(), inputPointers[0], inputPointers[1]);
    }
    if (sideChain && numInputs() > 1)
    {
        AUPlatform::AUInputElement* side = Input(1);
        if (side->PullInput(flags, time, 1, frames) != noErr)
        {
            // A failed pull reads silence, never the pointers of an earlier block.
            std::memset(silence.data(), 0, sizeof(float) * frames);
            inputPointers[2] = inputPointers[3] = silence.data();
        }
        else
            takeBuffers(side->GetBufferList(), inputPointers[2], inputPointers[3]);
    }
    for (int i = 0; i < stereoOutputs && i < Arvo::kMaxStereoBuses; ++i)
    {
        // The modulo wraps when there are more stereo outputs than host elements: four outputs
        // over two elements use 0, 1, 0, 1. It needs at least one output element.
        AUPlatform::AUOutputElement* out = Output(static_cast<std::uint32_t>(i) % numOutputs());
        takeBuffers(out->PrepareBuffer(frames), outputPointers[2 * i], outputPointers[2 * i + 1]);
    }

    Arvo::AudioBusInformation bus(inputPointers, inputBuses, outputPointers, stereoOutputs,
                                  static_cast<int>(frames));
    // The last known tempo and the time stamp go in first as fallbacks; readHostTime then replaces
    // what the host can answer.
    blockTime.tempo = static_cast<float>(hostTempo);
    blockTime.samplePosition = time.mSampleTime;
    readHostTime(blockTime);
    bus.time = blockTime;
    // runBlock moves bus.time forward piece by piece, while this copy keeps the time at the start
    // of the block for CB_getHostTempo.
    lastBlockTime = blockTime;
    lastTempo.store(blockTime.tempo, std::memory_order_relaxed);

    Arvo::HostCommon::BlockPlan plan;
    plan.rule = Arvo::HostCommon::SubBlockRule::SplitAtTwiceSize;
    plan.sync = Arvo::HostCommon::ParameterSync::WhenBeatSyncIsOn;
    // Taken after readHostTime so that the step matches this block's tempo; it stays fixed for all
    // sub-blocks.
    plan.musicalStepPerSample = Arvo::CHostTimeInfo::musicalStepPerSample(blockTime.tempo, sampleRate);
    Arvo::HostCommon::runBlock(*instance, bus, plan);

    // The flags were passed through the input pulls and may still say silence, yet the instance
    // can sound without input, for example from a tail or a note.
    flags &= ~kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}

float ArvoAU::CB_getHostTempo()
{
    // Off the render thread the host's time callbacks may not be called and the render's records are
    // not ours to write: the tempo of the last render answers.
    if (!rendering.heldHere()) return lastTempo.load(std::memory_order_relaxed);
    // Starting from a copy of the last block's time keeps its values wherever the host declines to
    // answer.
    Arvo::CHostTimeInfo t = lastBlockTime;
    t.tempo = static_cast<float>(hostTempo);
    readHostTime(t);
    lastBlockTime = t;
    lastTempo.store(t.tempo, std::memory_order_relaxed);
    return t.tempo;
}

// Only queues the event; the next Render that passes its checks hands the queue to the instance
// before processing, with startFrame as the offset in that block.
OSStatus ArvoAU::HandleMidiEvent(std::uint8_t status, std::uint8_t channel, std::uint8_t data1, std::uint8_t data2,
                                 std::uint32_t startFrame)
{
    ZH_ASSERT_AUDIO_THREAD();
    if (instance == nullptr) return kAudioUnitErr_Uninitialized;
    // The queue was sized at construction; beyond it events are dropped rather than allocated for.
    if (midiQueue.size() >= midiQueue.capacity()) return noErr;
    Arvo::ArvoMidiEvent e;
    e.sampleOffset = static_cast<std::int32_t>(startFrame);
    // Joins the message type and the channel into one MIDI status byte: 0x90 on channel 2 becomes
    // 0x92.
    e.status = static_cast<std::uint8_t>(status | (channel & 0x0F));
    e.data1 = data1;
    e.data2 = data2;
    // The mask keeps the result within 0 to 1: 127 gives 1.0 and 64 gives about 0.504.
    e.velocity = (data2 & 0x7F) / 127.0f;
    midiQueue.push_back(e);
    return noErr;
}
