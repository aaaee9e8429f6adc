// The built Echora bundle through our VST 3 test host: its class, and a ping-pong repeat at the
// default synced eighth note after the reported latency.
#include "tests/hosts/Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <vector>

using namespace ZhTest;

TEST(EchoraVst3, LoadsAndRepeatsOnTheRight)
{
    Module module;
    HostApplication host;
    ComponentHandler handler;
    Plugin plugin;
    std::string error;
    ASSERT_TRUE(module.open(bundleBinary(bundlesDir() + "/Echora.vst3"), RTLD_NOW | RTLD_LOCAL, error))
        << error;
    char cid[16];
    std::memcpy(cid, "bAudTLLNWRPR", 12);
    std::memcpy(cid + 12, "Xecr", 4);
    ASSERT_TRUE(plugin.create(module.factory, cid));
    ASSERT_TRUE(plugin.initialize(&host));
    plugin.controller->setComponentHandler(&handler);
    ASSERT_TRUE(plugin.setup(44100.0, 512));
    ASSERT_EQ(plugin.component->setActive(1), kResultOk);
    const long latency = long(plugin.processor->getLatencySamples());

    // An impulse once the mix has settled; without a process context (tempo 1 from the adapter) the
    // effect stays at 120 bpm.
    const int blocks = 40, n = 512, at = 5120;
    std::vector<float> inL(size_t(blocks * n), 0.0f), inR(inL), outL(inL), outR(inL);
    inL[at] = 1.0f;
    for (int b = 0; b < blocks; ++b)
    {
        float* in[2] = {inL.data() + b * n, inR.data() + b * n};
        float* out[2] = {outL.data() + b * n, outR.data() + b * n};
        ASSERT_EQ(plugin.processStereo(in, out, n), kResultOk);
    }
    long loudest = at + latency + 100;
    for (long i = loudest; i < long(outR.size()); ++i)
        if (std::fabs(outR[size_t(i)]) > std::fabs(outR[size_t(loudest)])) loudest = i;
    // Ping-pong: half the mono sum, through the wet gain 0.6 of the default mix 0.3.
    EXPECT_EQ(loudest, at + latency + 11025 + 1);
    EXPECT_NEAR(outR[size_t(loudest)], 0.5f * 0.6f, 0.01f);
}
