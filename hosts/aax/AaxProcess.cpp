// The native process procedures: each call runs the contexts of several instances, one after another.
#include "hosts/aax/Arvo_AAX_Wrapper.h"
#include "hosts/aax/ArvoAaxContext.h"

#include "core/plugin/ParameterEvents.h"
#include "core/threads/ThreadRole.h"
#include "hosts/common/HostBlock.h"
#include "platform/aax/AAX_Host.h"

namespace
{
enum class Layout
{
    StereoToStereo,
    MonoToStereo,
    MonoToMono
};

constexpr double kDefaultTempo = 10.0;
// The instance's effects are sized for its block size; the host may send more.
constexpr Arvo::HostCommon::OversizeBlock kOversizeRule = Arvo::HostCommon::OversizeBlock::CutToBlockSize;

// The stems give one bus each way; a multi-bus instance gets its first bus mapped only.
constexpr int kContextBuses = 1;

int mainInputChannels(Layout layout)
{
    return layout == Layout::StereoToStereo ? 2 : 1;
}

// The private field holds the wrapper's address as raw bytes, so it is copied out, not read
// through a cast pointer. Bytes that are still zero come out as null, and processContext then
// skips the context.
Arvo_AAX_Wrapper* wrapperOf(const ARVO_AAX_PROCESS_CONTEXT& context)
{
    if (context.instance == nullptr) return nullptr;
    Arvo_AAX_Wrapper* wrapper = nullptr;
    __builtin_memcpy(&wrapper, context.instance, sizeof(wrapper));
    return wrapper;
}

// Turns the host's packets into instance events and passes them on at once. The takesMidi check
// comes before the cast, because for other kinds midiInput points at placeholder bytes.
void collectMidi(Arvo_AAX_Wrapper& wrapper, const ARVO_AAX_PROCESS_CONTEXT& context)
{
    if (!wrapper.takesMidi() || context.midiInput == nullptr) return;
    AAX_CMidiStream* stream = static_cast<AAX_IMIDINode*>(context.midiInput)->GetNodeBuffer();
    if (stream == nullptr || stream->buffer == nullptr) return;
    std::vector<Arvo::ArvoMidiEvent>& events = wrapper.midiEvents();
    // The queue was sized at set-up; packets beyond it are dropped rather than allocated for.
    for (uint32_t i = 0; i < stream->bufferSize && events.size() < events.capacity(); ++i)
    {
        const AAX_CMidiPacket& packet = stream->buffer[i];
        Arvo::ArvoMidiEvent e;
        e.sampleOffset = static_cast<int32_t>(packet.timestamp);
        e.status = packet.data[0];
        e.data1 = packet.data[1];
        e.data2 = packet.data[2];
        e.reserved = packet.data[3];
        events.push_back(e);
    }
    // Without an instance the events are dropped; clear keeps the capacity, which is the limit of
    // the loop above.
    if (wrapper.getInstance() != nullptr)
        Arvo::HostCommon::drainMidi(*wrapper.getInstance(), events);
    else
        events.clear();
}

// Fills the time record from the transport; without one it shows a stopped host at position 0 with
// the default tempo.
void fillTime(const AAX_ITransport* transport, double rate, Arvo::CHostTimeInfo& time)
{
    double tempo = kDefaultTempo;
    int32_t numerator = 0, denominator = 0;
    bool playing = false;
    int64_t location = 0;
    if (transport != nullptr)
    {
        // The tempo is a divisor below; the negated comparison also catches NaN.
        if (transport->GetCurrentTempo(&tempo) != AAX_SUCCESS || !(tempo > 0.0)) tempo = kDefaultTempo;
        transport->GetCurrentMeter(&numerator, &denominator);
        transport->IsTransportPlaying(&playing);
        transport->GetCurrentNativeSampleLocation(&location);
    }
    time = Arvo::CHostTimeInfo();
    time.samplePosition = location < 0 ? 0.0 : static_cast<double>(location);
    time.tempo = static_cast<float>(tempo);
    // Position in beats: at 120 BPM and 48000 Hz a beat lasts 60 / 120 * 48000 = 24000 samples, so
    // sample 60000 is beat 2.5.
    time.musicalPosition = time.samplePosition / (60.0 / tempo * rate);
    time.barStart = 0.0;
    time.samplesToNextBeat = Arvo::Helpers::getSamplesToNextBeat(tempo, time.musicalPosition, rate);
    time.playing = playing;
    time.timeSigNumerator = numerator;
    time.timeSigDenominator = denominator;
}

void processContext(const ARVO_AAX_PROCESS_CONTEXT& context, Layout layout)
{
    Arvo_AAX_Wrapper* wrapper = wrapperOf(context);
    if (wrapper == nullptr) return;
    const AAX_ITransport* transport = context.transport ? context.transport->GetTransport() : nullptr;
    const int32_t frames = context.bufferLength ? *context.bufferLength : 0;
    // Comes before the checks on frames and buffers, so that MIDI of a call without audio still
    // reaches the instance.
    collectMidi(*wrapper, context);
    Arvo::ArvoOS* instance = wrapper->getInstance();
    if (instance == nullptr) return;
    if (frames <= 0 || context.audioInputs == nullptr || context.audioOutputs == nullptr) return;

    float* const* hostIn = context.audioInputs;
    float* const* hostOut = context.audioOutputs;
    int ins = instance->getNumInputBuses() < kContextBuses ? instance->getNumInputBuses() : kContextBuses;
    const int outs = instance->getNumOutputBuses() < kContextBuses ? instance->getNumOutputBuses() : kContextBuses;
    // Two channel pointers per bus, with room for one extra input bus, the side chain. Buses the
    // instance lacks stay null.
    float* in[2 * (kContextBuses + 1)] = {};
    float* out[2 * kContextBuses] = {};
    if (ins > 0)
    {
        in[0] = hostIn[0];
        in[1] = layout == Layout::StereoToStereo ? hostIn[1] : hostIn[0];
    }
    if (outs > 0)
    {
        out[0] = hostOut[0];
        // In mono to mono both output pointers name the same host buffer, so left and right share
        // memory.
        out[1] = layout == Layout::MonoToMono ? hostOut[0] : hostOut[1];
    }
    // The side-chain channel comes right after the main inputs; any other index is not ours to read.
    const int32_t side = context.sideChain ? *context.sideChain : 0;
    const int mainChannels = mainInputChannels(layout);
    // The main bus must be there, so that the side chain lands in the second one. Its single
    // channel feeds both sides: stereo to stereo has channels 0 and 1 as main inputs, so index 2
    // is read into in[2] and in[3], and ins becomes 2.
    if (ins == kContextBuses && wrapper->getDescription().hasSidechain && side != 0 &&
        (layout != Layout::StereoToStereo || side == mainChannels))
    {
        in[2] = in[3] = hostIn[mainChannels];
        ++ins;
    }
    Arvo::AudioBusInformation bus(in, ins, out, outs, frames);
    const double rate = instance->getSampleRate();
    // Must run before the plan is filled, which takes the tempo from bus.time.
    fillTime(transport, rate, bus.time);

    Arvo::HostCommon::BlockPlan plan;
    plan.rule = Arvo::HostCommon::SubBlockRule::SmallerOfBoth;
    plan.sync = Arvo::HostCommon::ParameterSync::Never;
    plan.prepareQueue = false;
    plan.clearQueueAfter = false;
    plan.musicalStepPerSample = Arvo::CHostTimeInfo::musicalStepPerSample(bus.time.tempo, rate);
    // Stops the build if the rule is changed without this plan, since nothing else reads the
    // constant. The limit below is what carries the rule out.
    static_assert(kOversizeRule == Arvo::HostCommon::OversizeBlock::CutToBlockSize);
    plan.maxSubBlock = static_cast<int>(instance->getBlockSize());
    Arvo::HostCommon::runBlock(*instance, bus, plan);
}

// begin is an array of context pointers and end points just past its last element; null entries
// are skipped.
void processRange(void* const begin[], const void* end, Layout layout)
{
    ZH_MARK_AUDIO_THREAD();
    if (begin == nullptr || end == nullptr) return;
    for (void* const* p = begin; p < static_cast<void* const*>(end); ++p)
        if (*p != nullptr) processContext(*static_cast<const ARVO_AAX_PROCESS_CONTEXT*>(*p), layout);
}
} // namespace

void static_process(void* const begin[], const void* end)
{
    processRange(begin, end, Layout::StereoToStereo);
}

void static_process_mono_to_stereo(void* const begin[], const void* end)
{
    processRange(begin, end, Layout::MonoToStereo);
}

void static_process_mono_to_mono(void* const begin[], const void* end)
{
    processRange(begin, end, Layout::MonoToMono);
}
