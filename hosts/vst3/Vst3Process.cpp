// One host audio block: parameter queues, buses, events and host time into the instance.
#include "dsp/SampleRates.h"
#include "hosts/vst3/Arvo_VST3.h"

#include "core/threads/ThreadRole.h"
#include "hosts/common/HostBlock.h"
#include "hosts/vst3/ArvoVST3Parameter.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Brings a host value into 0 to 1, the range every parameter and controller conversion below
// relies on.
float sanitizedNormalized(ParamValue v)
{
    // The negated test also catches NaN, which fails every ordered comparison: NaN becomes 0
    // instead of reaching the cast.
    if (!(v >= 0.0)) return 0.0f;
    return v > 1.0 ? 1.0f : static_cast<float>(v);
}

// The buses of a block that are read: no more than the host passes, we declared, or a record holds.
int32 clampBusCount(int32 passed, int32 declared)
{
    // With 3 buses passed and 2 declared the result is 2. A negative count from the host stays
    // negative, and the mapping loops then run zero times.
    const int32 n = passed < declared ? passed : declared;
    return n > Arvo::kMaxStereoBuses ? Arvo::kMaxStereoBuses : n;
}

// Pairs 0 to 2 and every counted bus start on the scratch bus; the record reads no others.
void pointAtScratch(float** inputs, float** outputs, int32 ins, int32 outs,
                    const Arvo::AudioStereoBus& scratch)
{
    // Two channels a bus, and at least three pairs: 1 input and 2 output buses fill 2 * 3 = 6
    // entries, 4 inputs and 1 output fill 8. Both arrays are filled to the same length.
    const int used = 2 * (ins > outs ? (ins > 3 ? ins : 3) : (outs > 3 ? outs : 3));
    for (int i = 0; i < used; ++i)
    {
        // Unmapped inputs share the left scratch buffer and unmapped outputs the right one, so
        // what is written to an unmapped output does not turn up in an unmapped input.
        inputs[i] = scratch.left;
        outputs[i] = scratch.right;
    }
}

// A mono main or side-chain input is copied to both sides; other mono buses read their one channel twice.
void mapInputs(const ProcessData& data, int32 ins, int frames, float** inputs,
               const Arvo::AudioStereoBus& monoCopies)
{
    for (int32 b = 0; b < ins; ++b)
    {
        const AudioBusBuffers& bus = data.inputs[b];
        float** channels = bus.channelBuffers32;
        // A bus without channels keeps its scratch pointers, as does a single channel the host
        // leaves null.
        if (channels == nullptr || bus.numChannels <= 0) continue;
        if (channels[0] != nullptr) inputs[2 * b] = channels[0];
        if (bus.numChannels >= 2)
        {
            if (channels[1] != nullptr) inputs[2 * b + 1] = channels[1];
        }
        else if (channels[0] != nullptr && b < 2)
        {
            // Bus 0 copies into the left buffer and bus 1 into the right, so the main input and
            // the side-chain never overwrite each other.
            float* copy = b == 0 ? monoCopies.left : monoCopies.right;
            std::memcpy(copy, channels[0], sizeof(float) * frames);
            inputs[2 * b + 1] = copy;
        }
        else
            inputs[2 * b + 1] = inputs[2 * b];
    }
}

// Replaces scratch pointers with the host's channels where there are any. On a mono bus the right
// side stays on scratch, so only the left side reaches the host.
void mapOutputs(ProcessData& data, int32 outs, float** outputs)
{
    for (int32 b = 0; b < outs; ++b)
    {
        AudioBusBuffers& bus = data.outputs[b];
        float** channels = bus.channelBuffers32;
        if (channels == nullptr || bus.numChannels <= 0) continue;
        if (channels[0] != nullptr) outputs[2 * b] = channels[0];
        if (bus.numChannels >= 2 && channels[1] != nullptr) outputs[2 * b + 1] = channels[1];
        // A set bit would tell the host that the channel is silent, so the flags are cleared for
        // each bus that has channels.
        bus.silenceFlags = 0;
    }
}
} // namespace

