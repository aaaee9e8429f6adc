// The look-ahead limiter: transparency below the threshold, peaks caught, the off switch, the automatic
// release, rate changes and over-long blocks.

#include "dsp/FXLimiter.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
void prepare(FXLimiter& limiter, float rate, long block)
{
    limiter.setSampleRate(rate);
    limiter.setLookAhead(2.0f);
    limiter.setBlocksize(block);
    limiter.reset();
}
} // namespace

TEST(DspLimiter, QuietSineOnlyDelayed)
{
    FXLimiter limiter; // constructed look-ahead: 5 ms = 221 samples
    limiter.setBlocksize(512);
    limiter.reset();
    EXPECT_EQ(limiter.getLatencySamples(), 221);
    std::vector<float> l(2048), r(2048);
    for (int i = 0; i < 2048; ++i)
        l[i] = r[i] = 0.5f * std::sin(0.05f * i);
    std::vector<float> ol = l, orr = r;
    for (int b = 0; b < 4; ++b)
        limiter.process(ol.data() + 512 * b, orr.data() + 512 * b, 512);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(ol[i], i < 221 ? 0.0f : l[i - 221]) << i;
    EXPECT_EQ(limiter.getLastGain(), 1.0f);
}

TEST(DspLimiter, SinglePeakIsCaughtBeforeItEmerges)
{
    for (float peak : {2.0f, -2.0f})
    {
        FXLimiter limiter;
        prepare(limiter, 44100.0f, 64);
        const long n = limiter.getLatencySamples();
        ASSERT_EQ(n, 89);
        std::vector<float> l(400, 0.0f), r(400, 0.0f);
        l[100] = peak;
        float gainBefore = 1.0f;
        for (int i = 0; i < 400; ++i)
        {
            limiter.process(&l[i], &r[i], 1);
            if (i == 100 + n - 1) gainBefore = limiter.getLastGain();
        }
        EXPECT_LT(gainBefore, 1.0f);
        EXPECT_LE(std::fabs(l[100 + n]), 1.0f);
        EXPECT_NE(l[100 + n], 0.0f);
        for (float v : l)
            ASSERT_LE(std::fabs(v), 1.0f);
    }
}

TEST(DspLimiter, OffSwitchOnlyDelays)
{
    FXLimiter limiter;
    prepare(limiter, 44100.0f, 256);
    limiter.setParameter(FXLimiter::kParamOutputGain, 0.5f);
    limiter.setParameter(FXLimiter::kParamOff, 1.0f);
    EXPECT_EQ(limiter.getLastGain(), 1.0f);
    std::vector<float> l(256), r(256);
    for (int i = 0; i < 256; ++i)
        l[i] = r[i] = 3.0f * std::sin(0.1f * i);
    std::vector<float> ol = l, orr = r;
    limiter.process(ol.data(), orr.data(), 256);
    for (int i = 89; i < 256; ++i)
        ASSERT_EQ(ol[i], l[i - 89]);
}

TEST(DspLimiter, OutputGainScalesTheLimitedPath)
{
    FXLimiter limiter;
    prepare(limiter, 44100.0f, 128);
    limiter.setParameter(FXLimiter::kParamOutputGain, 0.5f);
    std::vector<float> l(512, 0.25f), r(512, 0.25f);
    for (int b = 0; b < 4; ++b)
        limiter.process(l.data() + 128 * b, r.data() + 128 * b, 128);
    EXPECT_EQ(l[511], 0.125f);
}

// Release 1.0 or less: the release follows the depth of the reduction, from 651.1 ms at 24 dB or more
// down to 1.1 ms without reduction; the coefficient is exp(-ln 2 / (S x 0.001 x rate)).
TEST(DspLimiter, AutomaticReleaseFollowsTheReductionDepth)
{
    FXLimiter limiter;
    prepare(limiter, 44100.0f, 512);
    limiter.setParameter(FXLimiter::kParamRelease, 1.0f);
    std::vector<float> l(512), r(512);
    for (int b = 0; b < 40; ++b) // about 0.5 s at 30 dB over
    {
        std::fill(l.begin(), l.end(), 31.6f);
        std::fill(r.begin(), r.end(), -31.6f);
        limiter.process(l.data(), r.data(), 512);
    }
    EXPECT_NEAR(limiter.getSmoothedRelease(), 651.1f, 0.5f);
    const double halfLife = -std::log(2.0) / std::log(limiter.getReleaseCoeff()) / 44100.0 * 1000.0;
    EXPECT_NEAR(halfLife, 651.1, 1.0);
    for (float v : l)
        ASSERT_LE(std::fabs(v), 1.0f);

    for (int b = 0; b < 400; ++b) // over 4 s quiet: the target is 1.1 ms, approached at the fall rate
    {
        std::fill(l.begin(), l.end(), 0.1f);
        std::fill(r.begin(), r.end(), 0.1f);
        limiter.process(l.data(), r.data(), 512);
    }
    EXPECT_NEAR(limiter.getSmoothedRelease(), 1.1f, 0.05f);
}

