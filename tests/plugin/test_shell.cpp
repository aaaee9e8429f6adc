// The effect shell around the pass-through effect, the plug-in list and the host chunk.

#include "core/params/ParameterProperty.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "tests/os/TempHome.h"
#include "effects/passthrough/PassThroughFX.h"

#include "widgets/editor/CFXGenericEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <xmmintrin.h>

namespace
{

// Records the reported latencies in order, so that a test can check the latest report with back().
struct TestCallback : Arvo::ArvoCallback
{
    int CB_setOutputLatency(int samples) override
    {
        latencies.push_back(samples);
        return 1;
    }
    std::vector<int> latencies;
};

struct Stereo
{
    explicit Stereo(size_t n, unsigned seed = 0, float amplitude = 0.5f) : l(n), r(n)
    {
        // Seed 0 leaves both channels silent. Another seed gives noise that is the same on each
        // run, so failures can be repeated.
        if (seed == 0) return;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> d(-amplitude, amplitude);
        for (size_t i = 0; i < n; ++i)
        {
            l[i] = d(rng);
            r[i] = d(rng);
        }
    }
    std::vector<float> l, r;
};

// Creates the shell through the bundle's own factory and drives it directly, without a host. The
// effect pointer is borrowed from the shell and is valid as long as the shell lives.
struct ShellFixture : ::testing::Test
{
    void SetUp() override
    {
        // The flag is static and outlives a test, so it is cleared before and after each one;
        // otherwise the side-chain test could change the tests that follow it.
        CPassThroughFX::sHasSidechain = false;
        shell.reset(static_cast<CVerdan_ArvoPlugin*>(createArvoInstance(&callback, 0)));
        fx = static_cast<CPassThroughFX*>(shell->getEffect());
    }
    void TearDown() override { CPassThroughFX::sHasSidechain = false; }

    Arvo::ParameterProperty* common(CVerdan_ArvoPlugin::CommonParameter which)
    {
        return shell->getCommonParameter(which);
    }

    // Processes in host blocks of the given size, in place of an adapter.
    void run(Stereo& in, Stereo& out, int block, double startPosition = 0.0)
    {
        const int total = static_cast<int>(in.l.size());
        for (int done = 0; done < total; done += block)
        {
            // The last block may be shorter: 4000 samples in blocks of 512 give seven full blocks
            // and one of 416.
            const int n = std::min(block, total - done);
            float* ins[2] = {in.l.data() + done, in.r.data() + done};
            float* outs[2] = {out.l.data() + done, out.r.data() + done};
            Arvo::AudioBusInformation bus(ins, 1, outs, 1, n);
            // The position advances with the blocks, so the shell sees one continuous stretch of
            // time.
            bus.time.samplePosition = startPosition + done;
            bus.time.tempo = 120;
            shell->processAudio(bus);
        }
    }

    // Compares for exact equality, so it suits paths that must not alter a sample. Pass
    // silentStart as false when earlier audio may still come out during the first delay samples.
    static void expectDelayed(const Stereo& in, const Stereo& out, int delay, bool silentStart = true)
    {
        for (int i = 0; i < delay && silentStart; ++i)
            ASSERT_EQ(out.l[i], 0.0f) << i;
        for (size_t i = delay; i < in.l.size(); ++i)
        {
            ASSERT_EQ(out.l[i], in.l[i - delay]) << i;
            ASSERT_EQ(out.r[i], in.r[i - delay]) << i;
        }
    }

    // Declared before the shell, so it is destroyed after it and the shell's callback pointer
    // stays valid to the end.
    TestCallback callback;
    std::unique_ptr<CVerdan_ArvoPlugin> shell;
    CPassThroughFX* fx = nullptr;
};

} // namespace

