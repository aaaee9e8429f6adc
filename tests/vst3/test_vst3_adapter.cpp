// The adapter linked directly, where the host cannot see: edit gestures, callbacks and curves.
#include "hosts/vst3/ArvoVST3Parameter.h"
#include "hosts/vst3/Arvo_VST3.h"
#include "tests/hosts/Vst3Host.h"

#include "core/params/ParameterPropertySetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ZhTest;

namespace
{
// Brings an adapter through the host's start-up order: initialize, component handler, processing
// setup, activation. The handler and the host are members, so they still exist while the
// destructor body terminates the adapter.
struct Adapter
{
    ComponentHandler handler;
    HostApplication host;
    // Reference counted: the destructor gives this reference back with release() and never deletes
    // the object itself.
    Arvo_VST3* fx = new Arvo_VST3(0);
    Adapter()
    {
        // Fatal gtest assertions cannot be used in a constructor, so a failed start-up step is
        // reported but the test goes on.
        EXPECT_EQ(fx->initialize(&host), kResultOk);
        fx->setComponentHandler(&handler);
        // Blocks may be up to 256 samples long; the tests process 64.
        ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
        EXPECT_EQ(fx->setupProcessing(setup), kResultOk);
        EXPECT_EQ(fx->setActive(1), kResultOk);
    }
    ~Adapter()
    {
        fx->terminate();
        fx->release();
    }
    // Returns the id of the first parameter whose title matches, or kNoParamId, which a caller
    // should rule out before using the id.
    ParamID find(const char* title)
    {
        for (int32 i = 0; i < fx->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            fx->getParameterInfo(i, info);
            if (toUtf8(info.title) == title) return info.id;
        }
        return kNoParamId;
    }
    // Processes one stereo block of 64 samples in place: input and output share the same channel
    // pointers. Both arguments may be null, which stands for a host that sends no changes or no
    // context.
    tresult run(IParameterChanges* changes, ProcessContext* context = nullptr)
    {
        std::vector<float> l(64, 0.1f), r(64, 0.1f);
        float* ch[2] = {l.data(), r.data()};
        AudioBusBuffers in{2, 0, {ch}}, out{2, 0, {ch}};
        ProcessData d{};
        d.numSamples = 64;
        d.numInputs = d.numOutputs = 1;
        d.inputs = &in;
        d.outputs = &out;
        d.inputParameterChanges = changes;
        d.processContext = context;
        return fx->process(d);
    }
    bool saw(const std::string& call)
    {
        return std::find(handler.calls.begin(), handler.calls.end(), call) != handler.calls.end();
    }
};

// The curve as published, in double precision, independent of the property's own code.
double curvePlain(double x, double k, double lo, double hi)
{
    // Both branches run from 0 at x = 0 to 1 at x = 1, and k = 0 gives a straight line. At x =
    // 0.5, k = -0.6 gives 0.8 / 1.3 = 0.615 and k = 0.6 gives 1 - 0.8 / 1.3 = 0.385, so the sign
    // decides which way the curve bends.
    const double f = k < 0 ? (1 - k) * x / (1 - k * x) : 1 - (1 + k) * (1 - x) / (k * (1 - x) + 1);
    return lo + (hi - lo) * f;
}
} // namespace

TEST(Vst3Adapter, EditorGestureMutesHostAutomationOfThatParameter)
{
    Adapter a;
    const ParamID trim = a.find("Trim 0");
    ASSERT_NE(trim, kNoParamId);
    EXPECT_EQ(a.fx->CB_beginEdit(static_cast<int>(trim)), 1);
    EXPECT_TRUE(a.saw("begin " + std::to_string(trim)));
    ParameterChanges changes;
    // The same queue is played twice, during the gesture and after it, so only the gesture can
    // account for the different results.
    changes.add(trim, 0, 0.1);
    ASSERT_EQ(a.run(&changes), kResultOk);
    EXPECT_NEAR(a.fx->getParamNormalized(trim), 0.5, 1e-6) << "automation ignored while dragging";
    a.fx->CB_performEdit(static_cast<int>(trim), 0.75f);
    EXPECT_TRUE(a.saw("perform " + std::to_string(trim) + " 0.75"));
    EXPECT_EQ(a.fx->CB_endEdit(static_cast<int>(trim)), 1);
    EXPECT_TRUE(a.saw("end " + std::to_string(trim)));
    // With the gesture over, the queued 0.1 takes effect and replaces the edited value.
    ASSERT_EQ(a.run(&changes), kResultOk);
    EXPECT_NEAR(a.fx->getParamNormalized(trim), 0.1, 1e-6);
    // An index without a parameter, too large or negative, is answered with 0 instead of reaching
    // the host.
    EXPECT_EQ(a.fx->CB_beginEdit(100000), 0);
    EXPECT_EQ(a.fx->CB_endEdit(-1), 0);
}

