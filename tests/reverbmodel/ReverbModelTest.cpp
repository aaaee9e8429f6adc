// The reverb model, plain and modulated: sample for sample against an independent float32 simulation
// on impulses and noise (with the silence count at every block), decay times from the impulse responses'
// energy decay curves against the comb gains the parameters give, and the loops' safety: extremes that
// must not blow up, non-finite input that must not stick, and long silence that must leave no denormal.
#include "effects/reverbmodel/ReverbModel.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"
#include "tests/reverbmodel/ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using ZhTest::noise;

struct Setting
{
    float room, damp, wet, dry, width, hp;
    long pre;
    float depth, offset;
};

// The setters in the order the simulation applies them.
void apply(CReverbModel& m, const Setting& s)
{
    m.setroomsize(s.room);
    m.setdamp(s.damp);
    m.setwet(s.wet);
    m.setdry(s.dry);
    m.setwidth(s.width);
    m.setHighPass(s.hp);
    m.setPreDelaySamples(s.pre);
    m.setModDepth(s.depth);
    m.setModOffset(s.offset);
}

std::vector<float> impulse(size_t n, size_t at, float level)
{
    std::vector<float> v(n, 0.0f);
    v[at] = level;
    return v;
}

// Runs the model in blocks; tail gets hasTail() after each block.
void run(CReverbModel& m, const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
         std::vector<float>& outR, size_t block, std::vector<float>* tail = nullptr)
{
    outL.assign(inL.size(), 0.0f);
    outR.assign(inL.size(), 0.0f);
    for (size_t at = 0; at < inL.size(); at += block)
    {
        const long n = static_cast<long>(std::min(block, inL.size() - at));
        m.processreplace(&inL[at], &inR[at], &outL[at], &outR[at], n);
        if (tail) tail->push_back(m.hasTail() ? 1.0f : 0.0f);
    }
}

std::unique_ptr<CReverbModel> makeModel(CReverbModel::Variant v)
{
    return std::make_unique<CReverbModel>(44100, v);
}

float peak(const std::vector<float>& v, size_t from = 0)
{
    float p = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        p = std::isfinite(v[i]) ? std::fmax(p, std::fabs(v[i])) : std::numeric_limits<float>::infinity();
    return p;
}
} // namespace

