// The adapter linked directly: the side-chain host rule, pieces without allocation, edit gestures,
// the echo suppression and hosts that answer nothing.
#include "hosts/vst2/ArvoVST.h"

#include "core/params/ParameterProperty.h"
#include "core/plugin/VerdanPlugin.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/hosts/Vst2Host.h"
#include "effects/passthrough/PassThroughFX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace ZhTest::Vst2Host;

namespace
{
// A host callback that answers everything with 0 but its version.
intptr_t silentHost(AEffect*, int32 opcode, int32, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Puts an ArvoVST together with a test Host without loading a plug-in module. The adapter keeps a
// raw pointer to the host in its AEffect, so the Host must be declared first and outlive this
// object.
struct Direct
{
    explicit Direct(Host& host, int32 block = 512)
    {
        // The AEffect's user field can only be filled once the adapter exists, so until then
        // constructingHost() is what names the host. It is cleared straight afterwards, so a later
        // construction does not pick up this host.
        constructingHost() = &host;
        fx.reset(new ArvoVST(&Host::callback));
        constructingHost() = nullptr;
        fx->getAeffect()->user = &host;
        fx->setSampleRate(44100.0f);
        fx->setBlockSize(block);
        fx->resume();
    }
    CPassThroughFX* effect() const
    {
        // Neither static_cast is checked at run time, so this holds only while the effect linked
        // into the test is CPassThroughFX.
        return static_cast<CPassThroughFX*>(static_cast<CVerdan_ArvoPlugin*>(fx->getInstance())->getEffect());
    }
    // The host addresses parameters by automation index, which need not equal the effect's own
    // kTrim number, so tests pass this value to setParameter and the edit calls.
    int32 trim() const { return static_cast<int32>(effect()->getParameterProperty(CPassThroughFX::kTrim)->getAutomationIndex()); }
    std::unique_ptr<ArvoVST> fx;
};

// Four channel buffers of equal length: a and b are the main pair, c and d the extra pair that an
// adapter with four inputs reads.
struct Stereo
{
    explicit Stereo(int n, float value = 0.0f) : a(n, value), b(n, value), c(n, value), d(n, value) {}
    std::vector<float> a, b, c, d;
    float* ptrs[4] = {};
    // The pointers are taken anew on each call, so they stay right after a vector has been
    // reassigned or the object copied. The returned array belongs to this object and must not
    // outlive it.
    float** get()
    {
        ptrs[0] = a.data();
        ptrs[1] = b.data();
        ptrs[2] = c.data();
        ptrs[3] = d.data();
        return ptrs;
    }
};
} // namespace

TEST(Vst2Adapter, SidechainInputDependsOnTheHost)
{
    struct Case
    {
        const char* product;
        int32 vendorVersion;
        int32 expectedInputs;
    };
    // Only the first row loses the extra pair. The same name at 7000 or 8000 keeps four inputs,
    // and so does the longer name at 6500, so neither name nor version decides alone.
    const Case cases[] = {
        {"Cubase", 6500, 2}, {"cubase", 7000, 4}, {"CUBASE", 8000, 4}, {"Cubase Pro", 6500, 4},
        {"Ardour", 6500, 4}, {"", 0, 4},
    };
    // Set before any Direct is built, because the input count is read right after construction.
    CPassThroughFX::sHasSidechain = true;
    for (const Case& c : cases)
    {
        Host host;
        host.product = c.product;
        host.vendorVersion = c.vendorVersion;
        Direct d(host, 64);
        EXPECT_EQ(d.fx->getAeffect()->numInputs, c.expectedInputs) << c.product << " " << c.vendorVersion;
        if (c.expectedInputs == 4)
        {
            // The extra pair reaches the effect as its side-chain.
            Stereo in(64, 0.5f), out(64);
            // A level different from the main pair's 0.5 shows which pair arrived. Both values are
            // exact in binary, so the comparison below can use plain equality.
            in.c.assign(64, 0.75f);
            d.fx->processReplacing(in.get(), out.get(), 64);
            EXPECT_GT(d.effect()->sideChainCalls.load(), 0);
            EXPECT_EQ(d.effect()->lastSideChainSample, 0.75f);
        }
    }
    // The flag is static and would carry over into later tests. The checks above are EXPECTs,
    // which do not leave the test on failure, so this reset is still reached.
    CPassThroughFX::sHasSidechain = false;
}

TEST(Vst2Adapter, LongBlockRunsInPiecesOfTheSetSizeWithoutAllocating)
{
    Host host;
    VstTimeInfo time{};
    time.samplePos = 1000;
    time.sampleRate = 44100;
    time.tempo = 120;
    time.flags = kVstTransportPlaying | kVstTempoValid;
    host.time = &time;
    Direct d(host, 64);
    Stereo in(300, 0.25f), out(300);
    // One ordinary block runs before the watch starts, so set-up done on first use is not counted;
    // its calls are subtracted through the baseline below.
    d.fx->processReplacing(in.get(), out.get(), 64);
    const long calls = d.effect()->processCalls.load();
    ZhTest::AllocationWatch watch;
    d.fx->processReplacing(in.get(), out.get(), 300);
    EXPECT_EQ(watch.count(), 0);
    EXPECT_EQ(d.effect()->largestFrames, 64);
    EXPECT_EQ(d.effect()->processCalls.load() - calls, 5) << "four pieces of 64 and one of 44";
    // The host's time record still says 1000 for this second call, so the last piece starts after
    // 4 * 64 = 256 samples, at 1256.
    EXPECT_EQ(d.effect()->lastSamplePosition, 1000 + 256) << "each piece starts where the last ended";
    EXPECT_EQ(d.fx->getBlockSize(), 64);
}

TEST(Vst2Adapter, EditGesturesReachTheHostAndItsEchoIsIgnored)
{
    Host host;
    Direct d(host);
    const int32 trim = d.trim();
    ASSERT_GE(trim, 0);
    // A host that writes the reported value straight back, with a twist.
    host.onAutomate = [&](int32 index, float) { d.fx->getAeffect()->setParameter(d.fx->getAeffect(), index, 0.9f); };
    Arvo::ArvoOS* instance = d.fx->getInstance();
    instance->beginEdit(trim);
    // The host's callback runs inside this call and writes 0.9 back before it returns, so the
    // adapter meets the echo while its own report is still under way.
    instance->performEdit(trim, 0.3f);
    instance->endEdit(trim);
    EXPECT_EQ(host.count(audioMasterBeginEdit), 1);
    EXPECT_EQ(host.count(audioMasterEndEdit), 1);
    const auto reported = host.automated();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, trim);
    EXPECT_FLOAT_EQ(reported[0].second, 0.3f);
    EXPECT_NE(d.fx->getParameter(trim), 0.9f) << "the write from inside our report is the host's echo";

