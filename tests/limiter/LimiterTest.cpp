// Capstop: the limiter effect and the shell variant without an output-limiter stage. The shell's limiter
// switch and release change nothing, the reported latency is the one delay of the path, and bypass
// keeps the signal in time at every rate.
#include "core/params/ParameterProperty.h"
#include "core/plugin/ArvoCallback.h"
#include "core/plugin/AudioBus.h"
#include "core/plugin/BundleHooks.h"
#include "core/plugin/VerdanPlugin.h"
#include "effects/limiter/LimiterEffect.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// At namespace scope, so it is constructed before any test body runs and lasts until the process
// ends.
const ZhTest::TempHome gHome;

// Keeps the last latency the plug-in reported; -1 means it has reported none.
struct LatencyCallback : Arvo::ArvoCallback
{
    int CB_setOutputLatency(int samples) override
    {
        latency = samples;
        return 1;
    }
    int latency = -1;
};

// A whole plug-in with its host callback. The callback is declared first because the plug-in is
// given its address: members are built in order and destroyed in reverse, so it outlives the
// plug-in.
struct Shell
{
    LatencyCallback callback;
    std::unique_ptr<CVerdan_ArvoPlugin> plugin = std::make_unique<CVerdan_ArvoPlugin>(&callback);

    void setCommon(CVerdan_ArvoPlugin::CommonParameter which, float value)
    {
        plugin->getCommonParameter(which)->setValue(value);
    }

    // Runs the signal through in host blocks of 256; answers the output's left channel.
    std::vector<float> run(const std::vector<float>& in)
    {
        std::vector<float> l = in, r = in, ol(in.size()), orr(in.size());
        for (size_t at = 0; at < in.size(); at += 256)
        {
            // The last block may be shorter: 20000 samples make 78 blocks of 256 and one of 32.
            // The plug-in keeps its state between calls, so consecutive runs continue one stream.
            const int n = static_cast<int>(std::min<size_t>(256, in.size() - at));
            float* inputs[2] = {&l[at], &r[at]};
            float* outputs[2] = {&ol[at], &orr[at]};
            Arvo::AudioBusInformation bus(inputs, 1, outputs, 1, n);
            plugin->processAudio(bus);
        }
        return ol;
    }
};

// The position must be below n.
std::vector<float> impulseAt(size_t n, size_t at, float value)
{
    std::vector<float> v(n, 0.0f);
    v[at] = value;
    return v;
}

// Index of the largest magnitude. The strict comparison keeps the earliest of equals, and silence
// answers 0.
size_t peakIndex(const std::vector<float>& v)
{
    size_t best = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (std::fabs(v[i]) > std::fabs(v[best])) best = i;
    return best;
}

// A sine whose amplitude changes every 3000 samples, starting at 0.3 and then 1.8, so the limiter
// has to both engage and let go.
std::vector<float> loud(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (i / 3000 % 2 ? 1.8f : 0.3f) * std::sin(0.05f * static_cast<float>(i));
    return v;
}
} // namespace

TEST(Capstop, HooksAndReleaseTexts)
{
    EXPECT_STREQ(getPluginName(), "Capstop");
    EXPECT_EQ(getPluginID(), 0x58637073); // 'Xcps'
    EXPECT_FALSE(getPluginHasSidechain());
    EXPECT_FALSE(getPluginHasOutputLimiter());
    std::unique_ptr<CInsertFX> fx(createFXInstance());
    EXPECT_STREQ(fx->getEffectName(), "Limiter");
    EXPECT_EQ(fx->getParameterCount(), 1);
    // The effect answers 0 for itself even though its limiter delays the signal; the tests below
    // read the delay from the limiter and from the shell's report.
    EXPECT_EQ(fx->getLatencySamples(), 0);
    Arvo::ParameterProperty* release = fx->getParameterProperty(0);
    EXPECT_STREQ(release->getID(), "#FX#kPad1FX0LimiterRelease");
    char text[Arvo::kParameterTextSize];
    release->getStringFromValue(0.95f, text, Arvo::kTextAppendUnit);
    EXPECT_STREQ(text, "Auto");
    release->getStringFromValue(1.01f, text, Arvo::kTextAppendUnit);
    EXPECT_STREQ(text, "1.01ms");
}

