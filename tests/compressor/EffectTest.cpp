// The Squeezel effect on the plug-in core: hooks, parameter mapping and texts, latency per rate, the
// side-chain detector, bypass and the input meter.
#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "effects/compressor/CompressorEffect.h"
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
// No test touches the real home folder (the effect base looks for a default preset there).
const ZhTest::TempHome gHome;

struct Stereo
{
    Stereo(size_t n, float v) : l(n, v), r(n, v) {}
    std::vector<float> l, r;
    float* p[2];
    float** get()
    {
        p[0] = l.data();
        p[1] = r.data();
        return p;
    }
};

std::string text(Arvo::ParameterProperty* p, float value, long flags = Arvo::kTextAppendUnit)
{
    char buf[Arvo::kParameterTextSize];
    p->getStringFromValue(value, buf, flags);
    return buf;
}

void set(CFXCompressor& fx, int row, float value)
{
    fx.getPropertyManager()->getPropertyByID(row)->setValue(value);
}

// One second of a constant input and side-chain through the effect; the last output sample.
float run(CFXCompressor& fx, float input, float side, size_t frames = 44100)
{
    Stereo in(frames, input), sc(frames, side), out(frames, 0.0f);
    Arvo::CHostTimeInfo time;
    for (size_t at = 0; at < frames; at += 512)
    {
        const long n = static_cast<long>(std::min<size_t>(512, frames - at));
        float* i[2] = {in.l.data() + at, in.r.data() + at};
        float* s[2] = {sc.l.data() + at, sc.r.data() + at};
        float* o[2] = {out.l.data() + at, out.r.data() + at};
        fx.process(i, s, o, time, n);
    }
    return out.l.back();
}
} // namespace

TEST(CompressorEffect, HooksAndTable)
{
    EXPECT_STREQ(getPluginName(), "Squeezel");
    EXPECT_EQ(getPluginID(), 0x5873717A); // 'Xsqz'
    EXPECT_TRUE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> fx(createFXInstance());
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->getEffectName(), "Compressor");
    EXPECT_EQ(fx->getParameterCount(), 7);
    EXPECT_TRUE(fx->isActive());
    EXPECT_STREQ(fx->getParameterProperty(0)->getID(), "#FX#kPad1FX0ComprssorThreshold");
    EXPECT_STREQ(fx->getParameterProperty(6)->getParamLongName(), "Compressor Sidechain");
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(fx->getParameterProperty(i)->isAutomateable());
}

TEST(CompressorEffect, ReleaseTextAndAutoRelease)
{
    CFXCompressor fx;
    Arvo::ParameterProperty* release = fx.getPropertyManager()->getPropertyByID(CFXCompressor::kRelease);
    EXPECT_EQ(text(release, 24.5f), "Auto");
    EXPECT_EQ(text(release, 25.0f), "25.00ms");
    char plain[Arvo::kParameterTextSize];
    render_autorelease(90.0f, plain, false);
    EXPECT_STREQ(plain, "90.00");

    // 24.5 ms selects the automatic release: its time moves once there is reduction.
    set(fx, CFXCompressor::kThreshold, 0.1f);
    set(fx, CFXCompressor::kRatio, 4.0f);
    set(fx, CFXCompressor::kRelease, 24.5f);
    run(fx, 0.8f, 0.0f);
    EXPECT_GT(fx.getEngine().getAutoReleaseTime(), 1.0f);
    const float autoCoeff = fx.getEngine().getReleaseCoeff();

    set(fx, CFXCompressor::kRelease, 25.0f);
    EXPECT_NEAR(fx.getEngine().getReleaseCoeff(), std::pow(0.01, 1.0 / (25.0 * 44.1)), 1e-6);
    const float before = fx.getEngine().getAutoReleaseTime();
    run(fx, 0.2f, 0.0f);
    EXPECT_EQ(fx.getEngine().getAutoReleaseTime(), before); // off: no longer adapted
    EXPECT_NE(autoCoeff, fx.getEngine().getReleaseCoeff());
}

