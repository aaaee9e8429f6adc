// Snaproom, Grimehall and Decimora through the built bundles and our VST 3 test host: the factory's class,
// the parameters a host sees with their texts, the shell's latency, audio at several rates and block sizes,
// the gated room following the host tempo, and the state a host saves and restores.
#include "tests/hosts/Vst3Host.h"
#include "tests/ipp/TempHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace ZhTest;

namespace
{
const ZhTest::TempHome gHome;

// The shell's output limiter looks ahead this many samples at 44.1 kHz.
constexpr uint32 kShellLatency = 89;

struct Loaded
{
    Module module;
    HostApplication host;
    ComponentHandler handler;
    Plugin plugin;

    bool load(const char* name, const char* fourCC, double rate = 44100.0, int32 block = 512)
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
        return plugin.setup(rate, block) && plugin.component->setActive(1) == kResultOk;
    }

    // Processes l and r in place in blocks of `block` frames.
    void run(std::vector<float>& l, std::vector<float>& r, int32 block, ParameterChanges* first = nullptr,
             ProcessContext* context = nullptr)
    {
        for (size_t at = 0; at < l.size(); at += static_cast<size_t>(block))
        {
            const int32 n = static_cast<int32>(std::min<size_t>(static_cast<size_t>(block), l.size() - at));
            float* in[2] = {&l[at], &r[at]};
            std::vector<float> ol(static_cast<size_t>(n)), orr(static_cast<size_t>(n));
            float* out[2] = {ol.data(), orr.data()};
            ASSERT_EQ(plugin.processStereo(in, out, n, at == 0 ? first : nullptr, nullptr, context), kResultOk);
            std::copy(ol.begin(), ol.end(), &l[at]);
            std::copy(orr.begin(), orr.end(), &r[at]);
        }
    }
};

struct Bundle
{
    const char* name;
    const char* id;
    int parameters;
    const char* firstTitle;
};
const Bundle kBundles[] = {{"Snaproom", "Xsnp", 4, "Gated Rev.Time"},
                           {"Grimehall", "Xgrh", 7, "Revb. Time"},
                           {"Decimora", "Xdcm", 3, "CrusherBits"}};

std::vector<float> tone(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = 0.4f * std::sin(0.031f * static_cast<float>(i)) + 0.2f * std::sin(0.0071f * static_cast<float>(i));
    return v;
}
} // namespace

// Every bundle loads, shows its effect's rows beside the shell's, reports the shell's latency and turns a
// tone into finite, non-silent output at 44.1, 48 and 96 kHz in blocks of several sizes.
TEST(ReverbBundlesVst3, LoadParametersAndProcessAtSeveralRates)
{
    for (const Bundle& b : kBundles)
    {
        Loaded s;
        ASSERT_TRUE(s.load(b.name, b.id)) << b.name;
        // The effect's rows, the shell's five and the host's bypass.
        EXPECT_EQ(s.plugin.controller->getParameterCount(), b.parameters + 6) << b.name;
        EXPECT_NE(s.plugin.findParameter(b.firstTitle), kNoParamId) << b.name;
        for (double rate : {44100.0, 48000.0, 96000.0})
        {
            ASSERT_EQ(s.plugin.component->setActive(0), kResultOk);
            ASSERT_TRUE(s.plugin.setup(rate, 1024));
            ASSERT_EQ(s.plugin.component->setActive(1), kResultOk);
            EXPECT_EQ(s.plugin.processor->getLatencySamples(), static_cast<uint32>(rate * 0.002 + 1.0))
                << b.name << " " << rate;
            for (int32 block : {1024, 1, 333})
            {
                std::vector<float> l = tone(4096), r = l;
                s.run(l, r, block);
                double energy = 0.0;
                for (float x : l)
                {
                    ASSERT_TRUE(std::isfinite(x)) << b.name;
                    energy += static_cast<double>(x) * x;
                }
                EXPECT_GT(energy, 1.0) << b.name << " " << rate << " " << block;
            }
        }
    }
}

