// The host-neutral instance base: MIDI decoding, the parameter event queue, beat arithmetic, edit
// gestures and the callback defaults.

#include "core/params/ParameterProperty.h"
#include "core/params/PropertyManager.h"
#include "core/plugin/ArvoOS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Arvo;

namespace
{

// Drives the instance base without a host: raw MIDI goes in and is read back from a recording
// subclass, and queued parameter changes are read back through a listener that notes where in the
// block they landed. A block follows a fixed order: queue changes, prepareSyncParameterSet() once,
// syncSetParameters() before each sub-block, then clearSyncSetEvents(). syncSetParameters()
// applies what is due and shortens the frame count it is given, which is how a block is cut at the
// queued offsets. A recording callback plays the host where edits or host types matter.
class RecordingInstance : public ArvoOS
{
public:
    using ArvoOS::ArvoOS;
    void processMidiEvent(ArvoMidiEvent* e) override { received.push_back(*e); }
    void suspend() override { calls.push_back("suspend"); }
    void resume() override { calls.push_back("resume"); }
    std::vector<ArvoMidiEvent> received;
    std::vector<std::string> calls;
};

// Logs gestures in one list, so the order of begin, perform and end can be checked too.
struct RecordingCallback : ArvoCallback
{
    int CB_beginEdit(int i) override
    {
        edits.push_back({'b', i, 0.0f});
        return 1;
    }
    int CB_endEdit(int i) override
    {
        edits.push_back({'e', i, 0.0f});
        return 1;
    }
    void CB_performEdit(int i, float v) override { edits.push_back({'p', i, v}); }
    int CB_getHostedPluginType() const override { return code; }
    struct Edit
    {
        char kind;
        int index;
        float value;
    };
    std::vector<Edit> edits;
    int code = 0;
};

// Leaves type at its default, so the decoder has to work it out from the status byte.
ArvoMidiEvent raw(int offset, uint8_t status, uint8_t d1, uint8_t d2)
{
    ArvoMidiEvent e;
    e.sampleOffset = offset;
    e.status = status;
    e.data1 = d1;
    e.data2 = d2;
    return e;
}

} // namespace

TEST(MidiDecoding, KindsAndValues)
{
    RecordingInstance instance(nullptr);
    // The bends are 14-bit values, low seven bits first: 0x7F, 0x7F is 16383, and 0x01, 0x40 is 64
    // * 128 + 1 = 8193, one step above the centre 8192.
    std::vector<ArvoMidiEvent> events = {
        raw(0, 0x93, 60, 0),      raw(1, 0x90, 61, 127), raw(2, 0x81, 62, 64),
        raw(3, 0xE0, 0x7F, 0x7F), raw(4, 0xE0, 0, 0),    raw(5, 0xE0, 0x01, 0x40),
        raw(6, 0xE0, 0x7F, 0x3F), raw(7, 0xB2, 7, 127),  raw(8, 0xB0, 120, 0)};
    instance.processMidiEventList(events);
    const auto& r = instance.received;
    ASSERT_EQ(r.size(), 9u);
    // A note on with velocity 0 is a note off, also in its status byte; the channel survives.
    EXPECT_EQ(r[0].type, kMidiNoteOff);
    EXPECT_EQ(r[0].status & 0xF0, 0x80);
    EXPECT_EQ(r[0].channel, 3);
    EXPECT_EQ(r[0].note, 60);
    EXPECT_EQ(r[1].type, kMidiNoteOn);
    EXPECT_FLOAT_EQ(r[1].velocity, 1.0f);
    EXPECT_EQ(r[2].type, kMidiNoteOff);
    EXPECT_FLOAT_EQ(r[2].velocity, 64 / 127.0f);
    // 16383 - 8192 = 8191, and 8191 / 8152 is about 1.005, so a full upward bend goes slightly
    // past 1 while a full downward one gives -1.
    EXPECT_FLOAT_EQ(r[3].value, 8191.0f / 8152.0f);
    EXPECT_FLOAT_EQ(r[4].value, -1.0f);
    EXPECT_EQ(r[5].value, 0.0f);
    EXPECT_EQ(r[6].value, 0.0f);
    EXPECT_EQ(r[7].type, kMidiController);
    EXPECT_EQ(r[7].controller, 7);
    EXPECT_EQ(r[7].channel, 2);
    EXPECT_FLOAT_EQ(r[7].value, 1.0f);
    EXPECT_EQ(r[8].type, kMidiAllSoundOff);
}