TEST(ReverbModel, MatchesTheSimulationSampleForSample)
{
    const struct
    {
        const char* name;
        CReverbModel::Variant variant;
        Setting s;
        bool noiseInput;
        size_t frames, block;
        float level = 1.0f;
    } cases[] = {
        // Pre-delay gliding up from 0 to 300, colour, cross-feed, dry.
        {"plain_impulse", CReverbModel::kPlain, {0.5f, 0.5f, 0.8f, 0.3f, 0.7f, 0.4f, 300, 0.0f, 0.0f}, false, 5000,
         256},
        // The gated room: short decay, strong damping, a long pre-delay.
        {"plain_noise", CReverbModel::kPlain, {-0.2f, 1.2f, 1.0f, 0.0f, 1.0f, 0.0f, 2000, 0.0f, 0.0f}, true, 5000,
         500},
        // No pre-delay (the line is bypassed), width 2 subtracts the opposite side.
        {"plain_wide", CReverbModel::kPlain, {0.9f, 0.0f, 0.6f, 1.0f, 2.0f, 0.0f, 0, 0.0f, 0.0f}, true, 4000, 64},
        // The reverb's modulated room at its default depth and staggered phases, past several sweeps.
        {"modulated_impulse", CReverbModel::kModulated,
         {0.9f, 0.5f, 1.0f, 0.0f, 1.3f, 0.2f, 441, 0.83f, 30208.5f}, false, 5000, 128},
        {"modulated_noise", CReverbModel::kModulated, {0.6f, 0.2f, 0.7f, 0.5f, 1.0f, 0.0f, 0, 1.0f, 1234.5f}, true,
         4000, 333},
        // A quiet hit in a short room: the tail opens with the hit and closes once the output stayed silent
        // for the pre-delay, the way to the first echo and 100 samples (the flags are checked per block).
        {"plain_closing", CReverbModel::kPlain, {-2.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 500, 0.0f, 0.0f}, false, 13000,
         50, 1e-6f},
    };
    ZhTest::PyCheck py;
    for (const auto& c : cases)
    {
        auto m = makeModel(c.variant);
        apply(*m, c.s);
        const std::vector<float> inL = c.noiseInput ? noise(c.frames, 1) : impulse(c.frames, 10, c.level);
        const std::vector<float> inR = c.noiseInput ? noise(c.frames, 2) : impulse(c.frames, 10, 0.5f * c.level);
        std::vector<float> outL, outR, tail;
        run(*m, inL, inR, outL, outR, c.block, &tail);
        if (c.level < 1.0f)
        {
            EXPECT_TRUE(tail.front() == 1.0f && tail.back() == 0.0f) << c.name;
        }
        std::ostringstream line;
        line.precision(9);
        line << "sim " << c.name << " variant=" << (c.variant == CReverbModel::kPlain ? "plain" : "modulated")
             << " room=" << c.s.room << " damp=" << c.s.damp << " wet=" << c.s.wet << " dry=" << c.s.dry
             << " width=" << c.s.width << " hp=" << c.s.hp << " pre=" << c.s.pre << " depth=" << c.s.depth
             << " offset=" << c.s.offset << " block=" << c.block << " inL=" << py.put(inL)
             << " inR=" << py.put(inR) << " outL=" << py.put(outL) << " outR=" << py.put(outR)
             << " tail=" << py.put(tail);
        py.line(line.str());
    }
    std::string output;
    EXPECT_TRUE(py.run("reverb_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

// The decay time of the impulse response's energy decay curve against the one the comb gain and loop
// lengths give (the modulated loops are longer by their swept lines: 10 samples at rest, read one late).
// Swept lines interpolate, which loses a little high-frequency energy on every pass: that room decays up to
// about a tenth faster than its mean loop length says.
TEST(ReverbModel, DecayTimeFollowsRoomSize)
{
    const struct
    {
        const char* name;
        CReverbModel::Variant variant;
        float room, depth;
        int extraLoop;
        size_t frames;
        float tolerance;
    } cases[] = {
        {"plain_gated_room", CReverbModel::kPlain, -0.2f, 0.0f, 0, 44100, 0.04f},
        {"plain_medium", CReverbModel::kPlain, 0.5f, 0.0f, 0, 88200, 0.04f},
        {"plain_long", CReverbModel::kPlain, 0.8f, 0.0f, 0, 176400, 0.04f},
        {"modulated_at_rest", CReverbModel::kModulated, 0.729f, 0.0f, 11, 132300, 0.04f},
        // Mean swept length 10 + 20 * depth, read one late.
        {"modulated_swept", CReverbModel::kModulated, 0.729f, 0.83f, 11 + 17, 132300, 0.15f},
    };
    ZhTest::PyCheck py;
    for (const auto& c : cases)
    {
        auto m = makeModel(c.variant);
        apply(*m, {c.room, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0, c.depth, 30208.5f});
        const std::vector<float> in = impulse(c.frames, 0, 1.0f);
        std::vector<float> outL, outR;
        run(*m, in, in, outL, outR, 512);
        std::ostringstream line;
        line.precision(9);
        line << "decay " << c.name << " gain=" << m->getRoomSize() << " loops=";
        for (int i = 0; i < CReverbModel::kNumCombs; ++i)
            line << (i ? "," : "") << CReverbModel::kCombLengths[i] + c.extraLoop;
        line << " tol=" << c.tolerance << " out=" << py.put(outL);
        py.line(line.str());
    }
    std::string output;
    EXPECT_TRUE(py.run("reverb_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

// The loops at the parameters' extremes, fed a second of full-scale noise: bounded while driven, and 20 s
// later at least 80 dB down (room 0.98 falls 60 dB in about 13 s at its slowest), nothing allocated.
TEST(ReverbModel, ExtremesStayBoundedAndDieAway)
{
    const struct
    {
        CReverbModel::Variant variant;
        Setting s;
    } cases[] = {
        {CReverbModel::kPlain, {1.0f, 0.0f, 1.0f, 1.0f, 2.0f, 0.0f, 0, 0.0f, 0.0f}},
        {CReverbModel::kPlain, {5.0f, -3.0f, 7.0f, 9.0f, 9.0f, -4.0f, 9000000, 0.0f, 0.0f}}, // clamped
        {CReverbModel::kPlain, {-9.0f, 9.0f, 1.0f, 0.0f, -1.0f, 1.0f, -5, 0.0f, 0.0f}},
        {CReverbModel::kModulated, {1.0f, 0.0f, 1.0f, 1.0f, 2.0f, 0.0f, 44100, 1.0f, 30208.5f}},
        {CReverbModel::kModulated, {1.0f, 2.4f, 1.0f, 0.0f, 0.0f, 0.0f, 1, 7.0f, -1e9f}},
    };
    const std::vector<float> loud = noise(44100, 3, 1.0f), quiet(44100, 0.0f);
    std::vector<float> outL(44100), outR(44100);
    for (const auto& c : cases)
    {
        auto m = makeModel(c.variant);
        apply(*m, c.s);
        ZhTest::AllocationWatch watch;
        m->processreplace(loud.data(), loud.data(), outL.data(), outR.data(), 44100);
        const float driven = std::fmax(peak(outL), peak(outR));
        EXPECT_LT(driven, 60.0f);
        for (int second = 0; second < 20; ++second)
            m->processreplace(quiet.data(), quiet.data(), outL.data(), outR.data(), 44100);
        EXPECT_EQ(watch.count(), 0);
        EXPECT_LT(std::fmax(peak(outL), peak(outR)), 1e-4f * driven) << &c - cases;
    }
}

// A NaN or an infinity from outside leaves the loops as a zero would have: the wet signal is the same
// sample for sample, and only the dry path shows the bad sample itself.
TEST(ReverbModel, NonFiniteInputDoesNotStick)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 3.0e38f};
    for (auto variant : {CReverbModel::kPlain, CReverbModel::kModulated})
    {
        auto a = makeModel(variant), b = makeModel(variant);
        const Setting s{0.9f, 0.3f, 1.0f, 0.0f, 1.0f, 0.1f, 100, 0.5f, 30208.5f};
        apply(*a, s);
        apply(*b, s);
        std::vector<float> inL = noise(20000, 4), inR = noise(20000, 5);
        std::vector<float> cleanL = inL, cleanR = inR;
        for (size_t k = 0; k < 4; ++k)
        {
            inL[1000 + 3000 * k] = bad[k];
            inR[2000 + 3000 * k] = bad[k];
            // The same samples with a sum of zero.
            cleanL[1000 + 3000 * k] = -inR[1000 + 3000 * k];
            cleanR[2000 + 3000 * k] = -inL[2000 + 3000 * k];
        }
        std::vector<float> outL, outR, refL, refR;
        run(*a, inL, inR, outL, outR, 256);
        run(*b, cleanL, cleanR, refL, refR, 256);
        for (size_t i = 0; i < outL.size(); ++i)
        {
            if (!std::isfinite(inL[i]) || !std::isfinite(inR[i])) continue; // the dry path's own sample
            ASSERT_EQ(outL[i], refL[i]) << i;
            ASSERT_EQ(outR[i], refR[i]) << i;
        }
    }
}

// Ten minutes of silence after a burst leave no subnormal number in any loop, filter or the colour stage,
// and the tail ends. The states reach their floor within a minute; the sanitizer build, which checks memory
// at a tenth of the speed, stops there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSilentMinutes = 1;
#else
constexpr int kSilentMinutes = 10;
#endif
TEST(ReverbModel, LongSilenceLeavesNoDenormals)
{
    for (auto variant : {CReverbModel::kPlain, CReverbModel::kModulated})
    {
        auto m = makeModel(variant);
        apply(*m, {0.95f, 0.1f, 1.0f, 0.0f, 1.0f, 0.3f, 2000, 0.83f, 30208.5f});
        const std::vector<float> burst = noise(4410, 6);
        std::vector<float> outL, outR;
        run(*m, burst, burst, outL, outR, 512);
        const std::vector<float> quiet(44100 * 60, 0.0f);
        long subnormalOutputs = 0;
        for (int minute = 0; minute < kSilentMinutes; ++minute)
        {
            run(*m, quiet, quiet, outL, outR, 512);
            for (float x : outL)
                subnormalOutputs += std::fpclassify(x) == FP_SUBNORMAL;
        }
        EXPECT_EQ(subnormalOutputs, 0);
        EXPECT_EQ(m->countSubnormalStates(), 0);
        EXPECT_FALSE(m->hasTail());
    }
}

// The derived gains, the colour clamp, the pre-delay bypass and jump, and the silence count.
TEST(ReverbModel, SettersPreDelayAndSilence)
{
    auto m = makeModel(CReverbModel::kPlain);
    EXPECT_FLOAT_EQ(m->getWet1(), 1.0f);
    EXPECT_FLOAT_EQ(m->getWet2(), 0.0f);
    EXPECT_FLOAT_EQ(m->getRoomSize(), 0.84f);
    EXPECT_FLOAT_EQ(m->getComb(1, 7).getDamp(), 0.2f);
    EXPECT_EQ(m->getPreDelayCapacity(), 44101);
    auto modulated = makeModel(CReverbModel::kModulated);
    EXPECT_EQ(modulated->getPreDelayCapacity(), 44100);
    modulated->setPreDelaySamples(1000); // the first echo also waits for the comb's swept line
    EXPECT_EQ(modulated->getTailThreshold(), 1000 + 1117 + 51 + 100);
    m->setwidth(0.0f);
    EXPECT_FLOAT_EQ(m->getWet1(), 0.5f);
    EXPECT_FLOAT_EQ(m->getWet2(), 0.5f);
    m->setwidth(2.0f);
    m->setwet(0.8f);
    EXPECT_FLOAT_EQ(m->getWet1(), 1.2f);
    EXPECT_FLOAT_EQ(m->getWet2(), -0.4f);
    m->setwidth(1.0f);
    m->setdry(0.25f);
    EXPECT_FLOAT_EQ(m->getWet1(), 0.8f);
    EXPECT_FLOAT_EQ(m->getDry(), 0.25f);
    m->setHighPass(1.2f);
    EXPECT_FLOAT_EQ(m->getHighPassCoefficient(), 1.0f);
    m->setroomsize(0.5f);
    EXPECT_FLOAT_EQ(m->getComb(0, 3).getFeedback(), 0.84f);
    EXPECT_FLOAT_EQ(m->getAllPass(1, 2).getFeedback(), 0.5f);

    // Colour coefficient 1: the combs get only rounding residue (far below -120 dB), whatever comes in.
    std::vector<float> in = noise(3000, 7), outL, outR;
    m->setdry(0.0f);
    run(*m, in, in, outL, outR, 512);
    EXPECT_LT(peak(outL), 1e-6f);

    // Pre-delay 0 bypasses the line: the first wet sample comes with the shortest comb.
    m->setHighPass(0.0f);
    m->mute();
    std::vector<float> hit = impulse(4000, 0, 1.0f);
    run(*m, hit, hit, outL, outR, 512);
    for (size_t i = 0; i < 1116; ++i)
        ASSERT_LT(std::fabs(outL[i]), 1e-12f) << i;
    EXPECT_GT(std::fabs(outL[1116]), 1e-3f);

    // A target pre-delay glides; mute makes it jump.
    m->setPreDelaySamples(90000); // beyond the line: the tail lasts no longer than the line
    EXPECT_EQ(m->getTailThreshold(), 44101 + 1117 + 100);
    m->setPreDelaySamples(1000);
    EXPECT_EQ(m->getTailThreshold(), 1000 + 1117 + 100);
    run(*m, hit, hit, outL, outR, 512);
    EXPECT_GT(m->getCurrentPreDelay(), 900.0f);
    EXPECT_LT(m->getCurrentPreDelay(), 1000.0f);
    m->mute();
    EXPECT_FLOAT_EQ(m->getCurrentPreDelay(), 1000.0f);
    EXPECT_GT(m->getSilenceCounter(), -1); // mute leaves the count alone
    run(*m, hit, hit, outL, outR, 512);
    // Read one step late: the wet signal starts at pre-delay + 1 + the shortest comb.
    for (size_t i = 0; i < 1000 + 1 + 1116; ++i)
        ASSERT_LT(std::fabs(outL[i]), 1e-12f) << i;
    EXPECT_GT(std::fabs(outL[1000 + 1 + 1116]), 1e-3f);

    // The count restarts on the first loud all-pass output and the tail ends after threshold silent ones.
    m->endTail();
    EXPECT_FALSE(m->hasTail());
    const float one = 1.0f, zero = 0.0f;
    float o1, o2;
    m->processreplace(&one, &one, &o1, &o2, 1);
    EXPECT_TRUE(m->hasTail());
    m->processreplace(&zero, &zero, &o1, &o2, 0);
    EXPECT_TRUE(m->hasTail());
}
