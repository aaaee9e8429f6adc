// One host audio block: MIDI, host time and the host's channels through our own buffers into the
// instance.
#include "hosts/vst2/ArvoVST.h"

#include "core/threads/ThreadRole.h"
#include "hosts/common/HostBlock.h"
#include "hosts/vst2/Vst2HostQuirks.h"

#include <cmath>
#include <cstring>

using namespace Vst2;
using Arvo::HostCommon::OversizeBlock;

namespace
{
constexpr OversizeBlock kOversizeRule = OversizeBlock::CutToBlockSize;
constexpr int kMaxChannels = 2 * Arvo::kMaxStereoBuses;

void silence(float** outputs, int count, int frames)
{
    if (outputs == nullptr) return;
    for (int c = 0; c < count; ++c)
        if (outputs[c] != nullptr) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
}

bool usableTempo(double tempo)
{
    return std::isfinite(tempo) && tempo > 0.0;
}
} // namespace

// True on the thread that last entered processReplacing. setParameter uses this to choose between
// the instance's event queue and an immediate set.
bool ArvoVST::isAudioThread() const
{
    return audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void ArvoVST::processReplacing(float** inputs, float** outputs, int32 frames)
{
    ZH_MARK_AUDIO_THREAD();
    audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // Read once for the whole call, so the piece length stays the same from piece to piece. It
    // must be positive: with a piece of 0 the loop below would never advance.
    const int piece = bufferFrames.load(std::memory_order_acquire);
    if (instance == nullptr || piece <= 0)
    {
        silence(outputs, cEffect.numOutputs, frames);
        return;
    }
    // A chunk loaded since the last block supersedes host values queued before it.
    if (dropQueuedEvents.exchange(false, std::memory_order_acq_rel)) instance->clearSyncSetEvents();
    Arvo::HostCommon::drainMidi(*instance, midiQueue);

    // The host's record may change under us: work on a copy.
    const VstTimeInfo* hostTime = getTimeInfo(kVstTimeAllValid);
    VstTimeInfo time = hostTime != nullptr ? *hostTime : fallbackTime;
    if (!usableTempo(time.tempo)) time.tempo = Arvo::Vst2Quirks::kFallbackTempo;
    // The positions are repaired before the loop because each piece adds to them; a NaN would stay
    // NaN through every later piece.
    if (!std::isfinite(time.samplePos)) time.samplePos = 0.0;
    if (!std::isfinite(time.ppqPos)) time.ppqPos = 0.0;
    if (!std::isfinite(time.barStartPos)) time.barStartPos = 0.0;

    static_assert(kOversizeRule == OversizeBlock::CutToBlockSize);
    // Quarter notes per sample: 120 BPM at 48000 Hz gives 120 / 2880000, so 24000 samples advance
    // ppqPos by 1.
    const double musicalStep = time.tempo / (60.0 * static_cast<double>(sampleRate));
    // A host block longer than the piece is cut: 1200 frames with a piece of 512 run as 512, 512
    // and 176. Sample position and beat move on with each piece, so the instance sees continuous
    // time.
    for (int offset = 0; offset < frames; offset += piece)
    {
        const int n = frames - offset < piece ? frames - offset : piece;
        processPiece(inputs, outputs, offset, n, time);
        time.samplePos += n;
        time.ppqPos += n * musicalStep;
    }
}

void ArvoVST::processPiece(float** inputs, float** outputs, int offset, int frames, const VstTimeInfo& host)
{
    const int ins = inputChannels.load(std::memory_order_relaxed);
    const int outs = outputChannels.load(std::memory_order_relaxed);
    float* from[kMaxChannels] = {};
    for (int c = 0; c < ins && c < kMaxChannels; ++c)
        from[c] = inputs != nullptr && inputs[c] != nullptr ? inputs[c] + offset : nullptr;
    inputBuffer.copy_from(from, static_cast<uint64_t>(ins), static_cast<uint64_t>(frames));
    // Channels the host does not feed: a mono input feeds both sides, the others are silent.
    const int held = static_cast<int>(inputBuffer.getChannelCount());
    float** buffer = inputBuffer.getChannels();
    for (int c = 0; c < held; ++c)
    {
        const bool fed = c < ins && from[c] != nullptr;
        if (fed) continue;
        // copy_from has already put the mono input in buffer[0], so the right side is copied from
        // our own buffer and not from the host's.
        if (c == 1 && ins == 1 && from[0] != nullptr)
            std::memcpy(buffer[1], buffer[0], sizeof(float) * static_cast<size_t>(frames));
        else
            std::memset(buffer[c], 0, sizeof(float) * static_cast<size_t>(frames));
    }

    Arvo::AudioBusInformation bus(inputBuffer.getChannels(), held / 2, outputBuffer.getChannels(),
                                  static_cast<int>(outputBuffer.getChannelCount()) / 2, frames);
    Arvo::CHostTimeInfo& time = bus.time;
    time.samplePosition = host.samplePos;
    time.musicalPosition = host.ppqPos;
    time.barStart = host.barStartPos;
    time.tempo = static_cast<float>(host.tempo);
    time.samplesToNextBeat = Arvo::Helpers::getSamplesToNextBeat(host.tempo, host.ppqPos, sampleRate);
    time.transportChanged = (host.flags & kVstTransportChanged) != 0;
    time.playing = (host.flags & kVstTransportPlaying) != 0;
    time.cycleActive = (host.flags & kVstTransportCycleActive) != 0;
    time.recording = (host.flags & kVstTransportRecording) != 0;
    time.automationWriting = (host.flags & kVstAutomationWriting) != 0;
    time.automationReading = (host.flags & kVstAutomationReading) != 0;
    // Without the flag the signature fields of the host's record carry no meaning, and bus.time
    // keeps the values it was built with.
    if ((host.flags & kVstTimeSigValid) != 0)
    {
        time.timeSigNumerator = host.timeSigNumerator;
        time.timeSigDenominator = host.timeSigDenominator;
    }

    Arvo::HostCommon::BlockPlan plan;
    plan.rule = Arvo::HostCommon::SubBlockRule::SmallerOfBoth;
    plan.sync = Arvo::HostCommon::ParameterSync::WhenBeatSyncIsOn;
    plan.musicalStepPerSample = Arvo::CHostTimeInfo::musicalStepPerSample(host.tempo, sampleRate);
    {
        // Values the queue applies are the host's own: they are not reported back to it.
        Arvo::HostCommon::MarkScope mark(applying);
        Arvo::HostCommon::runBlock(*instance, bus, plan);
    }

    // The outputs get the same offset as the inputs had, so each piece lands right behind the one
    // before it.
    float* to[kMaxChannels] = {};
    for (int c = 0; c < outs && c < kMaxChannels; ++c)
        to[c] = outputs != nullptr && outputs[c] != nullptr ? outputs[c] + offset : nullptr;
    outputBuffer.copy_to(to, static_cast<uint64_t>(outs), static_cast<uint64_t>(frames));
}

// Collects MIDI for processReplacing, which drains the queue before it runs the instance. Null
// entries and events of other types are skipped, and the answer is 1 even then.
int32 ArvoVST::processEvents(VstEvents* events)
{
    ZH_ASSERT_AUDIO_THREAD();
    for (int32 i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = events->events[i];
        if (event == nullptr || event->type != kVstMidiType) continue;
        // Stops at the reserved capacity, because growing the queue would allocate on the audio
        // thread; the remaining events of this call are dropped.
        if (midiQueue.size() >= midiQueue.capacity()) break;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        Arvo::ArvoMidiEvent e;
        e.sampleOffset = midi->deltaFrames > 0 ? midi->deltaFrames : 0;
        e.status = static_cast<uint8_t>(midi->midiData[0]);
        e.data1 = static_cast<uint8_t>(midi->midiData[1]);
        e.data2 = static_cast<uint8_t>(midi->midiData[2]);
        // The type leaves out the channel in the low four bits: status 0x93 gives type 0x90, while
        // status itself keeps the 3.
        e.type = e.status & 0xF0;
        // Maps 0 to 127 onto 0.0 to 1.0, so 100 gives about 0.787. Messages without a velocity get
        // their second data byte here too.
        e.velocity = static_cast<float>(e.data2 & 0x7F) / 127.0f;
        midiQueue.push_back(e);
    }
    return 1;
}
