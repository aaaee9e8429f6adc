// Squeezel through the built bundle and our VST 3 test host: the side-chain input bus a host sees, and
// a side-chain signal that compresses the main input once the host switches the side-chain on.
#include "tests/hosts/Vst3Host.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ZhTest;

namespace
{
const ZhTest::TempHome gHome;

// The bundles this configuration builds, from the list the build writes.
bool built(const std::string& name)
{
    std::ifstream list(std::string(ZH_BINARY_DIR) + "/bundles/bundles.txt");
    std::string bundle, id;
    while (list >> bundle >> id)
        if (bundle == name) return true;
    return false;
}

#define ZH_NEED_SQUEEZEL() ASSERT_TRUE(built("Squeezel")) << "Squeezel bundle not built"

struct Loaded
{
    Module module;
    HostApplication host;
    ComponentHandler handler;
    Plugin plugin;

    bool load(const char* name = "Squeezel", const char* fourCC = "Xsqz")
    {
        std::string error;
        if (!module.open(bundleBinary(bundlesDir() + "/" + name + ".vst3"), RTLD_NOW | RTLD_LOCAL, error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        char cid[16];
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, fourCC, 4);
        if (!plugin.create(module.factory, cid) || !plugin.initialize(&host)) return false;
        plugin.controller->setComponentHandler(&handler);
        return plugin.setup(44100.0, 512) && plugin.component->setActive(1) == kResultOk;
    }

    // One block with a main and a side-chain bus of sideChannels (0: the host passes no buffers); the
    // last left output sample.
    float process(float main, float side, ParameterChanges* changes, int frames = 512, int sideChannels = 2)
    {
        std::vector<float> ml(frames, main), mr(frames, main), sl(frames, side), sr(frames, side), ol(frames),
            orr(frames);
        float* mainCh[2] = {ml.data(), mr.data()};
        float* sideCh[2] = {sl.data(), sr.data()};
        float* outCh[2] = {ol.data(), orr.data()};
        AudioBusBuffers ins[2]{};
        ins[0].numChannels = 2;
        ins[0].channelBuffers32 = mainCh;
        ins[1].numChannels = sideChannels;
        ins[1].channelBuffers32 = sideChannels > 0 ? sideCh : nullptr;
        AudioBusBuffers out{};
        out.numChannels = 2;
        out.channelBuffers32 = outCh;
        ProcessData d{};
        d.processMode = kRealtime;
        d.symbolicSampleSize = kSample32;
        d.numSamples = frames;
        d.numInputs = 2;
        d.numOutputs = 1;
        d.inputs = ins;
        d.outputs = &out;
        d.inputParameterChanges = changes;
        EXPECT_EQ(plugin.processor->process(d), kResultOk);
        return ol.back();
    }
};
} // namespace

TEST(SqueezelVst3, OffersASideChainBusThatDrivesTheDetector)
{
    ZH_NEED_SQUEEZEL();
    Loaded s;
    ASSERT_TRUE(s.load());
    IComponent* c = s.plugin.component;
    ASSERT_EQ(c->getBusCount(kAudio, kInput), 2);
    BusInfo bus{};
    ASSERT_EQ(c->getBusInfo(kAudio, kInput, 1, bus), kResultOk);
    EXPECT_EQ(bus.busType, kAux);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(toUtf8(bus.name), "Sidechain");
    ASSERT_EQ(c->getBusInfo(kAudio, kInput, 0, bus), kResultOk);
    EXPECT_EQ(bus.busType, kMain);

    const ParamID threshold = s.plugin.findParameter("Compressor Threshold");
    const ParamID ratio = s.plugin.findParameter("Compressor Ratio");
    const ParamID side = s.plugin.findParameter("Compressor Sidechain");
    const ParamID limiter = s.plugin.findParameter("Output Limiter");
    ASSERT_NE(threshold, kNoParamId);
    ASSERT_NE(side, kNoParamId);
    EXPECT_EQ(s.plugin.valueText(s.plugin.findParameter("Compressor Release"), 0.0), "Auto");

    ParameterChanges setup;
    setup.add(threshold, 0, 0.05);
    setup.add(ratio, 0, 1.0);   // 10: limiting
    setup.add(limiter, 0, 0.0); // the shell's limiter would cap the loud input too
    s.process(0.2f, 0.0f, &setup);
    float out = 0.0f;
    for (int i = 0; i < 100; ++i)
        out = s.process(0.2f, 0.0f, nullptr);
    const float ownDetector = out;
    EXPECT_NEAR(ownDetector, 0.05f * std::pow(0.2f / 0.05f, 1e-4f), 1e-3f);

    ParameterChanges on;
    on.add(side, 0, 1.0);
    s.process(0.2f, 0.0f, &on);
    for (int i = 0; i < 100; ++i)
        out = s.process(0.2f, 0.0f, nullptr);
    EXPECT_NEAR(out, 0.2f, 1e-3f); // a silent side-chain: no reduction
    for (int i = 0; i < 100; ++i)
        out = s.process(0.2f, 0.8f, nullptr);
    EXPECT_NEAR(out, 0.2f * std::pow(0.8f / 0.05f, 1e-4f - 1.0f), 1e-4f); // the side-chain's level decides
}

// A host that restarts processing at other rates and block sizes, sends blocks of every length up to the
// maximum and passes the side-chain as stereo, mono or without buffers (the sanitizer build watches).
TEST(SqueezelVst3, RateBlockAndSideChainLayoutChanges)
{
    ZH_NEED_SQUEEZEL();
    Loaded s;
    ASSERT_TRUE(s.load());
    ParameterChanges on;
    on.add(s.plugin.findParameter("Compressor Sidechain"), 0, 1.0);
    on.add(s.plugin.findParameter("Compressor Threshold"), 0, 0.1);
    s.process(0.5f, 0.5f, &on);
    const struct
    {
        double rate;
        int maxBlock;
    } setups[] = {{48000, 1024}, {96000, 64}, {22050, 4096}, {192000, 300}, {44100, 1}};
    for (const auto& setup : setups)
    {
        ASSERT_EQ(s.plugin.component->setActive(0), kResultOk);
        ASSERT_TRUE(s.plugin.setup(setup.rate, setup.maxBlock));
        ASSERT_EQ(s.plugin.component->setActive(1), kResultOk);
        for (int frames : {setup.maxBlock, 1, setup.maxBlock / 2 + 1, 37})
        {
            if (frames > setup.maxBlock) continue;
            for (int channels : {2, 1, 0})
                ASSERT_TRUE(std::isfinite(s.process(0.7f, 0.9f, nullptr, frames, channels)));
        }
    }
}

// After a rate change the host is told the compressor's look-ahead at the new rate.
TEST(SqueezelVst3, LatencyFollowsRateChanges)
{
    ZH_NEED_SQUEEZEL();
    Loaded s;
    ASSERT_TRUE(s.load());
    for (double rate : {48000.0, 96000.0, 22050.0, 44100.0})
    {
        ASSERT_EQ(s.plugin.component->setActive(0), kResultOk);
        ASSERT_TRUE(s.plugin.setup(rate, 512));
        ASSERT_EQ(s.plugin.component->setActive(1), kResultOk);
        EXPECT_EQ(s.plugin.processor->getLatencySamples(),
                  static_cast<uint32>(rate * 0.002 + 1.0) + static_cast<uint32>(rate * 0.0025))
            << rate;
    }
}

// The four dynamics and character bundles load, report their latency (the shell's 2 ms look-ahead plus
// the effect's own; Capstop's limiter stands in for the shell's) and process a block.
TEST(EffectBundlesVst3, LoadReportLatencyAndProcess)
{
    const struct
    {
        const char* name;
        const char* id;
        uint32 latency;
    } bundles[] = {{"Squeezel", "Xsqz", 89 + 110},
                   {"Crunchel", "Xcrn", 89},
                   {"Capstop", "Xcps", 89},
                   {"Spreadly", "Xspd", 89}};
    for (const auto& b : bundles)
    {
        if (!built(b.name)) continue;
        Loaded s;
        ASSERT_TRUE(s.load(b.name, b.id)) << b.name;
        EXPECT_EQ(s.plugin.processor->getLatencySamples(), b.latency) << b.name;
        std::vector<float> l(512), r(512), ol(512), orr(512);
        for (int i = 0; i < 512; ++i)
            l[i] = r[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        double energy = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_EQ(s.plugin.processStereo(in, out, 512), kResultOk) << b.name;
            for (float x : ol)
            {
                ASSERT_TRUE(std::isfinite(x)) << b.name;
                energy += static_cast<double>(x) * x;
            }
        }
        EXPECT_GT(energy, 1.0) << b.name;
    }
}