// Sorts each host queue into one of three paths: a controller id becomes a MIDI event, the
// substitute bypass switches the instance, and a published parameter becomes a timed set event.
void Arvo_VST3::gatherParameterChanges(ProcessData& data)
{
    IParameterChanges* changes = data.inputParameterChanges;
    if (changes == nullptr) return;
    const ParamID firstController = controllerIds[0];
    const ParamID lastController = controllerIds[kControllerIdCount - 1];
    const int32 queues = changes->getParameterCount();
    for (int32 i = 0; i < queues; ++i)
    {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (queue == nullptr) continue;
        const int32 points = queue->getPointCount();
        if (points <= 0) continue;
        int32 offset = 0;
        ParamValue value = 0;
        // Only the last point counts: a queue with points at samples 0, 64 and 200 gives one
        // change, with the value and the offset of the point at 200.
        if (queue->getPoint(points - 1, offset, value) != kResultOk) continue;
        if (offset < 0) offset = 0;
        const ParamID id = queue->getParameterId();

        // A first id of 0 switches the controller path off, and such ids then go on to the
        // parameter lookup.
        if (id >= firstController && id <= lastController && firstController != 0)
        {
            // Undoes the layout used by getMidiControllerAssignment(): n = 2 *
            // kControllersPerChannel + 7 is controller 7 on channel 2.
            const uint32 n = id - kFirstControllerId;
            Arvo::ArvoMidiEvent e;
            e.sampleOffset = offset;
            e.channel = static_cast<uint8_t>(n / kControllersPerChannel);
            const uint32 controller = n % kControllersPerChannel;
            if (controller == kPitchBendController)
            {
                // Pitch bend is 14 bits sent as two 7-bit halves, low half first: 0.25 gives 4095,
                // so data1 is 127 and data2 is 31.
                const int v = static_cast<int>(sanitizedNormalized(value) * 16383.0f);
                e.status = static_cast<uint8_t>(0xE0 + e.channel);
                e.data1 = static_cast<uint8_t>(v & 0x7F);
                e.data2 = static_cast<uint8_t>((v >> 7) & 0x7F);
            }
            else if (controller != kAfterTouchController)
            {
                e.status = static_cast<uint8_t>(0xB0 + e.channel);
                e.data1 = static_cast<uint8_t>(controller);
                // Scaled to 7 bits and cut, not rounded: 0.5 gives 63 and only 1.0 gives 127.
                e.data2 = static_cast<uint8_t>(static_cast<int>(sanitizedNormalized(value) * 127.0f));
            }
            // Filling stops at the capacity, so push_back never has to allocate on the audio
            // thread; events beyond it are dropped.
            if (midiQueue.size() < midiQueue.capacity()) midiQueue.push_back(e);
            continue;
        }
        // Exactly 0 means active and anything else means bypassed. The change takes hold at once;
        // the point's sample offset is not used.
        if (id == kSubstituteBypassId && bypassId == kSubstituteBypassId)
        {
            // Bypass without a parameter of ours: the signal path stops and restarts on this thread.
            activate(value == 0.0);
            continue;
        }
        ArvoVST3Parameter* parameter = publishedById(id);
        // While a parameter is being edited the host's value is dropped, so automation does not
        // pull against the user's hand. Program changes are not taken on this path.
        if (parameter == nullptr || parameter->isEditing() || id == kProgramParamId) continue;
        const float v = sanitizedNormalized(value);
        // Compared after rounding to float, the form stored below: 0.1 as a double differs from
        // 0.1f and would otherwise look like a new change each time.
        if (parameter->knownNormalized() == static_cast<ParamValue>(v)) continue;
        instance->addSyncParameterSetEvent(parameter->getProperty(), v, offset);
        parameter->storeNormalized(v);
    }
}

