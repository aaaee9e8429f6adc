// The AAX adapter linked directly, where the host cannot see: edit gestures and their echo, the
// callbacks, the block time and side-chain routing, sub-blocks of a long buffer.
#include "hosts/aax/Arvo_AAX_Wrapper.h"
#include "hosts/common/HostBlock.h"
#include "tests/hosts/AaxHost.h"
#include "tests/hosts/HostTestSupport.h"
#include "effects/passthrough/PassThroughFX.h"

#include "core/params/ParameterProperty.h"
#include "core/plugin/VerdanPlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ZhAaxTest;
using ZhTest::Stereo;

namespace
{
// Counts change notifications, so a test can tell a host update that reached the property from one
// that was held back.
struct Counter : Arvo::ParameterChangeListener
{
    void parameterChanged(Arvo::ParameterProperty*) override { ++calls; }
    int calls = 0;
};

// Describes, creates and holds one wrapped test effect. collection comes before host because
// members are destroyed in reverse order: the instance goes first, while the descriptor it was
// created from still exists. wrapper is a plain pointer into host and owns nothing.
struct Adapter
{
    Collection collection;
    Instance host;
    Arvo_AAX_Wrapper* wrapper = nullptr;
    explicit Adapter(bool sideChain = false)
    {
        // A static flag shared with every other test in the process, so it is set before the
        // descriptions are collected, and the destructor puts it back to false.
        CPassThroughFX::sHasSidechain = sideChain;
        EXPECT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
        host.sampleRate = 48000.0f;
        EXPECT_TRUE(host.create(*collection.effects.at(0).second));
        // Null when creation failed or made another class; the expectations above record a failure
        // but do not stop the test.
        wrapper = dynamic_cast<Arvo_AAX_Wrapper*>(host.effect);
    }
    ~Adapter() { CPassThroughFX::sHasSidechain = false; }
    const Component& component(int offset) const
    {
        return collection.effects.at(0).second->components.at(offset);
    }
    CPassThroughFX* effect() const
    {
        // Both casts are unchecked and hold because the described effect is the pass-through one.
        return static_cast<CPassThroughFX*>(static_cast<CVerdan_ArvoPlugin*>(wrapper->getInstance())->getEffect());
    }
};
} // namespace

TEST(AaxAdapter, EditsReachTheHostOnceAndTheirEchoIsNotAppliedAgain)
{
    Adapter a;
    ASSERT_NE(a.wrapper, nullptr);
    Arvo::ArvoOS* instance = a.wrapper->getInstance();
    ASSERT_NE(instance, nullptr);
    Arvo::ParameterProperty* trim = nullptr;
    for (int i = 0; i < instance->getParameterCount_automateable(); ++i)
    {
        Arvo::ParameterProperty* p = instance->getParameterProperty_automateable(i);
        const std::string pid = p && p->getID() ? p->getID() : "";
        // The length test comes first because size() - 4 would wrap around on a shorter ID. With
        // several matches the last one wins.
        if (pid.size() > 4 && pid.compare(pid.size() - 4, 4, "Trim") == 0) trim = p;
    }
    ASSERT_NE(trim, nullptr) << "the test effect's trim";
    const int index = static_cast<int>(trim->getAutomationIndex());
    Counter counter;
    trim->AddListener(&counter, false);

    instance->beginEdit(index);
    instance->performEdit(index, 0.75f);
    instance->endEdit(index);
    const std::string id = trim->getID();
    EXPECT_EQ(a.host.requests,
              (std::vector<std::string>{"touch " + id, "set " + id + " 0.750000", "release " + id}));
    EXPECT_EQ(counter.calls, 0) << "the host's echo during the edit is not applied";
    EXPECT_NEAR(a.host.value(id), 0.75, 1e-6) << "the host sees the edited value";

    // Later host updates do reach the property.
    ASSERT_EQ(a.host.set(id, 0.25), AAX_SUCCESS);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_NEAR(trim->getCurrentValue_normalized(), 0.25, 1e-6);

    // Indices outside the table are ignored.
    a.host.requests.clear();
    const int count = instance->getParameterCount_automateable();
    for (int bad : {-1, count, count + 5})
    {
        EXPECT_EQ(a.wrapper->CB_beginEdit(bad), 0);
        a.wrapper->CB_performEdit(bad, 0.5f);
        EXPECT_EQ(a.wrapper->CB_endEdit(bad), 0);
    }
    EXPECT_TRUE(a.host.requests.empty());
    // counter is destroyed before the adapter, being declared after it, so the property has to
    // drop its pointer first.
    trim->ForgetListener(&counter);
}