// The coefficient is a half-life: 90 ms at 44100 Hz is 3969 samples, and multiplying by exp(-ln 2
// / 3969) that many times halves a value. A new release time must reach the limiter at once, with
// no block processed in between.
TEST(Capstop, ReleaseReachesTheLimiter)
{
    CFXLimiter fx; // the table's 90 ms from the start
    EXPECT_NEAR(fx.getLimiter().getReleaseCoeff(), std::exp(-std::log(2.0) / (0.090 * 44100.0)), 1e-6);
    fx.getParameterProperty(0)->setValue(500.0f);
    EXPECT_NEAR(fx.getLimiter().getReleaseCoeff(), std::exp(-std::log(2.0) / (0.5 * 44100.0)), 1e-6);
    EXPECT_EQ(fx.getLimiter().getLatencySamples(), 89);
}

TEST(Capstop, OneDelayInThePathAndBypassKeepsTime)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        Shell shell;
        shell.plugin->setSampleRate(rate);
        // The rate is set and the plug-in reset before the latency is read, because the expected
        // delay depends on the rate.
        shell.plugin->reset();
        auto* fx = static_cast<CFXLimiter*>(shell.plugin->getEffect());
        const int latency = shell.callback.latency;
        EXPECT_EQ(latency, fx->getLimiter().getLatencySamples()) << rate;
        if (rate == 44100.0f)
        {
            EXPECT_EQ(latency, 89);
        }

        // A quiet impulse comes out exactly the reported latency later, active and bypassed alike.
        const std::vector<float> in = impulseAt(4096, 1000, 0.25f);
        // At 0.25 the impulse is far below full scale. At 44100 Hz it must peak at 1000 + 89 =
        // 1089, which leaves about 3000 samples for the path to empty before the next run on the
        // same instance.
        EXPECT_EQ(peakIndex(shell.run(in)), 1000u + static_cast<size_t>(latency)) << rate;
        shell.setCommon(CVerdan_ArvoPlugin::kBypass, 1.0f);
        EXPECT_EQ(peakIndex(shell.run(in)), 1000u + static_cast<size_t>(latency)) << rate;
        shell.setCommon(CVerdan_ArvoPlugin::kBypass, 0.0f);
        EXPECT_EQ(peakIndex(shell.run(in)), 1000u + static_cast<size_t>(latency)) << rate;
    }
}

// Two fresh instances get the same input and differ only in the shell's limiter settings, so their
// outputs must match exactly.
TEST(Capstop, ShellLimiterSwitchAndReleaseChangeNothing)
{
    const std::vector<float> in = loud(20000);
    Shell on, off;
    off.setCommon(CVerdan_ArvoPlugin::kLimiterEnable, 0.0f);
    off.setCommon(CVerdan_ArvoPlugin::kLimiterRelease, 1000.0f);
    const std::vector<float> a = on.run(in), b = off.run(in);
    EXPECT_EQ(a, b);
    EXPECT_EQ(on.callback.latency, off.callback.latency);
    // Starts at 0 so that the 1.0 below can only have been written by the call.
    float gain = 0.0f;
    on.plugin->getLimiterGR(gain);
    EXPECT_EQ(gain, 1.0f); // no shell limiter to report

    // The effect limits: nothing above full scale past the look-ahead.
    float peak = 0.0f;
    // Sample 200 lies beyond the 89 samples of delay. The lower bound matters too: the stretches
    // at 0.3 could not reach 0.9, so the loud ones must have come through.
    for (size_t i = 200; i < a.size(); ++i)
        peak = std::max(peak, std::fabs(a[i]));
    EXPECT_LE(peak, 1.0001f);
    EXPECT_GT(peak, 0.9f);

    // Switching it mid-stream neither clicks nor moves the signal.
    Shell toggled;
    // 10240 is 40 whole blocks of 256, so the split run has the same block boundaries as the
    // unbroken one and can be compared exactly. It falls in a stretch at 1.8, while the limiter is
    // working.
    std::vector<float> first(in.begin(), in.begin() + 10240), second(in.begin() + 10240, in.end());
    std::vector<float> x = toggled.run(first);
    toggled.setCommon(CVerdan_ArvoPlugin::kLimiterEnable, 0.0f);
    std::vector<float> y = toggled.run(second);
    x.insert(x.end(), y.begin(), y.end());
    EXPECT_EQ(x, a);
}

// Sends one block of 4096 instead of the 256 used elsewhere. The vectors are made before the
// watch; building the bus description falls under it.
TEST(Capstop, ShellProcessAllocatesNothing)
{
    Shell shell;
    const std::vector<float> in = loud(4096);
    std::vector<float> l = in, r = in, ol(in.size()), orr(in.size());
    float* inputs[2] = {l.data(), r.data()};
    float* outputs[2] = {ol.data(), orr.data()};
    ZhTest::AllocationWatch watch;
    Arvo::AudioBusInformation bus(inputs, 1, outputs, 1, 4096);
    shell.plugin->processAudio(bus);
    EXPECT_EQ(watch.count(), 0);
}