TEST(MidiDecoding, AllNotesOffMovesFirstAmongItsOffset)
{
    RecordingInstance instance(nullptr);
    // The all-notes-off is listed third at offset 0. Moved ahead, it can't silence the two notes
    // that start at the same moment; those keep their order, and the event at offset 5 stays
    // behind them.
    std::vector<ArvoMidiEvent> events = {raw(0, 0x90, 1, 100), raw(0, 0x90, 2, 100), raw(0, 0xB0, 123, 0),
                                         raw(5, 0x90, 3, 100)};
    instance.processMidiEventList(events);
    ASSERT_EQ(instance.received.size(), 4u);
    EXPECT_EQ(instance.received[0].type, kMidiAllNotesOff);
    EXPECT_EQ(instance.received[1].note, 1);
    EXPECT_EQ(instance.received[2].note, 2);
    EXPECT_EQ(instance.received[3].note, 3);
}

TEST(MidiDecoding, PrefilledEventsWithoutStatus)
{
    RecordingInstance instance(nullptr);
    ArvoMidiEvent on;
    on.type = kMidiNoteOn;
    on.velocity = 0.0f;
    ArvoMidiEvent cc;
    cc.type = kMidiController;
    cc.data1 = 123;
    std::vector<ArvoMidiEvent> events = {on, cc};
    instance.processMidiEventList(events);
    // Both events share the default offset, so controller 123 moves ahead and the note comes
    // second. With no status byte to decode, the type and values decide, and the note's status is
    // filled in.
    EXPECT_EQ(instance.received[1].type, kMidiNoteOff);
    EXPECT_EQ(instance.received[1].status, 0x80);
    EXPECT_EQ(instance.received[0].type, kMidiAllNotesOff);
}

TEST(InstanceBase, CallbackDefaultsAndHostTypes)
{
    // Without a callback the getters return fixed fallbacks. The tempo is 10 rather than 0, so
    // code that divides by it still works.
    RecordingInstance none(nullptr);
    EXPECT_STREQ(none.getHostedPluginType(), "NO_CALLBACK");
    EXPECT_FLOAT_EQ(none.getCurrentHostTempo(), 10.0f);
    EXPECT_EQ(none.getDesiredProcessBlockSize(), -1);
    EXPECT_EQ(none.getNumInputBuses(), 1);
    EXPECT_EQ(none.getAutomationSyncResoltution(), -1);

    RecordingCallback callback;
    RecordingInstance instance(&callback);
    const struct
    {
        int code;
        const char* text;
    } cases[] = {{0, "-"}, {1, "VST2"}, {2, "VST3"}, {4, "AU"}, {5, "AAX"}, {6, "Arvo"}, {9, ""}, {-1, ""}};
    for (const auto& c : cases)
    {
        callback.code = c.code;
        EXPECT_STREQ(instance.getHostedPluginType(), c.text) << c.code;
    }
}

TEST(InstanceBase, BypassSuspendsAndResumes)
{
    RecordingInstance instance(nullptr);
    instance.setBypass(true);
    instance.setBypass(false);
    ASSERT_EQ(instance.calls.size(), 2u);
    EXPECT_EQ(instance.calls[0], "suspend");
    EXPECT_EQ(instance.calls[1], "resume");
}

namespace
{

// A small registry behind the base's queue.
struct QueueFixture : ::testing::Test
{
    struct ValueLog : ParameterChangeListener
    {
        void parameterChanged(ParameterProperty* p) override
        {
            log.push_back({p, *position, p->getCurrentValue()});
        }
        struct Entry
        {
            ParameterProperty* property;
            int position;
            float value;
        };
        std::vector<Entry> log;
        int* position = nullptr;
    };