// The texts a host shows: the gated room's note values, the reverb's pre-delay, the crusher's rate.
TEST(ReverbBundlesVst3, ValueTexts)
{
    Loaded snap, hall, crush;
    ASSERT_TRUE(snap.load("Snaproom", "Xsnp"));
    ASSERT_TRUE(hall.load("Grimehall", "Xgrh"));
    ASSERT_TRUE(crush.load("Decimora", "Xdcm"));
    const ParamID time = snap.plugin.findParameter("Gated Rev.Time");
    EXPECT_EQ(snap.plugin.valueText(time, 2.0 / 11.0).rfind("1/8", 0), 0u);
    EXPECT_EQ(snap.plugin.valueText(time, 1.0).rfind("1/4T", 0), 0u);
    EXPECT_EQ(snap.plugin.valueText(time, 0.0).rfind("1/32", 0), 0u);
    EXPECT_FALSE(hall.plugin.valueText(hall.plugin.findParameter("Revb. PreDelay"), 0.5).empty());
    EXPECT_FALSE(crush.plugin.valueText(crush.plugin.findParameter("CrusherRate"), 0.5).empty());
}

// A host tempo moves the gated room's answer: "1/16" at 60 bpm comes twice as late as at 120 bpm.
TEST(ReverbBundlesVst3, GatedRoomFollowsTheHostTempo)
{
    long onsets[2] = {};
    const double tempi[2] = {120.0, 60.0};
    for (int k = 0; k < 2; ++k)
    {
        Loaded s;
        ASSERT_TRUE(s.load("Snaproom", "Xsnp"));
        ParameterChanges changes;
        changes.add(s.plugin.findParameter("Gated Rev.Time"), 0, 1.0 / 11.0); // "1/16"
        changes.add(s.plugin.findParameter("Gated RevMix"), 0, 1.0);
        changes.add(s.plugin.findParameter("Output Limiter"), 0, 0.0);
        ProcessContext context{};
        context.state = ProcessContext::kTempoValid;
        context.sampleRate = 44100.0;
        context.tempo = tempi[k];
        // Silence first, while the pre-delay glides from its last value to the new one.
        std::vector<float> l(16384, 0.0f), r = l;
        s.run(l, r, 512, &changes, &context);
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        l[0] = r[0] = 1.0f;
        s.run(l, r, 512, nullptr, &context);
        onsets[k] = -1;
        for (size_t i = 0; i < l.size() && onsets[k] < 0; ++i)
            if (std::fabs(l[i]) > 1e-6f) onsets[k] = static_cast<long>(i);
    }
    // The shell's latency and the first echo's path (the line's one step and the shortest comb) add to both.
    const long path = static_cast<long>(kShellLatency) + 1 + 1116;
    EXPECT_EQ(onsets[0], 4961 + path);
    EXPECT_EQ(onsets[1], 9922 + path);
}

// A host saves the state of a changed instance and restores it into a fresh one: the rows come back.
TEST(ReverbBundlesVst3, StateRoundTrip)
{
    for (const Bundle& b : kBundles)
    {
        Loaded a, c;
        ASSERT_TRUE(a.load(b.name, b.id));
        ASSERT_TRUE(c.load(b.name, b.id));
        const ParamID first = a.plugin.findParameter(b.firstTitle);
        ParameterChanges changes;
        changes.add(first, 0, 0.25);
        std::vector<float> l = tone(512), r = l;
        a.run(l, r, 512, &changes);
        MemoryStream saved;
        ASSERT_EQ(a.plugin.component->getState(&saved), kResultOk) << b.name;
        saved.position = 0;
        ASSERT_EQ(c.plugin.component->setState(&saved), kResultOk) << b.name;
        EXPECT_NEAR(c.plugin.controller->getParamNormalized(first), a.plugin.controller->getParamNormalized(first),
                    1e-6)
            << b.name;
        EXPECT_NEAR(c.plugin.controller->getParamNormalized(first), 0.25, 1e-6) << b.name;
    }
}