    // A change that does not come from the host is reported once; the host's own write is not.
    host.onAutomate = nullptr;
    host.forget();
    // This goes to the property directly and not through the adapter, yet the report must have
    // reached the host by the time the call returns.
    d.effect()->getParameterProperty(CPassThroughFX::kTrim)->setValue_Normalized(0.6f);
    ASSERT_EQ(host.automated().size(), 1u);
    EXPECT_FLOAT_EQ(host.automated()[0].second, 0.6f);
    d.fx->setParameter(trim, 0.4f);
    EXPECT_EQ(host.automated().size(), 1u);
    EXPECT_FLOAT_EQ(d.fx->getParameter(trim), 0.4f);
    // Negative indices go nowhere.
    EXPECT_EQ(instance->getCallback()->CB_beginEdit(-1), 0);
}

TEST(Vst2Adapter, HostsThatAnswerNothing)
{
    // The cast gives both list entries the same type; a bare nullptr beside a function pointer
    // would not let the loop deduce one.
    for (HostCallback callback : {static_cast<HostCallback>(nullptr), &silentHost})
    {
        ArvoVST fx(callback);
        fx.setSampleRate(48000.0f);
        fx.setBlockSize(128);
        fx.resume();
        EXPECT_EQ(fx.getAeffect()->uniqueID, fourCC("Xpth"));
        Stereo in(128, 0.5f), out(128);
        fx.processReplacing(in.get(), out.get(), 128);
        Arvo::ArvoOS* instance = fx.getInstance();
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getCurrentHostTempo(), 120.0f) << "the fallback transport";
        EXPECT_STREQ(instance->getHostedPluginType(), "VST2");
        instance->beginEdit(0);
        instance->performEdit(0, 0.5f);
        instance->endEdit(0);
        instance->giveHostIdleTime();
        char text[64] = "untouched";
        EXPECT_EQ(instance->getCallback()->CB_getHostProductString(text), 0);
    }
}

TEST(Vst2Adapter, HostTempoAndMidi)
{
    Host host;
    VstTimeInfo time{};
    time.tempo = 97.5;
    time.flags = kVstTempoValid;
    host.time = &time;
    Direct d(host);
    EXPECT_EQ(d.fx->getInstance()->getCurrentHostTempo(), 97.5f);
    // The adapter sees this through the pointer the host already holds. kVstTempoValid stays set,
    // so it is the zero itself that leads to the fallback.
    time.tempo = 0.0;
    EXPECT_EQ(d.fx->getInstance()->getCurrentHostTempo(), 120.0f) << "a record without a tempo";

    // MIDI and other events are taken without harm, more than the queue holds too.
    std::vector<VstMidiEvent> midi(ArvoVST::kMidiQueueCapacity + 10);
    std::vector<VstEvent*> pointers;
    for (auto& m : midi)
    {
        m = VstMidiEvent{};
        m.type = kVstMidiType;
        m.byteSize = sizeof(VstMidiEvent);
        // A note-on for channel 1, key 60, velocity 100. The cast is needed because 0x90 does not
        // fit a signed char.
        m.midiData[0] = static_cast<char>(0x90);
        m.midiData[1] = 60;
        m.midiData[2] = 100;
        // The midi vector got its full size up front and does not grow, so these addresses stay
        // valid until processEvents has run.
        pointers.push_back(reinterpret_cast<VstEvent*>(&m));
    }
    VstEvent sysex{};
    sysex.type = kVstSysExType;
    pointers.push_back(&sysex);
    pointers.push_back(nullptr);
    // VstEvents declares only a short array at its end, so the list is built in raw memory with
    // room for every pointer behind the header.
    auto list = std::make_unique<char[]>(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(list.get());
    events->numEvents = static_cast<int32>(pointers.size());
    std::memcpy(events->events, pointers.data(), pointers.size() * sizeof(VstEvent*));
    EXPECT_EQ(d.fx->processEvents(events), 1);
    // A block is run afterwards so that the filled queue also passes through the audio path.
    Stereo in(64), out(64);
    d.fx->processReplacing(in.get(), out.get(), 64);
}