TEST(Vst3Adapter, CallbacksAskTheHostToRestart)
{
    Adapter a;
    EXPECT_EQ(a.fx->CB_ioChanged(), 1);
    // The whole recorded call is compared, so a flag added to or missing from the restart mask
    // fails here.
    EXPECT_TRUE(a.saw("restart 26"));
    a.fx->CB_parameterInfoChanged("x");
    EXPECT_TRUE(a.saw("restart 20"));
    EXPECT_EQ(a.fx->CB_updateHostDisplay(), 1);
    EXPECT_TRUE(a.saw("unit 0"));
    // The handler's record holds the list id in decimal, hence the conversion of the hex constant.
    EXPECT_TRUE(a.saw("programs " + std::to_string(0x506C7374) + " -1"));
    // Asking the handler for its unit interface takes a reference on the same object. If it were
    // not given back, the count would grow with every display update.
    EXPECT_EQ(a.handler.refs.load(), 2u) << "the unit handler is released again, the component handler kept";
    EXPECT_EQ(a.fx->CB_getHostedPluginType(), 2);
    EXPECT_EQ(a.fx->CB_setNumStereoInputs(2), 0);
    EXPECT_EQ(a.fx->CB_setOutputLatency(123), 1);
    EXPECT_EQ(a.fx->getLatencySamples(), 123u);
    EXPECT_EQ(std::string(a.fx->getInstance()->getHostedPluginType()), "VST3");
}

TEST(Vst3Adapter, ProgramChangeGoesThroughSetParamNormalized)
{
    Adapter a;
    EXPECT_EQ(a.fx->setParamNormalized(Arvo_VST3::kProgramParamId, 1.0), kResultOk);
    EXPECT_EQ(a.fx->getInstance()->getCurrentProgram(), 1);
    EXPECT_TRUE(a.saw("restart 4"));
    // From the host's parameter queues the program parameter never changes.
    ParameterChanges changes;
    changes.add(Arvo_VST3::kProgramParamId, 0, 0.0);
    // The block still succeeds: the queued program change is ignored, not refused.
    ASSERT_EQ(a.run(&changes), kResultOk);
    EXPECT_EQ(a.fx->getInstance()->getCurrentProgram(), 1);
}

// Three cases with three different answers: 10 before any block, the context's tempo after a block
// that has one, and 1 after a block without a context. The last shows that the 133 is not
// remembered.
TEST(Vst3Adapter, HostTempoComesFromTheLastBlock)
{
    Adapter a;
    EXPECT_EQ(a.fx->CB_getHostTempo(), 10.0f);
    ProcessContext context{};
    context.tempo = 133.0;
    context.sampleRate = 48000.0;
    // A context's tempo counts only when kTempoValid is set in its state.
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    ASSERT_EQ(a.run(nullptr, &context), kResultOk);
    EXPECT_EQ(a.fx->CB_getHostTempo(), 133.0f);
    ASSERT_EQ(a.run(nullptr, nullptr), kResultOk);
    EXPECT_EQ(a.fx->CB_getHostTempo(), 1.0f);
}

TEST(Vst3Adapter, GetStateFailsWhenTheStreamRefusesBytes)
{
    // Reports success while taking no bytes, so getState can notice the failure only by checking
    // the written count, not the result code.
    struct FullStream : MemoryStream
    {
        tresult write(void*, int32, int32* written) override
        {
            if (written) *written = 0;
            return kResultOk;
        }
    } full;
    Adapter a;
    EXPECT_EQ(a.fx->getState(&full), kResultFalse);
}

