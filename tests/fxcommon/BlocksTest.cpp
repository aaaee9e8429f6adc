// Engine base, smoothed delay line, vibrato and rate reducer; the vibrato against a model written from
// its description with the oscillator in closed form.
#include "effects/common/FXEngineBase.h"
#include "effects/common/RateReduction.h"
#include "effects/common/SmoothDelayMono.h"
#include "effects/common/Vibrato.h"
#include "tests/fxcommon/FxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
class Engine : public libFX::CFXBase
{
public:
    void process(float**, float**, int, double) override {}
    void setSampleRate(float rate) override { sampleRate = rate; }
    void setParameter(int, float) override {}
    void reset() override {}
    long counter() const { return silenceCounter; }
};
} // namespace

TEST(EngineBase, SilenceCounting)
{
    Engine e;
    EXPECT_FALSE(e.isActive()); // tail length 0
    e.setTailLength(1000);
    EXPECT_TRUE(e.isActive());
    std::vector<float> l(512, 0.0f), r(512, 0.0f);
    float* ch[2] = {l.data(), r.data()};
    e.processTail(ch, 512);
    EXPECT_EQ(e.counter(), 512);
    l[100] = 1e-10f; // exactly the limit still counts as silent
    r[200] = -1e-10f;
    e.processTail(ch, 512);
    EXPECT_EQ(e.counter(), 1024);
    EXPECT_FALSE(e.isActive());
    e.processTail(ch, 0);
    EXPECT_EQ(e.counter(), 1024);
    r[511] = 0.5f; // only the last frame is loud: the walk stops there with the count at 0
    e.processTail(ch, 512);
    EXPECT_EQ(e.counter(), 0);
    e.processTail(ch, 100);
    EXPECT_EQ(e.counter(), 100);
    e.resetTail();
    EXPECT_EQ(e.counter(), 0);
}

TEST(SmoothDelay, FractionalReadsAcrossTheWrap)
{
    const int capacity = 16;
    DSP::DELAY::CSmoothDelayMono line(capacity);
    ASSERT_TRUE(line.isValid());
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x;
    // Several passes round the ring, so that reads interpolate across its start.
    for (int t = 0; t < 10 * capacity; ++t)
    {
        x.push_back(dist(rng));
        const float d = t % 3 == 0 ? 0.0f : 2.5f;
        const float y = line.step(x.back(), d);
        if (t < 4) continue;
        if (d == 0.0f)
            EXPECT_FLOAT_EQ(y, x[size_t(t - 1)]) << t;
        else
            EXPECT_NEAR(y, 0.5f * (x[size_t(t - 4)] + x[size_t(t - 3)]), 1e-6f) << t;
    }
    // Beyond the capacity the read sits at capacity - 1, a delay of capacity samples.
    line.reset();
    x.clear();
    for (int t = 0; t < 4 * capacity; ++t)
    {
        x.push_back(dist(rng));
        const float y = line.step(x.back(), 1e6f);
        if (t >= capacity)
        {
            EXPECT_FLOAT_EQ(y, x[size_t(t - capacity)]) << t;
        }
    }
    // Straight after a reset, a full-capacity read stays inside the ring.
    line.reset();
    EXPECT_EQ(line.step(1.0f, float(capacity)), 0.0f);
    EXPECT_EQ(line.step(1.0f, std::nanf("")), 1.0f);
}

TEST(SmoothDelay, FailedAllocationLeavesAnEmptyLine)
{
    DSP::DELAY::CSmoothDelayMono none(0);
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.step(1.0f, 3.0f), 0.0f);
    none.reset();
}

TEST(Vibrato, DepthZeroIsOneSampleAndDepthScales)
{
    auto v = std::make_unique<DSP::FX::CVibrato>();
    v->setParameter(DSP::FX::CVibrato::kDepth, 0.0f);
    float previous = 0.0f;
    for (int i = 0; i < 70000; ++i) // across the line's wrap
    {
        const float x = std::sin(0.01f * float(i));
        EXPECT_EQ(v->processSample(x), previous) << i;
        previous = x;
    }
    v->setParameter(DSP::FX::CVibrato::kDepth, 1.0f);
    EXPECT_FLOAT_EQ(v->getDepthTarget(), 1102.5f);
    v->setParameter(DSP::FX::CVibrato::kDepth, 7.0f); // clamped to 1
    EXPECT_FLOAT_EQ(v->getDepthTarget(), 1102.5f);
    v->setSampleRate(48000.0f); // the target waits for the next depth change
    EXPECT_FLOAT_EQ(v->getDepthTarget(), 1102.5f);
    v->setParameter(DSP::FX::CVibrato::kDepth, 0.5f);
    EXPECT_FLOAT_EQ(v->getDepthTarget(), 300.0f);
}