TEST(AaxAdapter, CallbacksAndTheMasterBypass)
{
    Adapter a;
    EXPECT_EQ(a.wrapper->CB_getHostedPluginType(), 5);
    EXPECT_STREQ(a.wrapper->getInstance()->getHostedPluginType(), "AAX");
    a.host.transport.tempo = 133.0;
    EXPECT_FLOAT_EQ(a.wrapper->CB_getHostTempo(), 133.0f);
    char text[64] = "untouched";
    EXPECT_EQ(a.wrapper->CB_getHostProductString(text), 1);
    EXPECT_STREQ(text, "ZhAaxTestHost");
    // Works on the buffer the product call filled, so finding the product name again shows that
    // nothing was written.
    EXPECT_EQ(a.wrapper->CB_getHostVendorString(text), 0);
    EXPECT_STREQ(text, "ZhAaxTestHost") << "left untouched";
    EXPECT_EQ(a.wrapper->CB_getHostVendorVersion(), -1);
    EXPECT_EQ(a.wrapper->CB_setOutputLatency(77), 1);
    EXPECT_EQ(a.host.latency, 77);
    EXPECT_EQ(a.wrapper->CB_updateHostDisplay(), 0);
    EXPECT_EQ(a.wrapper->CB_ioChanged(), 0);

    // The framework's bypass is the host's master bypass and switches the instance.
    ASSERT_TRUE(a.host.bind(a.component(2)));
    ASSERT_EQ(a.host.set("kBypass", 1.0), AAX_SUCCESS);
    EXPECT_TRUE(a.wrapper->getInstance()->getBypass());
    a.host.effect->GenerateCoefficients();
    float packet = 0.0f;
    // The packet is raw bytes; copying them reads the float without an alignment or aliasing
    // problem.
    std::memcpy(&packet, a.host.packets.at(0).data(), sizeof(packet));
    EXPECT_EQ(packet, 1.0f) << "the bypass value goes to field 0";
    ASSERT_EQ(a.host.set("kBypass", 0.0), AAX_SUCCESS);
    EXPECT_FALSE(a.wrapper->getInstance()->getBypass());
}

TEST(AaxAdapter, BlockTimeAndSubBlocksOfALongBuffer)
{
    Adapter a;
    ASSERT_TRUE(a.host.bind(a.component(2)));
    const int n = 3000;
    Stereo in(n), out(n);
    struct Case
    {
        int64_t location;
        double expectedPosition;
    };
    // A negative location counts as position 0, so the last pieces of the two cases start at 50048
    // and 2048.
    for (const Case c : {Case{48000, 48000.0}, Case{-100, 0.0}})
    {
        a.host.transport.location = c.location;
        a.host.transport.tempo = 120.0;
        const int before = a.effect()->processCalls.load();
        a.host.process(in.get(), out.get(), n);
        EXPECT_LE(a.effect()->largestFrames, Arvo_AAX_Wrapper::kBlockSize) << "no piece beyond the block size";
        EXPECT_EQ(a.effect()->processCalls.load() - before, 3) << "1024 + 1024 + 952";
        EXPECT_EQ(a.effect()->lastFrames, n - 2 * Arvo_AAX_Wrapper::kBlockSize);
        // The last piece starts two block sizes on.
        EXPECT_DOUBLE_EQ(a.effect()->lastSamplePosition, c.expectedPosition + 2 * Arvo_AAX_Wrapper::kBlockSize);
    }

    // Tempo 120 at 48000 Hz, 48000 frames in: beat 2.0, and 0 to the next beat.
    Arvo::CHostTimeInfo time;
    const double rate = 48000.0;
    time.samplePosition = 48000.0;
    // At 120 beats a minute a beat lasts 60 / 120 * 48000 = 24000 samples, and 48000 / 24000 = 2.
    time.musicalPosition = time.samplePosition / (60.0 / 120.0 * rate);
    EXPECT_DOUBLE_EQ(time.musicalPosition, 2.0);
}

TEST(AaxAdapter, SideChainRoutingInEveryLayout)
{
    Adapter a(true);
    ASSERT_TRUE(a.wrapper->getDescription().hasSidechain);
    const int n = 64;
    // index is the input slot handed to the process call as the side-chain. With 0 or a slot that
    // does not exist the effect is expected to see the left main input, 0.25, and not the 0.5 of
    // the right.
    struct Case
    {
        int component;
        int mainChannels;
        int32_t index;
        float expectedSide; // last side-chain sample the effect saw
    };
    // main 0.25 (and 0.5 on the right of a stereo input), side-chain 0.75
    const Case cases[] = {
        {2, 2, 2, 0.75f}, {2, 2, 0, 0.25f}, {2, 2, 5, 0.25f}, // an index past the inputs is not read
        {1, 1, 1, 0.75f}, {1, 1, 0, 0.25f}, {0, 1, 1, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.component << " index " << c.index);
        ASSERT_TRUE(a.host.bind(a.component(c.component)));
        std::vector<float> l(n, 0.25f), r(n, 0.5f), side(n, 0.75f);
        // The side-chain follows the main inputs: slot 1 for a mono layout, slot 2 for a stereo
        // one. Slot 2 is filled in both cases, so the array has no null entry.
        float* inputs[3] = {l.data(), c.mainChannels == 2 ? r.data() : side.data(), side.data()};
        Stereo out(n);
        const int calls = a.effect()->sideChainCalls.load();
        a.host.process(inputs, out.get(), n, c.index);
        // Neighbouring cases expect the same 0.25, so a value left from the case before would pass
        // unnoticed; the higher call count shows that this one is new.
        EXPECT_GT(a.effect()->sideChainCalls.load(), calls);
        EXPECT_FLOAT_EQ(a.effect()->lastSideChainSample, c.expectedSide);
    }
}
