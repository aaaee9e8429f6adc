// Loads a built bundle through our VST 3 test host: one class with the bundle's id, audio through it,
// and a state round trip into a second instance that then renders alike. ZH_BUNDLE_NAME and ZH_BUNDLE_ID
// name the bundle.
#include "tests/hosts/Vst3Host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace ZhTest;

namespace
{
// Members are destroyed in reverse order, so the plugin goes first, while the handler, the host
// and the module holding its code still exist.
struct Loaded
{
    Module module;
    HostApplication host;
    ComponentHandler handler;
    Plugin plugin;

    bool load()
    {
        std::string error;
        if (!module.open(bundleBinary(bundlesDir() + "/" ZH_BUNDLE_NAME ".vst3"), RTLD_NOW | RTLD_LOCAL,
                         error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        char cid[16];
        // The class id is 16 raw bytes without a terminator: 12 fixed characters, then the first
        // four of ZH_BUNDLE_ID.
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, ZH_BUNDLE_ID, 4);
        if (!plugin.create(module.factory, cid) || !plugin.initialize(&host)) return false;
        plugin.controller->setComponentHandler(&handler);
        // VST 3 wants the processing setup done while the component is inactive, so activation
        // comes last.
        return plugin.setup(44100.0, 512) && plugin.component->setActive(1) == kResultOk;
    }

    // The input length must be a multiple of 512, since each pass hands over a full block. The
    // result is the left channel followed by the right, twice the input's length.
    std::vector<float> render(const std::vector<float>& input)
    {
        std::vector<float> l = input, r = input, ol(input.size()), orr(input.size());
        for (size_t at = 0; at < input.size(); at += 512)
        {
            float* in[2] = {&l[at], &r[at]};
            float* out[2] = {&ol[at], &orr[at]};
            EXPECT_EQ(plugin.processStereo(in, out, 512), kResultOk);
        }
        ol.insert(ol.end(), orr.begin(), orr.end());
        return ol;
    }
};
} // namespace

TEST(BundleInHost, LoadsRendersAndRestoresState)
{
    Loaded a, b;
    ASSERT_TRUE(a.load());
    ASSERT_TRUE(b.load());
    PClassInfo info{};
    ASSERT_EQ(a.module.factory->getClassInfo(0, &info), kResultOk);
    EXPECT_STREQ(info.name, ZH_BUNDLE_NAME);

    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-0.3f, 0.3f);
    std::vector<float> input(512 * 16);
    for (float& x : input)
        x = d(rng);

    MemoryStream saved;
    ASSERT_EQ(a.plugin.component->getState(&saved), kResultOk);
    // Writing left the position at the end of the stream, so without the rewind setState would
    // find nothing to read.
    saved.position = 0;
    ASSERT_EQ(b.plugin.component->setState(&saved), kResultOk);

    const std::vector<float> ya = a.render(input), yb = b.render(input);
    double energy = 0.0;
    for (size_t i = 0; i < ya.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(ya[i])) << i;
        energy += double(ya[i]) * ya[i];
    }
    // Guards against two silent instances passing as equal. Input passed through unchanged would
    // give roughly 0.03 x 16384 = 490.
    EXPECT_GT(energy, 1.0);
    EXPECT_EQ(ya, yb);
}
