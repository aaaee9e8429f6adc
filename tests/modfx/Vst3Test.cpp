// The modulation bundles through the built bundle and our VST 3 test host: class, parameters with
// their texts, automated processing that stays finite and differs from the input, a state that brings
// the same sound back in a second instance, and hostile streams refused without losing the settings.
#include "tests/hosts/Vst3Host.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ZhTest;

namespace
{
const ZhTest::TempHome gHome;

struct BundleCase
{
    const char* name;
    const char* fourCC;
    const char* parameter; // set by text, then saved and restored
    const char* typed;
    const char* automated; // moved by the host during processing
};

const BundleCase kBundles[] = {
    {"Swirlet", "Xswl", "Phaser Stages", "9", "Phaser Feedback"},
    {"Jetsweep", "Xjsw", "Flanger Time", "7.5", "Flanger Stereo Sprd"},
    {"Shimmera", "Xshm", "Chorus Stages", "4", "Chorus Mix"},
    {"Wobblix", "Xwbx", "Mod Mode", "2", "Mod Freq."},
};

bool built(const std::string& name)
{
    std::ifstream list(std::string(ZH_BINARY_DIR) + "/bundles/bundles.txt");
    std::string bundle, id;
    while (list >> bundle >> id)
        if (bundle == name) return true;
    return false;
}

struct Loaded
{
    Module module;
    HostApplication host;
    ComponentHandler handler;
    Plugin plugin;