    void SetUp() override
    {
        static const ParameterPropertySetup rows[] = {
            {"a", "A", "A", 0.0f, 10.0f, 0.0f, 0.0f, true, 0.0f, 10, 1},
            {"b", "B", "B", 0.0f, 10.0f, 0.0f, 0.0f, true, 0.0f, 10, 2},
            {"c", "C", "C", 0.0f, 10.0f, 0.0f, 0.0f, false, 0.0f, 10, 3},
        };
        for (const auto& row : rows)
            props.push_back(registry.CreateProperty(&row));
        values.position = &position;
        for (auto* p : props)
            p->AddListener(&values, false);
    }

    // Runs one host block the way the VST 3 adapter does and returns the sub-block lengths.
    std::vector<int> runBlock(int frames)
    {
        CHostTimeInfo time;
        instance.prepareSyncParameterSet(time, frames);
        std::vector<int> lengths;
        position = 0;
        for (int remaining = frames; remaining > 0;)
        {
            int n = remaining;
            // n goes in as the frames left and comes back as the length to process now. position
            // moves on only afterwards, so the listener logs the start of the sub-block.
            instance.syncSetParameters(n);
            lengths.push_back(n);
            position += n;
            remaining -= n;
        }
        instance.clearSyncSetEvents();
        return lengths;
    }

    CPropertyManager registry;
    std::vector<ParameterProperty*> props;
    ValueLog values;
    int position = 0;
    RecordingInstance instance{nullptr};
};

} // namespace

