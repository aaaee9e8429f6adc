// The stereo matrix: delays and mid/side maths against closed forms (numpy), the glides of delay and
// levels against their one-pole closed forms, and the edges (zero frames, bypass, rates beyond the ring).
#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "effects/stereomatrix/StereoMatrixEffect.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const ZhTest::TempHome gHome;

std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

void set(CFXStereoMatrix& fx, int row, float value)
{
    fx.getParameterProperty(row)->setValue(value);
}

void run(CFXStereoMatrix& fx, std::vector<float>& inL, std::vector<float>& inR, std::vector<float>& outL,
         std::vector<float>& outR, size_t block = 512)
{
    Arvo::CHostTimeInfo time;
    for (size_t at = 0; at < inL.size(); at += block)
    {
        const long n = static_cast<long>(std::min(block, inL.size() - at));
        float* in[2] = {&inL[at], &inR[at]};
        float* out[2] = {&outL[at], &outR[at]};
        fx.process(in, out, time, n);
    }
}
} // namespace

TEST(StereoMatrix, DelaysAndMidSideMatchClosedForms)
{
    const struct
    {
        const char* name;
        float rate, tl, tr, mid, side, mix;
    } cases[] = {
        {"unity", 44100, 0, 0, 100, 100, 1},
        {"haas_left", 44100, 25, 0, 100, 100, 1},
        {"side_only_double", 44100, 0, 0, 0, 200, 1},
        {"mono_fold", 44100, 1, 2, 100, 0, 1},
        {"mixed", 44100, 3.3f, 7.77f, 150, 40, 0.6f},
        {"rate48k", 48000, 12.345f, 0.5f, 80, 170, 0.9f},
        {"dry", 96000, 20, 10, 0, 0, 0},
    };
    ZhTest::PyCheck py;
    for (const auto& c : cases)
    {
        CFXStereoMatrix fx;
        fx.setSampleRate(c.rate);
        set(fx, 0, c.tl);
        set(fx, 1, c.tr);
        set(fx, 2, c.mid);
        set(fx, 3, c.side);
        set(fx, 4, c.mix);
        fx.reset(); // the delays and levels take their targets: no glide in this comparison
        std::vector<float> inL = noise(8000, 1), inR = noise(8000, 2), outL(8000), outR(8000);
        run(fx, inL, inR, outL, outR, 777);
        std::ostringstream line;
        // The times the effect reads back from its properties (the value round trip may move the last bit).
        const float tl = fx.getParameterProperty(0)->getCurrentValueModified(0.0f);
        const float tr = fx.getParameterProperty(1)->getCurrentValueModified(0.0f);
        line.precision(9);
        line << "case " << c.name << " fs=" << c.rate << " tl=" << tl << " tr=" << tr << " mid=" << c.mid
             << " side=" << c.side << " mix=" << c.mix << " inL=" << py.put(inL) << " inR=" << py.put(inR)
             << " outL=" << py.put(outL) << " outR=" << py.put(outR);
        py.line(line.str());
    }
    std::string output;
    EXPECT_TRUE(py.run("matrix_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

TEST(StereoMatrix, HooksAndDefaults)
{
    EXPECT_STREQ(getPluginName(), "Spreadly");
    EXPECT_EQ(getPluginID(), 0x58737064); // 'Xspd'
    EXPECT_FALSE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> fx(createFXInstance());
    EXPECT_STREQ(fx->getEffectName(), "Stereo Matrix");
    EXPECT_EQ(fx->getParameterCount(), 5);
    EXPECT_STREQ(fx->getParameterProperty(2)->getID(), "#FX#kPad1FX0MonoLevel");
    auto* m = static_cast<CFXStereoMatrix*>(fx.get());
    EXPECT_FLOAT_EQ(m->getMidLevel(), 1.0f);
    EXPECT_FLOAT_EQ(m->getSideLevel(), 1.0f);
    EXPECT_FLOAT_EQ(m->getMix(), 1.0f);

    // Both times 0: the outputs follow the inputs one sample late.
    std::vector<float> l = {1, 2, 3, 4}, r = {5, 6, 7, 8}, ol(4), orr(4);
    run(*m, l, r, ol, orr);
    EXPECT_EQ(ol, (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(orr, (std::vector<float>{0, 5, 6, 7}));
}

TEST(StereoMatrix, TimeAndLevelChangesGlide)
{
    CFXStereoMatrix fx;
    set(fx, 0, 10.0f); // 441 samples
    set(fx, 2, 50.0f);
    std::vector<float> l = noise(1000, 3), r = noise(1000, 4), ol(1000), orr(1000);
    run(fx, l, r, ol, orr, 100);
    const double k = std::pow(0.995, 1000.0);
    EXPECT_NEAR(fx.getLeftDelay(), 441.0 * (1.0 - k), 1e-6);
    EXPECT_NEAR(fx.getMidLevel(), 0.5 + 0.5 * k, 1e-5);
    EXPECT_NEAR(fx.getRightDelay(), 0.0, 1e-12);
    // Within 0.1 samples the smoothed value stays and the target is used whole.
    std::vector<float> l2 = noise(2000, 5), r2 = l2, ol2(2000), or2(2000);
    run(fx, l2, r2, ol2, or2, 500);
    const double settled = fx.getLeftDelay();
    EXPECT_LT(441.0 - settled, 0.1);
    run(fx, l2, r2, ol2, or2, 500);
    EXPECT_EQ(fx.getLeftDelay(), settled);
    // No jump while gliding: neighbouring outputs of a slow ramp stay close.
    set(fx, 0, 0.0f);
    std::vector<float> ramp(3000), rr(3000, 0.0f), o1(3000), o2(3000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.0005f * static_cast<float>(i);
    run(fx, ramp, rr, o1, o2, 256);
    for (size_t i = 1000; i < ramp.size(); ++i)
        ASSERT_LT(std::fabs(o1[i] - o1[i - 1]), 0.01f) << i;
}

TEST(StereoMatrix, EdgesZeroFramesBypassAndLongDelays)
{
    CFXStereoMatrix fx;
    Arvo::CHostTimeInfo time;
    float a[1] = {7.0f}, b[1] = {8.0f}, c[1] = {-1.0f}, d[1] = {-1.0f};
    float* in[2] = {a, b};
    float* out[2] = {c, d};
    fx.process(in, out, time, 0);
    EXPECT_EQ(c[0], -1.0f);

    fx.setBypass(true);
    fx.process(in, out, time, 1);
    EXPECT_EQ(c[0], 7.0f);
    EXPECT_EQ(d[0], 8.0f);
    fx.setBypass(false);

    // 25 ms at 384 kHz is longer than the ring: held at its end, never read outside it.
    fx.setSampleRate(384000.0f);
    set(fx, 0, 25.0f);
    set(fx, 1, 25.0f);
    fx.reset();
    std::vector<float> l = noise(20000, 6), r = l, ol(20000), orr(20000);
    run(fx, l, r, ol, orr);
    for (size_t i = 0; i < ol.size(); ++i)
        ASSERT_TRUE(std::isfinite(ol[i]));
    EXPECT_EQ(ol[19999], l[19999 - CFXStereoMatrix::kDelayLength]); // length - 1, read one late

    ZhTest::AllocationWatch watch;
    run(fx, l, r, ol, orr);
    EXPECT_EQ(watch.count(), 0);
}