TEST(PluginList, DescribesTheBundlesOnePlugin)
{
    Arvo::ArvoPluginList list = getArvoPluginList();
    ASSERT_EQ(list.size(), 1);
    const Arvo::ArvoFX_Description& d = list[0];
    EXPECT_EQ(d.pluginID, 0x58707468); // 'Xpth'
    EXPECT_STREQ(d.name, "PassThrough");
    EXPECT_STREQ(d.productFamily, "Tollanset");
    EXPECT_STREQ(d.vendor, "Tollan");
    EXPECT_STREQ(d.versionString, "1.0.10");
    EXPECT_EQ(d.kind, 1000);
    EXPECT_EQ(d.versionNumber, 65552);
    EXPECT_EQ(d.numStereoInputs, 1);
    EXPECT_EQ(d.numStereoOutputs, 1);
    EXPECT_EQ(d.numPrograms, 1);
    EXPECT_FALSE(d.hasSidechain);

    // The list is fetched again because it takes over the flag at the time of the call.
    CPassThroughFX::sHasSidechain = true;
    EXPECT_TRUE(getArvoPluginList()[0].hasSidechain);
    CPassThroughFX::sHasSidechain = false;
}

TEST(PluginList, CopiesAreIndependentAndGrowByFive)
{
    // Held by pointer so that it can be destroyed in the middle of the test.
    auto copy = std::make_unique<Arvo::ArvoPluginList>();
    Arvo::ArvoPluginList list = getArvoPluginList();
    *copy = list;
    copy->push_back(list[0]);
    EXPECT_EQ(list.size(), 1);
    list[0].name = "Changed";
    EXPECT_STREQ((*copy)[0].name, "PassThrough");
    // With the copy gone the original must still be readable, which fails if the two share
    // storage.
    copy.reset();
    EXPECT_STREQ(list[0].vendor, "Tollan");

    Arvo::ArvoPluginList five;
    for (int i = 0; i < 5; ++i)
        five.push_back(list[0]);
    // Five entries fill the first capacity exactly; the sixth raises it to 10.
    EXPECT_EQ(five.getCapacity(), 5);
    five.push_back(list[0]);
    EXPECT_EQ(five.getCapacity(), 10);
    EXPECT_EQ(five.size(), 6);
}

TEST_F(ShellFixture, ConstructionRegistersCommonParametersAndReportsLatency)
{
    ASSERT_NE(fx, nullptr);
    ASSERT_FALSE(callback.latencies.empty());
    // Checks the last report, since construction may report more than once.
    EXPECT_EQ(callback.latencies.back(), 89);
    EXPECT_EQ(shell->getOutputLatency(), 89);
    EXPECT_EQ(shell->getParameterCount(), 8);
    // One of the eight parameters is left out of automation. The automatable indices therefore run
    // from 0 to 6, with bypass last, and 7 gives null.
    EXPECT_EQ(shell->getParameterCount_automateable(), 7);
    EXPECT_EQ(shell->getParameterProperty(3), common(CVerdan_ArvoPlugin::kInputGain));
    EXPECT_EQ(shell->getParameterProperty("kBypass"), common(CVerdan_ArvoPlugin::kBypass));
    EXPECT_EQ(shell->getParameterPropertyByID(0x4C4D5452), common(CVerdan_ArvoPlugin::kLimiterEnable));
    EXPECT_EQ(shell->getAutomationIndex(common(CVerdan_ArvoPlugin::kBypass)), 6);
    EXPECT_EQ(shell->getParameterProperty_automateable(6), common(CVerdan_ArvoPlugin::kBypass));
    EXPECT_EQ(shell->getParameterProperty_automateable(7), nullptr);
    // The editor shell, with the plain editor for an effect that has none of its own.
    ASSERT_NE(shell->getEditor(), nullptr);
    ASSERT_NE(shell->getInsertFXEditor(), nullptr);
    EXPECT_TRUE(shell->getInsertFXEditor()->isTypeOf("CFXPlainEditor"));
    EXPECT_STREQ(shell->getFXName(), "PassThrough");
    EXPECT_FLOAT_EQ(fx->getTempo(), 120.0f);

    char text[Arvo::kParameterTextSize];
    Arvo::ParameterProperty* release = common(CVerdan_ArvoPlugin::kLimiterRelease);
    // Both 0.9 and 1.0 read as "Auto", so the limit itself still belongs to the automatic range.
    const struct
    {
        float value;
        const char* text;
    } texts[] = {{0.9f, "Auto"}, {1.0f, "Auto"}, {45.0f, "45.00ms"}};
    for (const auto& t : texts)
    {
        release->getStringFromValue(t.value, text, Arvo::kTextAppendUnit);
        EXPECT_STREQ(text, t.text);
    }
}

