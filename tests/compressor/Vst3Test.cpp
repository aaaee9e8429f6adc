// Squeezel through the built bundle and our VST 3 test host: the side-chain input bus a host sees, and
// a side-chain signal that compresses the main input once the host switches the side-chain on.
#include "tests/hosts/Vst3Host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ZhTest;

namespace
{
const bool gHome = []
{
    char pattern[] = "/tmp/zh-squeezel-XXXXXX";
    const char* dir = mkdtemp(pattern);
    setenv("HOME", dir ? dir : "/tmp", 1);
    setenv("XDG_CONFIG_HOME", dir ? dir : "/tmp", 1);
    setenv("XDG_DATA_HOME", dir ? dir : "/tmp", 1);
    return true;
}();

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

    // One block with a main and a side-chain bus; the last left output sample.
    float process(float main, float side, ParameterChanges* changes, int frames = 512)
    {
        std::vector<float> ml(frames, main), mr(frames, main), sl(frames, side), sr(frames, side), ol(frames),
            orr(frames);
        float* mainCh[2] = {ml.data(), mr.data()};
        float* sideCh[2] = {sl.data(), sr.data()};
        float* outCh[2] = {ol.data(), orr.data()};
        AudioBusBuffers ins[2]{};
        ins[0].numChannels = 2;
        ins[0].channelBuffers32 = mainCh;
        ins[1].numChannels = 2;
        ins[1].channelBuffers32 = sideCh;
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