// Appends notes and raw MIDI behind the controller events already queued by
// gatherParameterChanges(). Nothing is sorted by offset here, and reading stops once the queue is
// full.
void Arvo_VST3::gatherEvents(ProcessData& data)
{
    IEventList* events = data.inputEvents;
    if (events == nullptr) return;
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count && midiQueue.size() < midiQueue.capacity(); ++i)
    {
        Event ev;
        // Cleared first, so a field the host does not fill in reads as zero.
        std::memset(&ev, 0, sizeof(ev));
        if (events->getEvent(i, ev) != kResultOk) continue;
        Arvo::ArvoMidiEvent e;
        e.sampleOffset = ev.sampleOffset < 0 ? 0 : ev.sampleOffset;
        if (ev.type == Event::kNoteOnEvent)
        {
            const uint8_t channel = static_cast<uint8_t>(ev.noteOn.channel & 0x0F);
            e.status = static_cast<uint8_t>(0x90 + channel);
            e.data1 = static_cast<uint8_t>(ev.noteOn.pitch & 0x7F);
            // The MIDI byte is the coarse form, 0.5 giving 63; e.velocity and e.note keep the
            // host's own velocity and pitch.
            e.data2 = static_cast<uint8_t>(static_cast<int>(ev.noteOn.velocity * 127.0f) & 0x7F);
            e.type = Arvo::kMidiNoteOn;
            e.note = ev.noteOn.pitch;
            e.velocity = ev.noteOn.velocity;
            e.channel = channel;
        }
        else if (ev.type == Event::kNoteOffEvent)
        {
            const uint8_t channel = static_cast<uint8_t>(ev.noteOff.channel & 0x0F);
            e.status = static_cast<uint8_t>(0x80 + channel);
            e.data1 = static_cast<uint8_t>(ev.noteOff.pitch & 0x7F);
            // The host's release velocity is not passed on: both the byte and the float are 0.
            e.data2 = 0;
            e.type = Arvo::kMidiNoteOff;
            e.note = ev.noteOff.pitch;
            e.velocity = 0.0f;
            e.channel = channel;
        }
        else if (ev.type == Event::kDataEvent)
        {
            if (ev.data.bytes == nullptr || ev.data.size == 0) continue;
            uint8_t raw[4] = {0, 0, 0, 0};
            // At most four bytes are taken, and shorter messages are padded with zeros. The bytes
            // 0x92, 60, 100 give type 0x90, with the channel left in the status byte.
            const uint32 n = ev.data.size < 4 ? ev.data.size : 4;
            std::memcpy(raw, ev.data.bytes, n);
            e.status = raw[0];
            e.data1 = raw[1];
            e.data2 = raw[2];
            e.reserved = raw[3];
            e.type = raw[0] & 0xF0;
        }
        else
            continue;
        // There is room here: the loop condition checked it and each pass adds at most one event.
        midiQueue.push_back(e);
    }
}

// Fills the time record from the host's context, or with fixed values of a stopped transport when
// there is none. It also returns the rate that process() needs for the musical step.
void Arvo_VST3::fillHostTime(ProcessData& data, Arvo::CHostTimeInfo& time, double& contextRate)
{
    const ProcessContext* context = data.processContext;
    if (context != nullptr)
    {
        time.samplePosition = static_cast<double>(context->projectTimeSamples);
        time.musicalPosition = context->projectTimeMusic;
        time.barStart = context->barPositionMusic;
        time.tempo = static_cast<float>(context->tempo);
        contextRate = context->sampleRate;
        time.playing = (context->state & ProcessContext::kPlaying) != 0;
        time.cycleActive = (context->state & ProcessContext::kCycleActive) != 0;
        time.recording = (context->state & ProcessContext::kRecording) != 0;
        // Without the valid flag the record keeps the time signature it already had.
        if ((context->state & ProcessContext::kTimeSigValid) != 0)
        {
            time.timeSigNumerator = context->timeSigNumerator;
            time.timeSigDenominator = context->timeSigDenominator;
        }
    }
    else
    {
        time.samplePosition = 0;
        time.musicalPosition = 0;
        time.barStart = 0;
        time.tempo = 1.0f;
        contextRate = DSP::kDefaultSampleRateD;
        time.playing = time.cycleActive = time.recording = false;
    }
    // Written as a negation so that zero, negative and NaN rates all fall back to the rate of the
    // setup.
    if (!(contextRate > 0.0)) contextRate = processSetup.sampleRate;
    time.transportChanged = true;
    time.automationWriting = true;
    time.automationReading = true;
    time.samplesToNextBeat =
        Arvo::Helpers::getSamplesToNextBeat(time.tempo, time.musicalPosition, processSetup.sampleRate);
    // Relaxed order is enough because the tempo stands alone: no other data is published through
    // this store.
    hostTempo.store(time.tempo, std::memory_order_relaxed);
}