TEST_F(ShellFixture, LimiterOffGivesTheInputDelayedBy89Samples)
{
    common(CVerdan_ArvoPlugin::kLimiterEnable)->setValue(0.0f);
    // Starts at a value other than 1, so the 1 must have been written by the shell.
    float gr = 0.0f;
    shell->getLimiterGR(gr);
    EXPECT_EQ(gr, 1.0f);
    // The noise reaches 1.5, above full scale, so a limiter still at work would change samples and
    // break the exact comparison.
    Stereo in(4000, 1, 1.5f), out(4000);
    run(in, out, 512);
    expectDelayed(in, out, 89);
    // Shows that the signal went through the effect and not around it.
    EXPECT_GT(fx->processCalls.load(), 0);
}

TEST_F(ShellFixture, LimiterOnPassesQuietSignalAndHoldsLoudOnes)
{
    Stereo in(4096), out(4096);
    // A peak of 0.5 is below the limiter's ceiling, so the signal should come through unchanged
    // except for the delay.
    for (size_t i = 0; i < in.l.size(); ++i)
        in.l[i] = in.r[i] = 0.5f * std::sin(0.05 * i);
    run(in, out, 256);
    // Starts at 89, the first output sample that corresponds to an input. The small tolerance
    // allows for rounding in the limiter path.
    for (size_t i = 89; i < in.l.size(); ++i)
        ASSERT_NEAR(out.l[i], in.l[i - 89], 1e-6) << i;

    Stereo loud(4096), limited(4096);
    for (size_t i = 0; i < loud.l.size(); ++i)
        loud.l[i] = loud.r[i] = 3.0f * std::sin(0.05 * i);
    run(loud, limited, 256);
    float peak = 0.0f;
    for (float s : limited.l)
        peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, 1.0001f);
    float gr = 1.0f;
    shell->getLimiterGR(gr);
    // The value is a linear factor with 1 meaning no reduction. A peak of 3 needs about a third to
    // stay at 1, well below 0.5.
    EXPECT_LT(gr, 0.5f);
}

TEST_F(ShellFixture, BypassPassesTheDelayedDryInputWithoutTheEffect)
{
    // Fills the latency ring with known audio and gives the counters a starting point to compare
    // with.
    Stereo warm(1024, 3), warmOut(1024);
    run(warm, warmOut, 512);
    const int calls = fx->processCalls.load();
    const int resets = fx->resetCalls.load();

    common(CVerdan_ArvoPlugin::kBypass)->setValue(1.0f);
    EXPECT_TRUE(shell->getBypass());
    // The effect and the signal path follow at the start of the next block, on the audio thread.
    EXPECT_FALSE(fx->getBypass());
    EXPECT_EQ(fx->resetCalls.load(), resets);

    Stereo in(2048, 4), out(2048);
    // The noise stays within 0.5, so these two samples are the channel peaks. They lie in
    // different blocks, 700 in the second and 10 in the first, so the meters must hold peaks
    // across blocks; the negative one checks that the absolute value is taken.
    in.l[700] = -0.9f;
    in.r[10] = 0.7f;
    common(CVerdan_ArvoPlugin::kInputGain)->setValue(2.0f); // not applied while bypassed
    run(in, out, 512);
    EXPECT_EQ(fx->processCalls.load(), calls);
    EXPECT_TRUE(fx->getBypass());
    EXPECT_GE(fx->resetCalls.load(), resets + 1);
    // The latency ring keeps running, so the dry signal follows the last processed output seamlessly.
    expectDelayed(in, out, 89, false);
    // The first 89 outputs are the last 89 samples from before the switch, 935 to 1023, so neither
    // a gap nor a repeat may appear.
    for (int i = 0; i < 89; ++i)
        ASSERT_EQ(out.l[i], warm.l[1024 - 89 + i]) << i;

    float peaks[2];
    shell->getInputVUValues(peaks);
    EXPECT_FLOAT_EQ(peaks[0], 0.9f);
    EXPECT_FLOAT_EQ(peaks[1], 0.7f);
    shell->getInputVUValues(peaks); // reading the input side keeps them
    EXPECT_FLOAT_EQ(peaks[0], 0.9f);
    // Reading the output side ends the measuring period for both sides, so a caller that wants
    // both must read the input side first.
    shell->getOutputVUValues(peaks);
    EXPECT_FLOAT_EQ(peaks[1], 0.7f);
    shell->getInputVUValues(peaks); // the output side cleared them
    EXPECT_EQ(peaks[0], 0.0f);
}

