// The compressor engine: a model written from its description (Python) over varied blocks, rates and
// switches; closed forms for the static curve, the one-pole time constants and the auto-gain.
#include "effects/compressor/FXCompressor.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

namespace
{
// Drives the compressor engine directly, without a plugin around it, and checks it in two ways.
// Scripted runs go block by block through the engine, and their inputs, outputs and parameter
// events are then handed to a Python model in a single run. The other tests feed constant levels
// or short bursts and compare outputs and getters with formulas, or check delay, reset, NaN
// recovery and allocation. Processing works in place, so a test that needs its input afterwards
// keeps a copy.
struct Event
{
    // Index into the case's block list; the event is applied just before that block is processed.
    // An index past the end would never be applied, yet would still be written out for the model.
    int block;
    int id; // engine ids, 100 auto-gain, 101 auto-release, 102 side-chain
    float value;
};

void apply(FXCompressor& c, const Event& e)
{
    switch (e.id)
    {
    case 100:
        c.setUseAutogain(e.value > 0.5f);
        break;
    case 101:
        c.setAutoRelease(e.value > 0.5f);
        break;
    case 102:
        c.setUseSidechain(e.value > 0.5f);
        break;
    default:
        c.setParameter(e.id, e.value);
        break;
    }
}

// Bursts of a sine at changing levels, with silent stretches between them.
std::vector<float> bursts(size_t n, float freq, float rate, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> level(0.02f, 1.0f);
    std::vector<float> v(n);
    float a = level(rng);
    for (size_t i = 0; i < n; ++i)
    {
        // The level changes every 1500 samples and each fourth stretch is silent: samples 4500 to
        // 5999 are the first silence. Silent stretches draw no random number, and the draw before
        // the loop is replaced at sample 0; changing either shifts the whole seeded sequence.
        if (i % 1500 == 0) a = (i / 1500) % 4 == 3 ? 0.0f : level(rng);
        v[i] = a * std::sin(6.2831853f * freq * static_cast<float>(i) / rate);
    }
    return v;
}

struct Case
{
    const char* name;
    float rate;
    // Passed to setBlockSize. It may be smaller than entries in blocks, as with 300 against a
    // block of 5000, so process also gets calls longer than the size it was told.
    long blockSize;
    std::vector<int> blocks;
    std::vector<Event> events;
};

TEST(CompressorEngine, MatchesModel)
{
    // The lengths 109, 110 and 111 straddle the look-ahead of 110 samples at 44100 Hz, and 1 is
    // the shortest possible call. They add up to 14181 frames, enough to pass through two silent
    // stretches.
    const std::vector<int> mixed = {64, 37, 256, 1, 109, 110, 111, 900, 5000, 512, 333, 2048, 700, 4000};
    const std::vector<Case> cases = {
        {"start_values", 44100, 4096, mixed, {}},
        {"basic", 44100, 512, mixed, {{0, 0, 0.1f}, {0, 1, 4}, {0, 6, 1}, {0, 100, 1}}},
        {"limit_attack0", 44100, 4096, mixed, {{0, 0, 0.3f}, {0, 1, 10}, {0, 2, 0}, {0, 3, 24}, {0, 6, 1}}},
        {"autorelease", 44100, 4096, mixed, {{0, 0, 0.05f}, {0, 1, 6}, {0, 6, 1}, {0, 101, 1}, {0, 100, 1}}},
        {"sidechain", 44100, 4096, mixed, {{0, 0, 0.1f}, {0, 1, 8}, {0, 6, 1}, {0, 102, 1}}},
        {"glide",
         44100,
         1024,
         mixed,
         {{0, 6, 1}, {3, 0, 0.2f}, {6, 6, 0.3f}, {8, 1, 8}, {9, 2, 30}, {11, 3, 200}, {12, 0, 0.9f}}},
        {"rate96k", 96000, 300, mixed, {{0, 0, 0.2f}, {0, 1, 3}, {0, 2, 1}, {0, 6, 0.7f}, {0, 101, 1}}},
    };
    ZhTest::PyCheck py;
    for (const Case& c : cases)
    {
        const size_t n = static_cast<size_t>(std::accumulate(c.blocks.begin(), c.blocks.end(), 0));
        const std::vector<float> inL = bursts(n, 441.0f, c.rate, 1), inR = bursts(n, 317.0f, c.rate, 2);
        const std::vector<float> scL = bursts(n, 90.0f, c.rate, 3), scR = bursts(n, 70.0f, c.rate, 4);
        // The engine overwrites the main buffers, so it works on these copies while the const
        // originals go to the model as the true input.
        std::vector<float> outL = inL, outR = inR, dryL = inL, dryR = inR, sc1 = scL, sc2 = scR;

        FXCompressor comp;
        comp.setSampleRate(c.rate);
        comp.setBlockSize(c.blockSize);
        // The cast truncates: 44100 * 0.0025 = 110.25 gives 110, and 96000 gives 240. The model
        // receives this same number as W.
        const long w = static_cast<long>(c.rate * 2.5 * 0.001);
        comp.setLookAheadSamples(w);
        size_t at = 0;
        for (size_t b = 0; b < c.blocks.size(); ++b)
        {
            for (const Event& e : c.events)
                if (e.block == static_cast<int>(b)) apply(comp, e);
            comp.process(&outL[at], &outR[at], &sc1[at], &sc2[at], &dryL[at], &dryR[at], c.blocks[b]);
            at += static_cast<size_t>(c.blocks[b]);
        }
        std::ostringstream line;
        line << "case " << c.name << " fs=" << c.rate << " W=" << w << " block=" << c.blockSize << " blocks=";
        for (size_t b = 0; b < c.blocks.size(); ++b)
            line << (b ? "," : "") << c.blocks[b];
        line << " inL=" << py.put(inL) << " inR=" << py.put(inR) << " scL=" << py.put(scL)
             << " scR=" << py.put(scR) << " outL=" << py.put(outL) << " outR=" << py.put(outR) << " ev=";
        // Values print with the stream's default six significant digits. Event values should stay
        // short decimals, or the model would run with a rounded value.
        for (size_t i = 0; i < c.events.size(); ++i)
            line << (i ? "," : "") << c.events[i].block << ":" << c.events[i].id << ":" << c.events[i].value;
        py.line(line.str());
    }
    std::string output;
    // One Python run judges the lines gathered from all cases, so its output is needed to tell
    // which case failed.
    EXPECT_TRUE(py.run("compressor_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

// Runs a constant level long enough for every smoother to settle; answers the last output sample.
float settle(FXCompressor& c, float level, long frames)
{
    std::vector<float> l(static_cast<size_t>(frames), level), r = l, dl = l, dr = l;
    c.process(l.data(), r.data(), nullptr, nullptr, dl.data(), dr.data(), frames);
    return l.back();
}

TEST(CompressorEngine, StaticCurveClosedForm)
{
    struct Row
    {
        float level, threshold, ratio;
    };
    for (const Row& row : {Row{0.5f, 0.1f, 4.0f}, Row{0.8f, 0.25f, 2.0f}, Row{0.9f, 0.1f, 10.0f},
                           Row{0.5f, 0.1f, 9.99f}, Row{0.05f, 0.1f, 4.0f}, Row{1.0f, 1.0f, 4.0f}})
    {
        FXCompressor c;
        c.setParameter(FXCompressor::kParamThreshold, row.threshold);
        c.setParameter(FXCompressor::kParamRatio, row.ratio);
        c.setParameter(FXCompressor::kParamAttack, 1.0f);
        c.setParameter(FXCompressor::kParamRelease, 10.0f);
        c.setParameter(FXCompressor::kParamMix, 1.0f);
        // A ratio of exactly 10 switches to limiting with a slope of 1e-4, while 9.99 still gives
        // 1 / 9.99. Both sides of that jump have a row.
        const double slope = row.ratio == 10.0f ? 1e-4 : 1.0 / row.ratio;
        // For level 0.5, threshold 0.1 and ratio 4 this is 0.5 * 5^-0.75, about 0.1495. A level
        // equal to the threshold counts as not above it and passes unchanged.
        const double expected = row.level > row.threshold
                                    ? row.level * std::pow(row.level / row.threshold, slope - 1.0)
                                    : row.level;
        EXPECT_NEAR(settle(c, row.level, 44100), expected, 1e-4 * expected)
            << row.level << " " << row.threshold << " " << row.ratio;
    }
}

TEST(CompressorEngine, SlopeAndAutoGain)
{
    FXCompressor c;
    c.setParameter(FXCompressor::kParamRatio, 10.0f);
    EXPECT_FLOAT_EQ(c.getSlope(), 0.0001f); // limiting
    c.setParameter(FXCompressor::kParamRatio, 9.99f);
    EXPECT_NEAR(c.getSlope(), 0.1001, 1e-6);

    // Threshold and slope glide, so K and A follow once a block has run them to their targets.
    c.setParameter(FXCompressor::kParamRatio, 4.0f);
    c.setParameter(FXCompressor::kParamThreshold, 0.1f);
    c.setUseAutogain(true);
    settle(c, 0.0f, 8192);
    settle(c, 0.0f, 64);
    EXPECT_NEAR(c.getStaticFactor(), std::pow(0.1, 0.75), 1e-5);
    // K is 0.1^0.75, about 0.1778, so (5.623 + 0.9) * 0.5263158 * 0.75 gives about 2.575.
    EXPECT_NEAR(c.getAutoGain(), (1.0 / std::pow(0.1, 0.75) + 0.9) * 0.5263158 * 0.75, 1e-4);
    EXPECT_NEAR(c.getAutoGain(), 2.57, 0.01);

    FXCompressor unity;
    unity.setUseAutogain(true);
    unity.setParameter(FXCompressor::kParamRatio, 4.0f);
    settle(unity, 0.0f, 8192);
    settle(unity, 0.0f, 64);
    // Here K is 1, so the same formula gives 1.9 * 0.5263158 * 0.75 = 0.75, and the lower bound of
    // 1 takes over.
    EXPECT_FLOAT_EQ(unity.getAutoGain(), 1.0f); // threshold 0 dB: max(1, 0.75)
}

TEST(CompressorEngine, OnePoleTimeConstants)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        FXCompressor c;
        c.setSampleRate(rate);
        c.setParameter(FXCompressor::kParamAttack, 10.0f);
        c.setParameter(FXCompressor::kParamRelease, 100.0f);
        // The coefficient is chosen so that its power over the attack's sample count is 0.01,
        // leaving 1 % of the distance. For 10 ms at 44100 Hz that is 441 samples.
        EXPECT_NEAR(c.getAttackCoeff(), std::pow(0.01, 1.0 / (10.0 * rate * 0.001)), 1e-7);
        EXPECT_NEAR(c.getReleaseCoeff(), std::pow(0.01, 1.0 / (100.0 * rate * 0.001)), 1e-7);

        // A step of 0.5: the envelope covers 99 % of the distance in the attack time.
        const long attack = static_cast<long>(std::lround(10.0 * rate * 0.001));
        // This must be the engine's first audio, since the 0.495 expected is 99 % of a rise from
        // zero.
        settle(c, 0.5f, attack);
        EXPECT_NEAR(c.getEnvelope(), 0.495, 1e-4) << rate;

        // After the peak has left the window, the envelope falls to 1 % in the release time.
        settle(c, 0.5f, 20000);
        // The release starts once the held peak is gone, so 1000 silent samples come first. The
        // check is a ratio to the envelope at that point, which makes the exact start of the decay
        // irrelevant.
        settle(c, 0.0f, 1000);
        const float before = c.getEnvelope();
        settle(c, 0.0f, static_cast<long>(std::lround(100.0 * rate * 0.001)));
        EXPECT_NEAR(c.getEnvelope() / before, 0.01, 1e-4) << rate;
    }
    FXCompressor instant;
    instant.setParameter(FXCompressor::kParamAttack, 0.0f);
    EXPECT_EQ(instant.getAttackCoeff(), 0.0f);
    settle(instant, 0.7f, 2);
    EXPECT_FLOAT_EQ(instant.getEnvelope(), 0.7f); // follows the detector at once
}

TEST(CompressorEngine, MixZeroIsTheDryInputDelayed)
{
    FXCompressor c; // mix starts at 0
    c.setParameter(FXCompressor::kParamThreshold, 0.01f);
    c.setParameter(FXCompressor::kParamRatio, 10.0f);
    const std::vector<float> in = bursts(3000, 500.0f, 44100.0f, 9);
    std::vector<float> l = in, r = in, dl = in, dr = in;
    // Calls of 100 frames are shorter than the 110-sample delay, so the delay line has to carry
    // samples across calls. The low threshold and limiting ratio would show at once if any wet
    // signal leaked in, as the comparison is exact.
    for (size_t at = 0; at < in.size(); at += 100)
        c.process(&l[at], &r[at], nullptr, nullptr, &dl[at], &dr[at], 100);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(l[i], i < 110 ? 0.0f : in[i - 110]) << i;
}

TEST(CompressorEngine, ResetStartsFromUnityGain)
{
    // Threshold 0 dB: the signal must come through whole from the first delayed sample on, after
    // construction and after every reset, whatever the release time.
    FXCompressor c;
    c.setParameter(FXCompressor::kParamMix, 1.0f);
    // With a slow release, a gain that started below 1 would still be recovering at sample 110 and
    // fail the exact comparison.
    c.setParameter(FXCompressor::kParamRelease, 500.0f);
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<float> l(2000, 0.5f), r = l, dl = l, dr = l;
        c.process(l.data(), r.data(), nullptr, nullptr, dl.data(), dr.data(), 2000);
        EXPECT_EQ(l[110], 0.5f) << pass;
        EXPECT_EQ(c.getMeterGain(), 1.0f);
        c.reset();
    }
}

TEST(CompressorEngine, NaNInputDoesNotStick)
{
    FXCompressor c;
    c.setParameter(FXCompressor::kParamThreshold, 0.1f);
    c.setParameter(FXCompressor::kParamMix, 1.0f);
    std::vector<float> l(4096, 0.3f), r = l, dl = l, dr = l;
    l[10] = r[10] = dl[10] = dr[10] = std::nanf("");
    c.process(l.data(), r.data(), nullptr, nullptr, dl.data(), dr.data(), 4096);
    // The bad sample at index 10 leaves the 110-sample delay at about 120. Checking from 200
    // allows it to pass through but fails if it stays in the envelope or gain.
    for (size_t i = 200; i < l.size(); ++i)
        ASSERT_TRUE(std::isfinite(l[i])) << i;
    EXPECT_TRUE(std::isfinite(c.getEnvelope()));
    EXPECT_TRUE(std::isfinite(c.getMeterGain()));
}

TEST(CompressorEngine, ProcessAllocatesNothing)
{
    FXCompressor c;
    c.setBlockSize(256);
    c.setParameter(FXCompressor::kParamThreshold, 0.1f);
    c.setParameter(FXCompressor::kParamMix, 0.5f);
    c.setAutoRelease(true);
    std::vector<float> l = bursts(2000, 300.0f, 44100.0f, 5), r = l, dl = l, dr = l;
    // The watch starts after the buffers and settings are in place, so their allocations stay out
    // of the count. The 2000 frames exceed the block size of 256, which covers the long-call path
    // too.
    ZhTest::AllocationWatch watch;
    c.process(l.data(), r.data(), r.data(), l.data(), dl.data(), dr.data(), 2000);
    EXPECT_EQ(watch.count(), 0);
}
} // namespace