TEST_F(QueueFixture, SubBlocksCutAtQueuedOffsets)
{
    struct Case
    {
        std::vector<int> offsets;
        std::vector<int> lengths;
    };
    // A change cuts the block before its frame, and that frame runs alone. For 100 and 300 in 512:
    // frames 0 to 99, frame 100, 101 to 299 (199), frame 300, 301 to 511 (211).
    const Case cases[] = {
        {{100, 300}, {100, 1, 199, 1, 211}},
        {{100, 300, 0}, {1, 99, 1, 199, 1, 211}},
        {{}, {512}},
        {{700}, {511, 1}}, // moved to the last frame
    };
    for (const auto& c : cases)
    {
        values.log.clear();
        // Each offset gets its own property, because a second change to the same one would replace
        // the first. false means the change keeps its offset instead of waiting for a beat.
        for (size_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_FALSE(instance.addSyncParameterSetEvent(props[i], 0.5f + 0.1f * i, c.offsets[i]));
        EXPECT_EQ(runBlock(512), c.lengths);
        // Each change lands at the start of its sub-block, at its own offset.
        ASSERT_EQ(values.log.size(), c.offsets.size());
        for (const auto& entry : values.log)
        {
            // Changes arrive by offset, not in the order they were queued, so the property tells
            // which entry this is.
            const size_t i =
                static_cast<size_t>(std::find(props.begin(), props.end(), entry.property) - props.begin());
            EXPECT_EQ(entry.position, std::min(c.offsets[i], 511));
            EXPECT_FLOAT_EQ(entry.value, 10.0f * (0.5f + 0.1f * i));
        }
    }
}

TEST_F(QueueFixture, LaterChangeReplacesQueuedOne)
{
    instance.addSyncParameterSetEvent(props[0], 0.2f, 10);
    instance.addSyncParameterSetEvent(props[1], 0.3f, 20);
    instance.addSyncParameterSetEvent(props[0], 0.9f, 40);
    // The replaced change leaves no cut at 10: 20 frames, frame 20, 21 to 39 (19), frame 40, 41 to
    // 63 (23).
    EXPECT_EQ(runBlock(64), (std::vector<int>{20, 1, 19, 1, 23}));
    ASSERT_EQ(values.log.size(), 2u);
    EXPECT_EQ(values.log[0].property, props[1]);
    EXPECT_EQ(values.log[1].property, props[0]);
    EXPECT_EQ(values.log[1].position, 40);
    EXPECT_FLOAT_EQ(values.log[1].value, 9.0f);
}

TEST_F(QueueFixture, NullPropertyQueuesNothing)
{
    EXPECT_FALSE(instance.addSyncParameterSetEvent(nullptr, 0.5f, 3));
    EXPECT_EQ(runBlock(16), std::vector<int>{16});
}

TEST_F(QueueFixture, EditGesturesOnlyForAutomatableProperties)
{
    RecordingCallback callback;
    RecordingInstance host(&callback);
    props[1]->setValue(5.0f);
    host.beginEdit(props[1]);
    host.performEdit(props[1]);
    host.endEdit(props[1]);
    host.beginEdit(props[2]);
    host.performEdit(props[2]);
    host.endEdit(props[2]);
    host.performEdit(static_cast<ParameterProperty*>(nullptr));
    // Three edits, all from property 1: the one that is not automatable and the null add nothing.
    // Its value 5 in a range of 0 to 10 is reported as 0.5.
    ASSERT_EQ(callback.edits.size(), 3u);
    EXPECT_EQ(callback.edits[0].kind, 'b');
    EXPECT_EQ(callback.edits[1].kind, 'p');
    EXPECT_EQ(callback.edits[1].index, 1);
    EXPECT_FLOAT_EQ(callback.edits[1].value, 0.5f);
    EXPECT_EQ(callback.edits[2].kind, 'e');
}

TEST(BeatArithmetic, SamplesToNextBeat)
{
    // A beat is 60 / 120 * 44100 = 22050 samples; the 0.75 of it that is left is 16537.5, which
    // comes out as 16538.
    EXPECT_EQ(Helpers::getSamplesToNextBeat(120, 0.25, 44100), 16538);
    // A tempo of 5 is treated as 10.
    EXPECT_EQ(Helpers::getSamplesToNextBeat(5, 0.25, 44100), Helpers::getSamplesToNextBeat(10, 0.25, 44100));
    EXPECT_EQ(Helpers::getSamplesToNextBeat(120, 1.0, 44100), 22050); // on a beat: a whole beat
    EXPECT_EQ(Helpers::getSamplesToNexBeat(11025, 120, 44100, Helpers::kBeatQuarter), 11025);
    // On a boundary this function answers 0, whereas getSamplesToNextBeat() answers a whole beat,
    // so the two can't be swapped.
    EXPECT_EQ(Helpers::getSamplesToNexBeat(22050, 120, 44100, Helpers::kBeatQuarter), 0);
    EXPECT_EQ(Helpers::getSamplesToNexBeat(0, 120, 44100, Helpers::kBeatEighth), 0);
    // Before the time line's start the same fraction rule holds.
    EXPECT_EQ(Helpers::getSamplesToNexBeat(-11025, 120, 44100, Helpers::kBeatQuarter), 11025);
    // Nonsense transport never divides by zero.
    EXPECT_EQ(Helpers::getSamplesToNexBeat(100, 0, 44100, Helpers::kBeatQuarter), 0);
    EXPECT_EQ(Helpers::getSamplesToNextBeat(120, 1e300, 44100), 0);
}

TEST_F(QueueFixture, BeatSyncMovesChangesToTheNextBeat)
{
    instance.setAutomationSyncResolution(kAutomationSync8th);
    // true says the change waits for a beat: its offset 0 is not used.
    EXPECT_TRUE(instance.addSyncParameterSetEvent(props[0], 1.0f, 0));
    CHostTimeInfo time;
    time.playing = true;
    time.tempo = 120;
    time.samplePosition = 5512.5; // half an eighth (11025 samples) before the next boundary
    instance.prepareSyncParameterSet(time, 8192);
    int n = 8192;
    instance.syncSetParameters(n);
    // 11025 - 5512.5 = 5512.5 samples remain, cut to 5512. The block of 8192 is long enough to
    // reach the boundary, so the first sub-block ends there.
    EXPECT_EQ(n, 5512);
    instance.clearSyncSetEvents();
    instance.setAutomationSyncResolution(kAutomationSyncOff);
}