TEST_F(ShellFixture, LimiterSwitchResetsOnlyOnAChange)
{
    // A constant 4.0 needs a gain of about a quarter, which puts the limiter clearly below 0.5
    // before the switches are tried.
    Stereo loud(2048), out(2048);
    for (size_t i = 0; i < loud.l.size(); ++i)
        loud.l[i] = loud.r[i] = 4.0f;
    run(loud, out, 512);
    float gr = 1.0f;
    shell->getLimiterGR(gr);
    ASSERT_LT(gr, 0.5f);

    // On to on again: the limiter keeps its state into the next block.
    common(CVerdan_ArvoPlugin::kLimiterEnable)->setValue(1.0f);
    // A block of one silent sample is enough to apply a pending switch, yet too short for the
    // limiter to recover by itself.
    Stereo one(1), oneOut(1);
    run(one, oneOut, 1);
    shell->getLimiterGR(gr);
    EXPECT_LT(gr, 0.5f);
    EXPECT_GT(std::fabs(oneOut.l[0]), 0.5f); // the loud tail is still in the look-ahead

    common(CVerdan_ArvoPlugin::kLimiterEnable)->setValue(0.0f);
    shell->getLimiterGR(gr);
    // The reading goes to 1 as soon as the limiter is off, before another block runs.
    EXPECT_EQ(gr, 1.0f);
    common(CVerdan_ArvoPlugin::kLimiterEnable)->setValue(1.0f);
    run(one, oneOut, 1);
    shell->getLimiterGR(gr);
    EXPECT_EQ(gr, 1.0f); // switched off and on: reset before this block
}

TEST_F(ShellFixture, BlocksLongerThanTheBlockSizeRunInPieces)
{
    common(CVerdan_ArvoPlugin::kLimiterEnable)->setValue(0.0f);
    shell->setBlockSize(128);
    Stereo in(1000, 5), out(1000);
    // One host block of 1000 at a block size of 128 becomes seven pieces of 128 and one of 104.
    // The last piece has to start at 5000 + 896 = 5896, so the position must advance with the
    // pieces.
    run(in, out, 1000, 5000.0);
    EXPECT_EQ(fx->largestFrames, 128);
    EXPECT_EQ(fx->lastFrames, 1000 - 7 * 128);
    EXPECT_DOUBLE_EQ(fx->lastSamplePosition, 5000.0 + 7 * 128);
    // The pieces must join without a seam, as if the block had been processed whole.
    expectDelayed(in, out, 89);
}

TEST_F(ShellFixture, LatencyRingFollowsTheSampleRate)
{
    common(CVerdan_ArvoPlugin::kLimiterEnable)->setValue(0.0f);
    const struct
    {
        float rate;
        // The ring grows from 89 to 769 and then returns to the first rate, so shrinking is
        // covered too.
        int latency;
    } rates[] = {{96000.0f, 193}, {384000.0f, 769}, {44100.0f, 89}};
    for (const auto& r : rates)
    {
        shell->setSampleRate(r.rate);
        EXPECT_EQ(callback.latencies.back(), r.latency) << r.rate;
        EXPECT_EQ(shell->getOutputLatency(), r.latency);
        Stereo in(3000, 6), out(3000);
        run(in, out, 512);
        // The start is not checked for silence, because this test makes no demand on what the ring
        // gives out right after a rate change.
        expectDelayed(in, out, r.latency, false);
    }
    // The effect's own latency is added to the shell's. Setting the rate again, even to the same
    // value, makes the shell pick it up: 89 + 64 = 153.
    fx->latency = 64;
    shell->setSampleRate(44100.0f);
    EXPECT_EQ(shell->getOutputLatency(), 89 + 64);
    shell->setSampleRate(0.0f); // ignored
    EXPECT_FLOAT_EQ(shell->getSampleRate(), 44100.0f);
}