TEST(Vst3Parameter, CurveAndTextsFollowTheProperty)
{
    // A straight curve and one bent each way, so both branches of curvePlain are compared.
    for (float k : {0.0f, 0.6f, -0.6f})
    {
        SCOPED_TRACE(k);
        const Arvo::ParameterPropertySetup row = {"t",    "Time", "T", 1.0f, 1000.0f, 100.0f,
                                                  100.0f, true,   k,   0,    7};
        Arvo::ParameterProperty property;
        property.setup(&row);
        ArvoVST3Parameter p(&property, 3, ArvoVST3Parameter::Kind::Plain, 0);
        for (double x : {0.0, 0.1, 0.5, 0.9, 1.0})
        {
            // The tolerance is one whole unit on a range of 1 to 1000, which leaves room for the
            // property's float arithmetic.
            EXPECT_NEAR(p.toPlain(x), curvePlain(x, k, 1, 1000), 1e-3 * 1000) << x;
            EXPECT_NEAR(p.toNormalized(curvePlain(x, k, 1, 1000)), x, 1e-4) << x;
        }
        EXPECT_EQ(p.getInfo().flags, ParameterInfo::kCanAutomate);
        // The default is given as the plain value 100 and has to pass through the same curve to
        // become normalized.
        EXPECT_NEAR(p.getInfo().defaultNormalizedValue, p.toNormalized(100.0), 1e-6);

        // The parameter follows the property; its own setNormalized skips itself as listener.
        property.setValue(500.0f);
        EXPECT_NEAR(p.getNormalized(), p.toNormalized(500.0), 1e-6);
        p.setNormalized(0.25);
        EXPECT_NEAR(property.getCurrentValue(), curvePlain(0.25, k, 1, 1000), 1e-3 * 1000);
        // While editing, a value from the host side must not reach the property: it stays where
        // 0.25 put it, although 0.75 was sent.
        p.setEditing(true);
        p.setNormalized(0.75);
        EXPECT_NEAR(property.getCurrentValue(), curvePlain(0.25, k, 1, 1000), 1e-3 * 1000);
        p.setEditing(false);
        // The parameter is declared after the property and so destroyed first. Without this the
        // property would keep a pointer to a dead listener.
        property.ForgetListener(&p);
    }
}

TEST(Vst3Adapter, EventsOfEveryKindAreTakenOrSkippedSafely)
{
    Adapter a;
    EventList events;
    Event e{};
    e.type = Event::kNoteOnEvent;
    // The offset lies before the block, and channel, pitch and velocity all exceed their normal
    // ranges (0 to 15, 0 to 127, 0 to 1). The block must still be processed.
    e.sampleOffset = -3;
    e.noteOn.channel = 17;
    e.noteOn.pitch = 300;
    e.noteOn.velocity = 2.0f;
    events.events.push_back(e);
    e = Event{};
    e.type = Event::kNoteOffEvent;
    e.noteOff.pitch = 60;
    events.events.push_back(e);
    const uint8 sysex[6] = {0xF0, 1, 2, 3, 4, 0xF7};
    e = Event{};
    e.type = Event::kDataEvent;
    e.data.size = 6;
    e.data.bytes = sysex;
    events.events.push_back(e);
    // The size stays 6, so it cannot be used alone to decide whether there are bytes to read.
    e.data.bytes = nullptr; // a host that sends a data event without bytes
    events.events.push_back(e);
    e = Event{};
    e.type = Event::kPolyPressureEvent;
    events.events.push_back(e);
    for (int i = 0; i < 3000; ++i) // more than the queue holds: the rest is dropped, nothing grows
        events.events.push_back(events.events[1]);
    // The block is built by hand because Adapter::run passes no events.
    std::vector<float> l(64, 0.1f), r(64, 0.1f);
    float* ch[2] = {l.data(), r.data()};
    AudioBusBuffers in{2, 0, {ch}}, out{2, 0, {ch}};
    ProcessData d{};
    d.numSamples = 64;
    d.numInputs = d.numOutputs = 1;
    d.inputs = &in;
    d.outputs = &out;
    d.inputEvents = &events;
    EXPECT_EQ(a.fx->process(d), kResultOk);
    // A second block with the same list shows that processing goes on after the queue has been
    // overfilled.
    EXPECT_EQ(a.fx->process(d), kResultOk);
}