TEST(DspLimiter, ResetClearsWindowAndSetsEnvelope)
{
    FXLimiter limiter;
    prepare(limiter, 44100.0f, 64);
    std::vector<float> l(64, 5.0f), r(64, 5.0f);
    limiter.process(l.data(), r.data(), 64);
    limiter.reset();
    EXPECT_EQ(limiter.getEnvelope(), 1.0f);
    EXPECT_EQ(limiter.getLastGain(), 1.0f);
    std::vector<float> z(64, 0.0f), z2(64, 0.0f);
    limiter.process(z.data(), z2.data(), 64); // cleared delay: silence out
    for (float v : z)
        ASSERT_EQ(v, 0.0f);
    float a = 0.0f, b = 0.0f;
    limiter.process(&a, &b, 0); // zero frames change nothing
    EXPECT_EQ(limiter.getLastGain(), 1.0f);
}

// After a rate change the peak window spans the delay again (193 samples at 96 kHz, not 89), so the
// envelope keeps rising until the peak emerges; the latency stays the delay length.
TEST(DspLimiter, WindowFollowsTheSampleRate)
{
    FXLimiter limiter;
    prepare(limiter, 44100.0f, 64);
    limiter.setSampleRate(96000.0f);
    EXPECT_EQ(limiter.getLatencySamples(), 193);
    EXPECT_EQ(limiter.getWindowLength(), 193);
    limiter.reset();
    std::vector<float> l(600, 0.0f), r(600, 0.0f);
    l[50] = 4.0f;
    float previous = 0.0f;
    for (int i = 0; i < 600; ++i)
    {
        limiter.process(&l[i], &r[i], 1);
        if (i > 50 && i < 50 + 193)
        {
            ASSERT_GE(limiter.getEnvelope(), previous)
                << "envelope released before the peak emerged, frame " << i;
        }
        previous = limiter.getEnvelope();
    }
    EXPECT_LE(std::fabs(l[50 + 193]), 1.0f);
    // Back to 44.1 kHz: both shrink together.
    limiter.setSampleRate(44100.0f);
    EXPECT_EQ(limiter.getLatencySamples(), limiter.getWindowLength());
}

// A block longer than setBlocksize runs in pieces of that size: same output as the owner cutting it.
TEST(DspLimiter, LongBlocksRunInPiecesWithoutAllocating)
{
    FXLimiter whole, cut;
    prepare(whole, 44100.0f, 64);
    prepare(cut, 44100.0f, 64);
    std::vector<float> l(1000), r(1000);
    for (int i = 0; i < 1000; ++i)
    {
        l[i] = 3.0f * std::sin(0.01f * i) * (i % 97 == 0 ? 2.0f : 1.0f);
        r[i] = 1.5f * std::cos(0.013f * i);
    }
    std::vector<float> l2 = l, r2 = r;
    ZhTest::AllocationWatch watch;
    whole.process(l.data(), r.data(), 1000);
    EXPECT_EQ(watch.count(), 0);
    for (long done = 0; done < 1000; done += 64)
        cut.process(l2.data() + done, r2.data() + done, std::min(64L, 1000 - done));
    EXPECT_EQ(l, l2);
    EXPECT_EQ(r, r2);

    FXLimiter unsized; // never given a block size: still safe
    std::vector<float> u(700, 2.0f), v(700, 2.0f);
    unsized.process(u.data(), v.data(), 700);
    for (float x : u)
        ASSERT_LE(std::fabs(x), 1.0f);
}