TEST_F(ShellFixture, RunsWithTheBlockControlWordAndRestoresTheCallers)
{
    const unsigned caller = _mm_getcsr();
    // The low six bits are sticky exception flags that ordinary arithmetic sets, so they are
    // masked out here and in the comparisons below.
    const unsigned flushToZero = (caller & ~0x3Fu) | 0x8000u | 0x0040u; // FTZ and DAZ
    _mm_setcsr(flushToZero);
    Stereo in(64, 7), out(64);
    // Smaller than the smallest normal float, about 1.18e-38, so flush-to-zero or
    // denormals-are-zero during the block would turn it into 0.
    in.l[0] = 1e-39f; // a denormal must survive the block
    common(CVerdan_ArvoPlugin::kLimiterEnable)->setValue(0.0f);
    common(CVerdan_ArvoPlugin::kOutputGain)->setValue(1.0f);
    shell->setBlockSize(64);
    run(in, out, 64);
    // The first run ends after 64 samples, before the delayed value appears. This silent run
    // pushes it out at index 89 - 64 = 25.
    Stereo in2(89, 0), out2(89);
    run(in2, out2, 89);
    const unsigned after = _mm_getcsr();
    // Restored before the checks: with denormals-are-zero still on, comparing the output with
    // 1e-39 would treat both as zero and pass even for a lost sample.
    _mm_setcsr(caller);
    // 0x1F80 is the processor's default: exceptions masked, rounding to nearest, denormals kept.
    EXPECT_EQ(fx->lastControlWord & ~0x3Fu, 0x1F80u);
    EXPECT_EQ(after & ~0x3Fu, flushToZero & ~0x3Fu);
    EXPECT_EQ(out2.l[89 - 64], 1e-39f);
}

TEST_F(ShellFixture, SampleAccurateChangesLandAtTheirOffsets)
{
    common(CVerdan_ArvoPlugin::kLimiterEnable)->setValue(0.0f);
    Stereo in(512), out(512);
    std::fill(in.l.begin(), in.l.end(), 0.5f);
    std::fill(in.r.begin(), in.r.end(), 0.5f);
    Arvo::ParameterProperty* trim = fx->getParameterProperty(CPassThroughFX::kTrim);
    // The event carries the normalised value 0.25, which the parameter turns into a trim of 0.5.
    shell->addSyncParameterSetEvent(trim, 0.25f, 300); // trim 0.5

    float* ins[2] = {in.l.data(), in.r.data()};
    float* outs[2] = {out.l.data(), out.r.data()};
    Arvo::AudioBusInformation bus(ins, 1, outs, 1, 512);
    // The events are prepared once for the whole block, before it is split, because their offsets
    // count from the block's start.
    shell->prepareSyncParameterSet(bus.time, 512);
    for (int remaining = 512; remaining > 0;)
    {
        // Goes in as the frames left and comes back as the frames up to the next event. With one
        // event at 300 the loop runs 300 frames and then 212. The parameter is set before the
        // piece it applies to.
        int n = remaining;
        shell->syncSetParameters(n);
        bus.frames = n;
        shell->processAudio(bus);
        // The same bus is used for each piece, so its pointers must move on by the frames just
        // processed.
        bus.advanceInput(n);
        bus.advanceOutput(n);
        remaining -= n;
    }
    shell->clearSyncSetEvents();
    EXPECT_EQ(out.l[88], 0.0f);
    EXPECT_EQ(out.l[89], 0.5f);
    // The change at 300 shows up 89 samples later: 388 still has the old level and 389 is the
    // first with half of it.
    EXPECT_EQ(out.l[300 + 88], 0.5f);
    EXPECT_EQ(out.l[300 + 89], 0.25f);
}

TEST_F(ShellFixture, SideChainBundlesGetTheSecondInputBus)
{
    // Set after the shell was created, so the shell must look at the flag when it processes and
    // not just at construction.
    CPassThroughFX::sHasSidechain = true;
    Stereo in(64, 8), side(64), out(64);
    side.l[0] = 0.125f;
    // Channel pointers lie bus after bus: main left and right, then side-chain left and right.
    float* ins[4] = {in.l.data(), in.r.data(), side.l.data(), side.r.data()};
    float* outs[2] = {out.l.data(), out.r.data()};
    Arvo::AudioBusInformation two(ins, 2, outs, 1, 64);
    shell->processAudio(two);
    EXPECT_EQ(fx->sideChainCalls.load(), 1);
    EXPECT_EQ(fx->lastSideChainSample, 0.125f);
    Arvo::AudioBusInformation one(ins, 1, outs, 1, 64);
    shell->processAudio(one);
    // Without a second bus the effect gets the main input as its side chain.
    EXPECT_EQ(fx->lastSideChainSample, in.l[0]);
}