    bool load(const BundleCase& c)
    {
        std::string error;
        if (!module.open(bundleBinary(bundlesDir() + "/" + c.name + ".vst3"), RTLD_NOW | RTLD_LOCAL, error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        char cid[16];
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, c.fourCC, 4);
        if (!plugin.create(module.factory, cid) || !plugin.initialize(&host)) return false;
        plugin.controller->setComponentHandler(&handler);
        return plugin.setup(48000.0, 512) && plugin.component->setActive(1) == kResultOk;
    }

    // Blocks of 512 over the whole input; the automated parameter ramps within the first blocks.
    std::vector<float> run(const std::vector<float>& input, ParamID automated)
    {
        std::vector<float> inL = input, inR = input, outL(input.size()), outR(input.size());
        for (size_t at = 0; at + 512 <= input.size(); at += 512)
        {
            ParameterChanges changes;
            if (automated != kNoParamId && at < 512 * 8)
            {
                changes.add(automated, 0, double(at) / (512.0 * 8.0));
                changes.add(automated, 300, double(at + 300) / (512.0 * 8.0));
            }
            float* in[2] = {inL.data() + at, inR.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            EXPECT_EQ(plugin.processStereo(in, out, 512, &changes), kResultOk);
        }
        return outL;
    }
};

// Blocks of 512 with a process context: stopped at 0 for the idle blocks, then playing from 0.
std::vector<float> renderFromStop(Loaded& l, const std::vector<float>& input, int idleBlocks)
{
    std::vector<float> z(512, 0.0f), zo(512), inL = input, outL(input.size()), outR(input.size());
    ProcessContext context{};
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.state = ProcessContext::kTempoValid;
    for (int b = 0; b < idleBlocks; ++b)
    {
        float* in[2] = {z.data(), z.data()};
        float* out[2] = {zo.data(), zo.data()};
        EXPECT_EQ(l.plugin.processStereo(in, out, 512, nullptr, nullptr, &context), kResultOk);
    }
    context.state |= ProcessContext::kPlaying;
    for (size_t at = 0; at + 512 <= input.size(); at += 512)
    {
        context.projectTimeSamples = static_cast<TSamples>(at);
        float* in[2] = {inL.data() + at, inL.data() + at};
        float* out[2] = {outL.data() + at, outR.data() + at};
        EXPECT_EQ(l.plugin.processStereo(in, out, 512, nullptr, nullptr, &context), kResultOk);
    }
    return outL;
}

std::vector<float> noise(size_t n)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}
} // namespace

TEST(ModulationVst3, EveryBundleProcessesSavesAndRestores)
{
    for (const BundleCase& c : kBundles)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(built(c.name)) << c.name << " bundle not built";
        Loaded a, b;
        ASSERT_TRUE(a.load(c));
        ASSERT_TRUE(b.load(c));
        const ParamID param = a.plugin.findParameter(c.parameter);
        const ParamID automated = a.plugin.findParameter(c.automated);
        ASSERT_NE(param, kNoParamId);
        ASSERT_NE(automated, kNoParamId);
        std::u16string typed = toUtf16(c.typed);
        ParamValue v = 0;
        ASSERT_EQ(a.plugin.controller->getParamValueByString(param, typed.data(), v), kResultOk);
        ASSERT_EQ(a.plugin.controller->setParamNormalized(param, v), kResultOk);
        ParameterChanges set;
        set.add(param, 0, v);
        std::vector<float> z(512, 0.0f), zo(512);
        float* zin[2] = {z.data(), z.data()};
        float* zout[2] = {zo.data(), zo.data()};
        ASSERT_EQ(a.plugin.processStereo(zin, zout, 512, &set), kResultOk);
        EXPECT_EQ(a.plugin.valueText(param, a.plugin.controller->getParamNormalized(param)).rfind(c.typed, 0),
                  0u)
            << a.plugin.valueText(param, a.plugin.controller->getParamNormalized(param));

        MemoryStream saved;
        ASSERT_EQ(a.plugin.component->getState(&saved), kResultOk);
        saved.position = 0;
        ASSERT_EQ(b.plugin.component->setState(&saved), kResultOk);
        EXPECT_NEAR(b.plugin.controller->getParamNormalized(param), v, 1e-6);

        // Both instances from the same state hear the same thing, once their glides have settled.
        const std::vector<float> silence(512 * 120, 0.0f);
        a.run(silence, kNoParamId);
        b.run(silence, kNoParamId);
        for (Loaded* l : {&a, &b})
        {
            l->plugin.component->setActive(0);
            l->plugin.component->setActive(1);
        }
        const std::vector<float> x = noise(512 * 40);
        const std::vector<float> ya = a.run(x, automated), yb = b.run(x, automated);
        double difference = 0.0, change = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(ya[i])) << i;
            difference = std::max(difference, double(std::fabs(ya[i] - yb[i])));
            change = std::max(change, double(std::fabs(ya[i] - x[i])));
        }
        EXPECT_LT(difference, 1e-5);
        EXPECT_GT(change, 0.01);

        // Playback started after idle blocks of any length sounds the same: the oscillators restart
        // when the transport starts (the lines hold only the silence of the idle blocks), and once the
        // delays that glide after the oscillator (the vibrato's) have caught up, the two agree. Quiet
        // enough that the shell's output limiter, whose release runs on through the idle blocks, stays out.
        for (Loaded* l : {&a, &b})
        {
            l->plugin.component->setActive(0);
            l->plugin.component->setActive(1);
        }
        std::vector<float> quiet = x;
        for (float& q : quiet)
            q *= 0.2f;
        const std::vector<float> early = renderFromStop(a, quiet, 3), late = renderFromStop(b, quiet, 17);
        double replay = 0.0;
        for (size_t i = 4096; i < quiet.size(); ++i)
            replay = std::max(replay, double(std::fabs(early[i] - late[i])));
        // The vibrato reads at a single-precision position that counts from its write index, which the
        // idle blocks moved on: the two renders agree to that position's resolution.
        EXPECT_LT(replay, 1e-3);

        // Hostile streams are refused; the settings stay.
        std::vector<char> garbage(saved.data.size(), 'x');
        int32 size = int32(saved.data.size()) - 8;
        std::memcpy(garbage.data(), &size, 4);
        std::vector<char> truncated(saved.data.begin(), saved.data.begin() + long(saved.data.size() / 2));
        for (const std::vector<char>& bytes : {garbage, truncated, std::vector<char>{}})
        {
            MemoryStream s(bytes);
            EXPECT_EQ(b.plugin.component->setState(&s), kResultFalse);
            EXPECT_NEAR(b.plugin.controller->getParamNormalized(param), v, 1e-6);
        }
    }
}