tresult Arvo_VST3::process(ProcessData& data)
{
    ZH_MARK_AUDIO_THREAD();
    if (instance == nullptr) return kNotInitialized;

    // Comes before the test for audio, since a host may call with parameter changes and no
    // samples.
    gatherParameterChanges(data);

    const int32 declaredIns = static_cast<int32>(audioInputs.size());
    const int32 declaredOuts = static_cast<int32>(audioOutputs.size());
    const bool noInputs = data.numInputs <= 0 || data.inputs == nullptr;
    const bool noOutputs = data.numOutputs <= 0 || data.outputs == nullptr;
    // Missing inputs matter only when the description has stereo inputs, so an instrument without
    // them still renders; missing outputs always end the call here.
    if ((noInputs && description.numStereoInputs > 0) || noOutputs || data.numSamples <= 0)
    {
        // A call without audio flushes parameters: apply them now rather than at an unknown later block.
        Arvo::CHostTimeInfo time;
        double contextRate = 0;
        fillHostTime(data, time, contextRate);
        Arvo::HostCommon::applyQueuedChangesNow(*instance, time);
        return kResultOk;
    }

    gatherEvents(data);
    // Handed over before the size check, so the events of a block refused below still reach the
    // instance.
    Arvo::HostCommon::drainMidi(*instance, midiQueue);

    // Refused before a single sample is copied.
    if (data.numSamples > processSetup.maxSamplesPerBlock || data.numSamples > scratchFrames)
        return kResultFalse;
    const int frames = data.numSamples;

    // Only buses we declared are read: the host's arrays hold no more.
    int32 ins = clampBusCount(data.numInputs, declaredIns);
    const int32 outs = clampBusCount(data.numOutputs, declaredOuts);
    // Covers a null input array passed with a positive count, which mapInputs() would otherwise
    // index.
    if (noInputs) ins = 0;

    float* inputs[2 * Arvo::kMaxStereoBuses];
    float* outputs[2 * Arvo::kMaxStereoBuses];
    // Scratch goes in first and the two mapping calls then overwrite it, so a channel the host
    // leaves out still has a valid pointer.
    pointAtScratch(inputs, outputs, ins, outs, scratch);
    mapInputs(data, ins, frames, inputs, monoCopies);
    mapOutputs(data, outs, outputs);

    Arvo::AudioBusInformation bus(inputs, ins, outputs, outs, frames);
    double contextRate = 0;
    fillHostTime(data, bus.time, contextRate);

    Arvo::HostCommon::BlockPlan plan;
    plan.rule = Arvo::HostCommon::SubBlockRule::SplitAtTwiceSize;
    plan.sync = Arvo::HostCommon::ParameterSync::Always;
    // Needs the rate that fillHostTime() has just settled, so that call must come first.
    plan.musicalStepPerSample = Arvo::CHostTimeInfo::musicalStepPerSample(bus.time.tempo, contextRate);
    Arvo::HostCommon::runBlock(*instance, bus, plan);
    return kResultOk;
}