TEST_F(ShellFixture, ParameterOnlyAndEmptyCallsAreHarmless)
{
    // A bus with no buffers at all, as in a call that carries just parameter changes.
    Arvo::AudioBusInformation none;
    shell->processAudio(none);
    Stereo out(32);
    float* outs[2] = {out.l.data(), out.r.data()};
    Arvo::AudioBusInformation noInput(nullptr, 0, outs, 1, 32);
    shell->processAudio(noInput);
    EXPECT_EQ(out.l[5], 0.0f);
    // The buffers serve as input here. There is no output to inspect, so the call passes by
    // returning.
    Arvo::AudioBusInformation noOutput(outs, 1, nullptr, 0, 32);
    shell->processAudio(noOutput);
}

namespace
{

// Runs the Python reader on the file and returns what it prints, so the chunk is decoded without
// the C++ code under test.
std::string runReader(const std::string& path)
{
    return TestSupport::commandOutput(std::string(ZH_PYTHON) + " " + ZH_TEST_DIR + "/read_chunk.py " + path);
}

} // namespace

TEST_F(ShellFixture, ChunkRoundTripWithPresetName)
{
    fx->getParameterProperty(CPassThroughFX::kTrim)->setValue(0.5f);
    fx->getParameterProperty(CPassThroughFX::kTime)->setValue(250.0f);
    common(CVerdan_ArvoPlugin::kInputGain)->setValue(1.5f);
    common(CVerdan_ArvoPlugin::kLimiterRelease)->setValue(120.0f);
    fx->setPresetName("Warm Room");

    char* chunk = nullptr;
    const long size = shell->getDataChunk(&chunk);
    ASSERT_GT(size, 52);
    // The chunk memory belongs to the shell, so the bytes are copied for the file and the second
    // instance.
    std::vector<char> saved(chunk, chunk + size);

    // An independent reader decodes the same bytes.
    const std::string path = ::testing::TempDir() + "/plugin_chunk.bin";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the reader opens it.
    std::ofstream(path, std::ios::binary).write(saved.data(), size);
    const std::string decoded = runReader(path);
    // The line break in each search text pins the end of the value; without it "0.5" would also
    // match "0.55".
    EXPECT_NE(decoded.find("PRESET_NAME=Warm Room\n"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("#FX#kPad1FX0Trim=0.5\n"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("#FX#kPad1FX0Time=250\n"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("_kInputGain=1.5\n"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("_kLimiterRelease=120\n"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("items=FX_DATA,PRESET_NAME\n"), std::string::npos) << decoded;

    // Declared before the instance that uses it, so it is destroyed later.
    TestCallback otherCallback;
    std::unique_ptr<Arvo::ArvoOS> other(createArvoInstance(&otherCallback, 0));
    auto* otherShell = static_cast<CVerdan_ArvoPlugin*>(other.get());
    auto* otherFx = static_cast<CPassThroughFX*>(otherShell->getEffect());
    ASSERT_TRUE(other->setDataChunk(saved.data(), size));
    EXPECT_FLOAT_EQ(otherFx->getParameterProperty(CPassThroughFX::kTrim)->getCurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ(otherFx->getParameterProperty(CPassThroughFX::kTime)->getCurrentValue(), 250.0f);
    EXPECT_FLOAT_EQ(otherShell->getCommonParameter(CVerdan_ArvoPlugin::kInputGain)->getCurrentValue(), 1.5f);
    EXPECT_STREQ(otherFx->getPresetName(), "Warm Room");

    // The host may hand the instance its own last chunk back.
    ASSERT_TRUE(shell->setDataChunk(chunk, size));
    EXPECT_STREQ(fx->getPresetName(), "Warm Room");
}

TEST_F(ShellFixture, DamagedHostChunksLeaveTheInstanceUnchanged)
{
    fx->getParameterProperty(CPassThroughFX::kTime)->setValue(250.0f);
    fx->setPresetName("Keep");
    char* chunk = nullptr;
    const long size = shell->getDataChunk(&chunk);
    const std::vector<char> saved(chunk, chunk + size);
    // The live value now differs from the saved one. A rejected chunk that had been partly applied
    // would show 250 instead of 600.
    fx->getParameterProperty(CPassThroughFX::kTime)->setValue(600.0f);

    char garbage[100] = {1, 2, 3};
    EXPECT_FALSE(shell->setDataChunk(garbage, sizeof garbage));
    EXPECT_FALSE(shell->setDataChunk(nullptr, 0));
    // One byte short, so the sizes in the header no longer match the length passed in.
    std::vector<char> shortened(saved.begin(), saved.end() - 1);
    EXPECT_FALSE(shell->setDataChunk(shortened.data(), long(shortened.size())));

    // A container without "FX_DATA" is ours in form only.
    CSettingStore nameOnly;
    nameOnly.addString("PRESET_NAME", "Other");
    char* blob = nullptr;
    long blobSize = 0;
    nameOnly.getSettings(&blob, blobSize);
    EXPECT_FALSE(shell->setDataChunk(blob, blobSize));

    // Flipping any single byte is either caught or yields a consistent state; never a crash.
    for (size_t at = 0; at < saved.size(); at += 3)
    {
        std::vector<char> damaged = saved;
        damaged[at] ^= 0x41;
        if (!shell->setDataChunk(damaged.data(), long(damaged.size())))
        {
            EXPECT_FLOAT_EQ(fx->getParameterProperty(CPassThroughFX::kTime)->getCurrentValue(), 600.0f) << at;
            EXPECT_STREQ(fx->getPresetName(), "Keep") << at;
        }
        else
        {
            // An accepted chunk may have changed the state, so the known values are put back for
            // the next round's check.
            fx->getParameterProperty(CPassThroughFX::kTime)->setValue(600.0f);
            fx->setPresetName("Keep");
        }
    }
}

TEST_F(ShellFixture, ReadsAChunkWrittenByAnotherWriter)
{
    // The seed was written by Python's zlib and struct from the documented layout.
    std::ifstream file(std::string(ZH_TEST_DIR) + "/fuzz-seeds/shell_chunk", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<char> blob((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Stops here when the seed file cannot be read, rather than failing later as a rejected chunk.
    ASSERT_FALSE(blob.empty());
    ASSERT_TRUE(shell->setDataChunk(blob.data(), long(blob.size())));
    EXPECT_FLOAT_EQ(fx->getParameterProperty(CPassThroughFX::kTrim)->getCurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ(fx->getParameterProperty(CPassThroughFX::kTime)->getCurrentValue(), 250.0f);
    EXPECT_FLOAT_EQ(common(CVerdan_ArvoPlugin::kInputGain)->getCurrentValue(), 1.5f);
    EXPECT_STREQ(fx->getPresetName(), "Warm Room");
}

TEST_F(ShellFixture, SwitchesFromAnotherThreadNeverDisturbTheAudioThread)
{
    shell->setBlockSize(128);
    // Both threads touch these flags, so they are atomic. The audio thread records a failure in
    // one and leaves the check to the main thread.
    std::atomic<bool> running{true};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            Stereo in(128, 9, 0.9f), out(128);
            float* ins[2] = {in.l.data(), in.r.data()};
            float* outs[2] = {out.l.data(), out.r.data()};
            while (running.load())
            {
                Arvo::AudioBusInformation bus(ins, 1, outs, 1, 128);
                shell->processAudio(bus);
                // The input stays within 0.9 and the gain reaches at most 2, so about 1.8 is the
                // loudest expected sample even without the limiter. The bound of 4 leaves room
                // above that and still catches a runaway value.
                for (float s : out.l)
                    if (!std::isfinite(s) || std::fabs(s) > 4.0f) finite = false;
            }
        });
    for (int i = 0; i < 2000; ++i)
    {
        // The periods differ on purpose of coverage: bypass changes at each step, the limiter at
        // each third, the gain cycles through 0 to 2 in steps of 0.5. The switches therefore meet
        // in many combinations while blocks are running.
        common(CVerdan_ArvoPlugin::kBypass)->setValue(float(i % 2));
        common(CVerdan_ArvoPlugin::kLimiterEnable)->setValue(float((i / 3) % 2));
        common(CVerdan_ArvoPlugin::kInputGain)->setValue(float(i % 5) * 0.5f);
        common(CVerdan_ArvoPlugin::kLimiterRelease)->setValue(float(i % 100));
    }
    // Must come before the join, because the audio loop ends only when it sees this flag.
    running = false;
    audio.join();
    EXPECT_TRUE(finite.load());
}