TEST(Vibrato, SlowSpeedFadesTheModulationOut)
{
    auto v = std::make_unique<DSP::FX::CVibrato>();
    v->setParameter(DSP::FX::CVibrato::kSpeed, 0.01f);
    for (int i = 0; i < 100000; ++i)
        v->processSample(0.0f);
    EXPECT_LT(v->getLfoGain(), 1e-4f);
    EXPECT_LT(v->getCurrentDelay(), 0.05f);
    v->setParameter(DSP::FX::CVibrato::kSpeed, 2.0f);
    for (int i = 0; i < 100000; ++i)
        v->processSample(0.0f);
    EXPECT_GT(v->getLfoGain(), 0.99f);
}

TEST(Vibrato, MatchesModel)
{
    const std::string dir = FxTest::makeTempDir("vibrato");
    const int count = 30000;
    std::vector<double> x(count);
    for (int i = 0; i < count; ++i)
        x[size_t(i)] =
            0.5 * std::sin(2 * M_PI * 441.0 * i / 44100.0) + 0.2 * std::sin(0.0031 * i * i / 100.0);
    ASSERT_TRUE(FxTest::writeDoubles(dir + "/in.f64", x));
    ASSERT_TRUE(FxTest::runPython(std::string(ZH_TEST_DIR) + "/vibrato_model.py",
                                  {"44100", "5", "0.5", dir + "/in.f64", dir + "/out.f64"}));
    const std::vector<double> expected = FxTest::readDoubles(dir + "/out.f64");
    ASSERT_EQ(expected.size(), x.size());
    auto v = std::make_unique<DSP::FX::CVibrato>();
    v->setParameter(DSP::FX::CVibrato::kSpeed, 5.0f);
    v->setParameter(DSP::FX::CVibrato::kDepth, 0.5f);
    double worst = 0.0;
    for (int i = 0; i < count; ++i)
        worst = std::max(worst, std::fabs(v->processSample(float(x[size_t(i)])) - expected[size_t(i)]));
    EXPECT_LT(worst, 2e-3); // single precision against double over a 300-sample swing
}

TEST(RateReduction, LevelsStepsAndHolding)
{
    DSP::FX::CRateReduction r;
    for (float x : {0.3f, -0.77f, 0.999f})
    {
        float y = x;
        r.processReplace(y);
        EXPECT_EQ(y, x);
    }
    r.setBits(0.0f);
    EXPECT_FLOAT_EQ(r.getLevels(), 2.0f);
    r.setBits(1.0f);
    EXPECT_FLOAT_EQ(r.getLevels(), 16002.0f);
    r.setBits(0.0f);
    const struct
    {
        float in, out;
    } quantised[] = {{0.3f, 0.0f}, {0.49f, 0.0f}, {0.7f, 0.5f}, {-0.7f, -0.5f}, {-0.2f, 0.0f}, {1.2f, 1.0f}};
    for (const auto& q : quantised)
    {
        float y = q.in;
        r.processReplace(y);
        EXPECT_EQ(y, q.out) << q.in;
    }
    r.setBits(1.0f);
    r.setRate(1.0f);
    EXPECT_FLOAT_EQ(r.getStep(), 1.0f);
    r.setRate(0.0f);
    EXPECT_NEAR(r.getStep(), 0.012037f, 1e-5f);
    r.reset();
    // Count how long each sampled value is held.
    int changes = 0;
    float last = 0.0f;
    for (int i = 1; i <= 83000; ++i)
    {
        float y = float(i);
        r.processReplace(y);
        if (y != last) ++changes;
        last = y;
    }
    EXPECT_NEAR(83000.0 / changes, 1.0 / 0.012037, 0.3);
    // The stereo form shares the phase.
    float a = 1.0f, b = 2.0f;
    r.reset();
    r.processReplace(a, b);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
}