TEST(CompressorEffect, ParametersReachTheEngineAtOnce)
{
    CFXCompressor fx; // no default preset: the table's initial values
    EXPECT_FLOAT_EQ(fx.getEngine().getSlope(), 0.5f);
    set(fx, CFXCompressor::kRatio, 10.0f);
    EXPECT_FLOAT_EQ(fx.getEngine().getSlope(), 0.0001f);
    EXPECT_NEAR(fx.getEngine().getAttackCoeff(), std::pow(0.01, 1.0 / (25.0 * 44.1)), 1e-6);
    // Threshold 0 dB, mix 1: the loud input only comes through delayed.
    EXPECT_NEAR(run(fx, 0.9f, 0.0f), 0.9f, 1e-5);
}

TEST(CompressorEffect, LatencyFollowsTheRate)
{
    CFXCompressor fx;
    EXPECT_EQ(fx.getLatencySamples(), 110);
    EXPECT_EQ(fx.getEngine().getLookAheadSamples(), 110);
    for (auto [rate, samples] :
         {std::pair{48000.0f, 120L}, {96000.0f, 240L}, {44100.0f, 110L}, {22050.0f, 55L}})
    {
        fx.setSampleRate(rate);
        EXPECT_EQ(fx.getLatencySamples(), samples) << rate;
        EXPECT_EQ(fx.getEngine().getLookAheadSamples(), samples) << rate;
    }
}

TEST(CompressorEffect, SideChainDrivesTheDetector)
{
    CFXCompressor fx;
    set(fx, CFXCompressor::kThreshold, 0.05f);
    set(fx, CFXCompressor::kRatio, 10.0f);
    set(fx, CFXCompressor::kSidechain, 1.0f);
    // A silent side-chain leaves the loudest input untouched.
    EXPECT_NEAR(run(fx, 0.9f, 0.0f), 0.9f, 1e-4);
    // A loud side-chain pulls a quiet input down.
    EXPECT_NEAR(run(fx, 0.01f, 0.5f), 0.01f * std::pow(0.5 / 0.05, 1e-4 - 1.0), 1e-5);
    float l = -1.0f, r = -1.0f;
    fx.getInputLevel(l, r);
    EXPECT_FLOAT_EQ(l, 0.5f); // the meter follows the side-chain
    fx.getInputLevel(l, r);
    EXPECT_EQ(l, 0.0f); // cleared by the read

    set(fx, CFXCompressor::kSidechain, 0.0f);
    EXPECT_NEAR(run(fx, 0.5f, 0.0f), 0.5f * std::pow(0.5 / 0.05, 1e-4 - 1.0), 1e-5);
}

TEST(CompressorEffect, BypassIsTheUndelayedInput)
{
    CFXCompressor fx;
    set(fx, CFXCompressor::kThreshold, 0.05f);
    fx.setBypass(true);
    Stereo in(300, 0.0f), out(300, 0.0f);
    for (size_t i = 0; i < 300; ++i)
        in.l[i] = in.r[i] = 0.001f * static_cast<float>(i);
    Arvo::CHostTimeInfo time;
    fx.process(in.get(), in.get(), out.get(), time, 300);
    EXPECT_EQ(out.l, in.l);
    EXPECT_EQ(out.r, in.r);
}

TEST(CompressorEffect, ProcessAllocatesNothing)
{
    CFXCompressor fx;
    fx.setBlockSize(512);
    set(fx, CFXCompressor::kThreshold, 0.1f);
    set(fx, CFXCompressor::kRelease, 24.0f);
    Stereo in(512, 0.7f), sc(512, 0.3f), out(512, 0.0f);
    Arvo::CHostTimeInfo time;
    ZhTest::AllocationWatch watch;
    for (int i = 0; i < 20; ++i)
        fx.process(in.get(), sc.get(), out.get(), time, 512);
    EXPECT_EQ(watch.count(), 0);
}
