/*
 * Holds the basic state of a plug-in instance, passes requests on to the host callback if there is
 * one, and supplies neutral results for the rest. MIDI lists are decoded and ordered before their
 * events are processed. Parameter automation is queued by addSyncParameterSetEvent, placed within
 * the block by prepareSyncParameterSet, and applied by repeated calls of syncSetParameters, which
 * cut the block at the event offsets. clearSyncSetEvents then empties the queue.
 */
#include "core/plugin/ArvoOS.h"

#include "core/params/ParameterProperty.h"
#include "gui/editor/CPavoraEditor.h"

namespace Arvo
{

// One setting for the whole process: changing it through one instance changes it for the others
// too. It is atomic so that threads can read it while another stores.
std::atomic<int> gAutomationSync{kAutomationSyncOff};

ArvoOS::ArvoOS(ArvoCallback* callback) : callback_(callback) {}

ArvoOS::~ArvoOS()
{
    // The instance owns its editor and deletes it first, while the event queue and other members
    // still exist.
    delete editor_;
    editor_ = nullptr;
    events_.clear(true);
}

void ArvoOS::parameterChanged(ParameterProperty*) {}

void ArvoOS::setProgramName(const char*) {}

int ArvoOS::getProgramName(char* out)
{
    if (out) out[0] = 0;
    return 0;
}

int ArvoOS::getProgramNameIndexed(int, char*)
{
    return 0;
}

ParameterProperty* ArvoOS::getParameterProperty(int)
{
    return nullptr;
}
ParameterProperty* ArvoOS::getParameterPropertyByID(int)
{
    return nullptr;
}
// Treats automation index and parameter position as the same number, just as
// getParameterCount_automateable equates the two counts. The two have to change together once some
// parameters cannot be automated.
ParameterProperty* ArvoOS::getParameterProperty_automateable(int index)
{
    return getParameterProperty(index);
}
ParameterProperty* ArvoOS::getParameterProperty(const char*)
{
    return nullptr;
}

int ArvoOS::getAutomationIndex(ParameterProperty* property)
{
    if (!property) return -1;
    // The loop runs to the full parameter count, which can exceed the automatable one; the null
    // check covers the indices past the end. Matching is by numeric id, so another object with the
    // same id is found as well.
    for (int i = 0; i < getParameterCount(); ++i)
    {
        ParameterProperty* p = getParameterProperty_automateable(i);
        if (p && p->getNumericID() == property->getNumericID()) return i;
    }
    return -1;
}

int ArvoOS::getParameterCount()
{
    return 0;
}
int ArvoOS::getParameterCount_automateable()
{
    return getParameterCount();
}

void ArvoOS::processAudio(AudioBusInformation&) {}

void ArvoOS::setSampleRate(float rate)
{
    sampleRate_ = rate;
}
float ArvoOS::getSampleRate()
{
    return sampleRate_;
}
void ArvoOS::setBlockSize(long frames)
{
    blockSize_ = frames;
}
long ArvoOS::getBlockSize() const
{
    return blockSize_;
}

void ArvoOS::processMidiEvent(ArvoMidiEvent*) {}

namespace
{

// Gives the two special controllers event types of their own; other controllers keep the type they
// have.
void handleController(ArvoMidiEvent& e, int controller)
{
    if (controller == kMidiAllNotesOffController)
        e.type = kMidiAllNotesOff;
    else if (controller == kMidiAllSoundOffController)
        e.type = kMidiAllSoundOff;
}

void decodeMidiEvent(ArvoMidiEvent& e)
{
    e.channel = e.status & 0x0F;
    const int d1 = e.data1 & 0x7F;
    const int d2 = e.data2 & 0x7F;
    switch (e.status & 0xF0)
    {
    case 0x90:
        e.note = d1;
        e.type = kMidiNoteOn;
        e.velocity = d2 / 127.0f;
        // In MIDI a note on with velocity 0 means note off. The status byte is rewritten along
        // with the type so that both agree: 0x93 becomes 0x83, still on channel 3.
        if (d2 == 0)
        {
            e.type = kMidiNoteOff;
            e.status = static_cast<uint8_t>(0x80 | e.channel);
        }
        break;
    case 0x80:
        e.note = d1;
        e.type = kMidiNoteOff;
        e.velocity = d2 / 127.0f;
        break;
    case 0xE0:
    {
        e.type = kMidiPitchBend;
        // data1 holds the low and data2 the high seven bits, so 0 and 64 give 8192 - 8192 = 0, the
        // centre. One step to either side of the centre is also taken as 0.
        int b = d1 + 128 * d2 - 8192;
        if (b > -2 && b < 2) b = 0;
        e.value = b > 0 ? b / 8152.0f : b / 8192.0f;
        break;
    }
    case 0xB0:
        e.controller = d1;
        e.type = kMidiController;
        e.value = d2 / 127.0f;
        handleController(e, d1);
        break;
    default:
        // With another status byte the event keeps the type it came with, and the same two
        // conversions are applied by type: silent note on to note off, special controllers to
        // their own types.
        if (e.type == kMidiNoteOn && e.velocity == 0.0f)
        {
            e.type = kMidiNoteOff;
            e.status = 0x80;
        }
        else if (e.type == kMidiController)
        {
            handleController(e, d1);
        }
        break;
    }
}

} // namespace

// Decodes and sorts in place, then processes in a second pass, so no event is handled before the
// order is final. The swaps move an all notes off forward without disturbing the others: a, b, off
// at one offset becomes off, b, a and then off, a, b.
void ArvoOS::processMidiEventList(std::vector<ArvoMidiEvent>& events)
{
    for (size_t i = 0; i < events.size(); ++i)
    {
        decodeMidiEvent(events[i]);
        // All notes off goes first among the events of its sample offset.
        if (events[i].type == kMidiAllNotesOff)
            for (size_t j = 0; j < i; ++j)
                if (events[i].sampleOffset == events[j].sampleOffset) std::swap(events[i], events[j]);
    }
    for (ArvoMidiEvent& e : events)
        processMidiEvent(&e);
}

long ArvoOS::getDataChunk(char**)
{
    return 0;
}
bool ArvoOS::setDataChunk(char*, long)
{
    return false;
}
long ArvoOS::getBankDataChunk(char** out)
{
    return getDataChunk(out);
}
bool ArvoOS::setBankDataChunk(char* data, long size)
{
    return setDataChunk(data, size);
}

void ArvoOS::setProgram(int program)
{
    currentProgram_ = program;
}
int ArvoOS::getCurrentProgram()
{
    return currentProgram_;
}

void ArvoOS::setOutputLatency(int samples)
{
    // Stored before the host is told, so a host that asks for the latency from inside the callback
    // gets the new value.
    outputLatency_ = samples;
    if (callback_) callback_->CB_setOutputLatency(samples);
}

int ArvoOS::getOutputLatency()
{
    return static_cast<int>(outputLatency_);
}
int ArvoOS::getTailSize()
{
    return 0;
}

void ArvoOS::setProcessing(bool) {}

void ArvoOS::resume() {}
void ArvoOS::suspend() {}

void ArvoOS::reset()
{
    suspend();
    resume();
}

void ArvoOS::beginEdit(int automationIndex)
{
    if (callback_) callback_->CB_beginEdit(automationIndex);
}

void ArvoOS::endEdit(int automationIndex)
{
    if (callback_) callback_->CB_endEdit(automationIndex);
}

void ArvoOS::performEdit(int automationIndex, float normalizedValue)
{
    if (callback_) callback_->CB_performEdit(automationIndex, normalizedValue);
}

// The property versions of the edit calls filter out what the host cannot automate; such a
// property carries the automation index -1, which means nothing to the host. The index versions
// pass their number on unchecked.
void ArvoOS::beginEdit(ParameterProperty* property)
{
    if (property && property->isAutomateable() && callback_)
        callback_->CB_beginEdit(static_cast<int>(property->getAutomationIndex()));
}

void ArvoOS::endEdit(ParameterProperty* property)
{
    if (property && property->isAutomateable() && callback_)
        callback_->CB_endEdit(static_cast<int>(property->getAutomationIndex()));
}

void ArvoOS::performEdit(ParameterProperty* property)
{
    // The value is read from the property here, so it must be set before this call.
    if (property && property->isAutomateable() && callback_)
        callback_->CB_performEdit(static_cast<int>(property->getAutomationIndex()),
                                  property->getCurrentValue_normalized());
}

void ArvoOS::beginSetProgram() {}
void ArvoOS::endSetProgram() {}

void ArvoOS::setBypass(bool bypass)
{
    // The flag changes before suspend or resume runs, so code called from there sees the new
    // state. A repeated value is not filtered: bypassing twice suspends twice.
    bypass_.store(bypass);
    if (bypass)
        suspend();
    else
        resume();
}

bool ArvoOS::getBypass()
{
    return bypass_.load(std::memory_order_relaxed);
}

void ArvoOS::setNumInputBuses(int n)
{
    numInputBuses_ = n;
    if (callback_) callback_->CB_setNumStereoInputs(2 * n);
}

void ArvoOS::setNumOutputBuses(int n)
{
    numOutputBuses_ = n;
    if (callback_) callback_->CB_setNumStereoOutputs(2 * n);
}

int ArvoOS::getNumInputBuses()
{
    return numInputBuses_;
}
int ArvoOS::getNumOutputBuses()
{
    return numOutputBuses_;
}

void ArvoOS::giveHostIdleTime()
{
    if (callback_) callback_->CB_giveHostIdleTime();
}

float ArvoOS::getCurrentHostTempo()
{
    // The fallback equals the default of CB_getHostTempo, so a missing callback and an adapter
    // without a tempo read the same.
    return callback_ ? callback_->CB_getHostTempo() : 10.0f;
}

int ArvoOS::getDesiredProcessBlockSize()
{
    return -1;
}

const char* ArvoOS::getHostedPluginType() const
{
    // Differs from "-", which stands for a callback that names no host format.
    if (!callback_) return "NO_CALLBACK";
    return callback_->CB_getHostedPluginTypeString();
}

bool ArvoOS::setParameterByAutomation(int, float)
{
    // false tells syncSetParameters to set the plain value on the property itself.
    return false;
}

void ArvoOS::setAutomationSyncResolution(AutomationSyncResolution resolution)
{
    gAutomationSync.store(resolution);
}

int ArvoOS::getAutomationSyncResoltution() const
{
    return gAutomationSync.load(std::memory_order_relaxed);
}

bool ArvoOS::addSyncParameterSetEvent(ParameterProperty* property, float normalizedValue, int sampleOffset)
{
    if (property)
    {
        ParameterSetEvent e;
        e.sampleOffset = sampleOffset;
        // Both forms are kept because either may be needed later: setParameterByAutomation takes
        // the normalized value, the fallback setValue the plain one.
        e.plainValue = static_cast<float>(property->denormalize(normalizedValue));
        e.normalizedValue = normalizedValue;
        e.property = property;
        events_.addEvent(e);
    }
    // The result says whether sync is on, not whether an event was queued; a null property queues
    // nothing and gets the same answer.
    return getAutomationSyncResoltution() != kAutomationSyncOff;
}

void ArvoOS::prepareSyncParameterSet(CHostTimeInfo& time, int frames)
{
    const int sync = getAutomationSyncResoltution();
    const int count = events_.getNumEvents();
    if (sync == kAutomationSyncOff)
    {
        for (int i = 0; i < count; ++i)
        {
            ParameterSetEvent* e = events_.getEvent(i);
            // An offset past the end is pulled onto the last frame so that it falls due in this
            // block: with 64 frames, 70 becomes 63.
            if (e->sampleOffset >= frames) e->sampleOffset = frames - 1;
        }
        return;
    }
    if (count == 0) return;
    int64_t b = Helpers::getSamplesToNexBeat(time.samplePosition, time.tempo, getSampleRate(),
                                             Helpers::beatResolutionOf(sync));
    // With sync on, the whole queue moves to one offset. For 512 frames, a beat 300 samples away
    // puts the events at 300; one 600 away lies beyond the block, so they go to 0 and take effect
    // at once, as they do when the host is not playing.
    if (b > frames || !time.playing || b < 0) b = 0;
    for (int i = 0; i < count; ++i)
        events_.getEvent(i)->sampleOffset = b;
}

void ArvoOS::syncSetParameters(int& frames)
{
    const int count = events_.getNumEvents();
    if (count == 0) return;
    // frames shrinks with each earlier event found, so it ends at the smallest pending offset and
    // the caller processes only up to there.
    for (int i = 0; i < count; ++i)
    {
        const ParameterSetEvent* e = events_.getEvent(i);
        if (e->property && e->sampleOffset >= 0 && e->sampleOffset < frames)
            frames = static_cast<int>(e->sampleOffset);
    }
    // An event due now would leave 0 frames, so one is forced to keep the block moving. With 64
    // frames and events at 0 and 20, the calls yield 1, then 19, and the third applies the second
    // event.
    if (frames < 1) frames = 1;
    for (int i = count - 1; i >= 0; --i)
    {
        ParameterSetEvent* e = events_.getEvent(i);
        if (e->property && e->sampleOffset <= 0)
        {
            ParameterProperty* p = e->property;
            // A null property marks the event as done. It stays in the queue, but later calls
            // neither cut the block at it nor apply it again.
            e->property = nullptr;
            if (!setParameterByAutomation(static_cast<int>(p->getAutomationIndex()), e->normalizedValue))
                p->setValue(e->plainValue);
        }
        // Offsets are counted from the start of the next piece, so the frames about to be
        // processed are taken off.
        e->sampleOffset -= frames;
    }
}

void ArvoOS::clearSyncSetEvents()
{
    // Applied events are only marked, not removed, so the queue keeps growing until this is
    // called.
    events_.clear(true);
}

} // namespace Arvo