// One NaN or infinite sample must not mute or break the limiter for good.
TEST(DspLimiter, RecoversFromNonFiniteSamples)
{
    FXLimiter limiter;
    prepare(limiter, 44100.0f, 256);
    std::vector<float> l(256, 0.0f), r(256, 0.0f);
    l[10] = std::numeric_limits<float>::infinity();
    r[20] = std::numeric_limits<float>::quiet_NaN();
    limiter.process(l.data(), r.data(), 256);
    for (int b = 0; b < 8; ++b)
    {
        for (int i = 0; i < 256; ++i)
            l[i] = r[i] = 0.5f * std::sin(0.05f * (256 * b + i));
        limiter.process(l.data(), r.data(), 256);
    }
    EXPECT_EQ(limiter.getLastGain(), 1.0f);
    EXPECT_TRUE(std::isfinite(limiter.getEnvelope()));
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]));
    // The signal comes out at its own level again (the look-ahead shifts it by 89 frames).
    EXPECT_NEAR(*std::max_element(l.begin(), l.end()), 0.5f, 0.01f);
}

// Sample for sample against an independent simulation of the described algorithm (window, held peak,
// envelope, automatic release, safety stage), over quiet, loud, silent and impulsive passages, with
// the owner's calls longer than the block size.
TEST(DspLimiter, MatchesTheDescribedAlgorithm)
{
    struct Case
    {
        float rate, release, gain;
        long block;
    };
    const Case cases[] = {
        {44100, 50, 1.0f, 128}, {44100, 1.0f, 0.8f, 128}, {96000, 1.0f, 1.0f, 200}, {48000, 20, 1.0f, 64}};
    ZhTest::PyCheck check;
    for (const Case& c : cases)
    {
        const int frames = 6000;
        std::vector<float> l(frames), r(frames);
        for (int i = 0; i < frames; ++i)
        {
            const float loud = i < 1500 ? 0.4f : (i < 3000 ? 6.0f : (i < 4000 ? 0.0f : 0.7f));
            l[i] = loud * std::sin(0.031f * i);
            r[i] = loud * std::cos(0.017f * i);
        }
        l[4500] = 3.0f;
        r[5200] = -2.5f;
        FXLimiter limiter;
        limiter.setSampleRate(c.rate);
        limiter.setLookAhead(2.0f);
        limiter.setBlocksize(c.block);
        limiter.setParameter(FXLimiter::kParamRelease, c.release);
        limiter.setParameter(FXLimiter::kParamOutputGain, c.gain);
        limiter.reset();
        std::vector<float> ol = l, orr = r;
        for (int pos = 0; pos < frames; pos += 3 * static_cast<int>(c.block))
        {
            const long n = std::min<long>(3 * c.block, frames - pos);
            limiter.process(ol.data() + pos, orr.data() + pos, n);
        }
        check.line("limiter " + std::to_string(c.rate) + " " + std::to_string(c.release) + " " +
                   std::to_string(c.gain) + " " + std::to_string(c.block) + " " + check.put(l) + " " +
                   check.put(r) + " " + check.put(ol) + " " + check.put(orr));
    }
    EXPECT_TRUE(check.run("check_dsp.py", ZH_TEST_DIR));
}

// A mono host hands one buffer for both channels. The buffer must end as the right channel of the
// same signal on two buffers, limiting or off, in blocks longer than the limiter was sized for, with
// the output gain above 1 so that a channel scaled twice would show.
TEST(DspLimiter, OneBufferForBothChannelsActsAsTwoEqualOnes)
{
    for (float offSwitch : {0.0f, 1.0f})
    {
        FXLimiter shared, pair;
        for (FXLimiter* l : {&shared, &pair})
        {
            l->setSampleRate(44100.0f);
            l->setLookAhead(2.0f);
            l->setBlocksize(64);
            l->setParameter(FXLimiter::kParamOutputGain, 1.5f);
            l->setParameter(FXLimiter::kParamOff, offSwitch);
            l->reset();
        }
        for (int block = 0; block < 6; ++block)
        {
            std::vector<float> x(100);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = 3.0f * std::sin(0.05f * float(i + 100 * block)) * (block % 2 ? 1.0f : 0.1f);
            std::vector<float> one = x, left = x, right = x;
            shared.process(one.data(), one.data(), static_cast<long>(one.size()));
            pair.process(left.data(), right.data(), static_cast<long>(left.size()));
            EXPECT_EQ(one, right) << "off " << offSwitch << " block " << block;
        }
    }
}
