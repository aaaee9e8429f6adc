// The IIR designer, the biquad cascade and the Linkwitz-Riley crossovers, against scipy.signal.
#include "effects/mbdistortion/filterdesign/BiquadCascade.h"
#include "effects/mbdistortion/filterdesign/CrossOver4Way.h"
#include "effects/mbdistortion/filterdesign/InfiniteImpulseResponseDesigner.h"
#include "effects/mbdistortion/filterdesign/LinkwitzRileyCrossOver.h"
#include "tests/dsp/PyCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace FilterDesign;

namespace
{
// Each array holds one coefficient per biquad stage. The 7.0 fill is a marker: an entry that still
// reads 7.0 after a design was not written by the designer.
struct Stages
{
    std::vector<double> b0, b1, b2, a1, a2;
    explicit Stages(int n) : b0(n, 7.0), b1(n, 7.0), b2(n, 7.0), a1(n, 7.0), a2(n, 7.0) {}
};

// The arrays are sized from getStageCount() only after mode, method and order are set, since the
// designer writes through bare pointers and has no other way to learn their length.
Stages design(int mode, int method, int order, double freq, double fs, double gain = 0.0)
{
    InfiniteImpulseResponseDesigner d;
    d.setSampleRate(fs);
    d.setMode(mode);
    d.setApproximationMethod(method);
    d.setPrototypeOrder(order);
    d.setFrequency(freq);
    d.setGain(gain);
    Stages s(d.getStageCount());
    d.getBiquadCascadeCoefficients(s.b0.data(), s.b1.data(), s.b2.data(), s.a1.data(), s.a2.data());
    return s;
}

// Seventeen significant digits bring a double back bit for bit when the text is parsed, so the
// script compares the coefficients themselves and not rounded ones. The longest such text has 24
// characters, well within the buffer.
std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// n must be at least 1, because the first sample is written without a check.
std::vector<float> impulse(size_t n)
{
    std::vector<float> v(n, 0.0f);
    v[0] = 1.0f;
    return v;
}
} // namespace

TEST(FilterDesign, DesignsMatchScipy)
{
    struct Case
    {
        int mode, method, order;
        double freq, fs, gain;
    };
    // The loops below add 136 designs. The gain is 0 for modes 1 to 4 and varies only for modes 5
    // to 7.
    std::vector<Case> cases;
    // At 44100 Hz these run from far below the rate, through exactly a quarter of it (11025), to
    // close under Nyquist (19000 of 22050), where the bilinear warping is strongest.
    for (int order : {1, 2, 3, 4, 5, 8})
        for (double f : {40.0, 1000.0, 11025.0, 19000.0})
        {
            cases.push_back({1, 1, order, f, 44100, 0});
            cases.push_back({2, 1, order, f, 44100, 0});
        }
    for (int method : {2, 3})
        for (int order : {1, 2, 3, 4, 6})
            for (double f : {200.0, 5000.0})
            {
                cases.push_back({1, method, order, f, 48000, 0});
                cases.push_back({2, method, order, f, 48000, 0});
            }
    for (int order : {1, 2, 3, 4})
        for (double f : {300.0, 6000.0})
        {
            cases.push_back({3, 1, order, f, 44100, 0});
            cases.push_back({4, 1, order, f, 44100, 0});
        }
    cases.push_back({3, 2, 2, 1000.0, 44100, 0});
    cases.push_back({4, 2, 3, 1000.0, 44100, 0});
    // One negative and one positive gain, so that both cut and boost are designed at every order.
    for (int order : {1, 2, 3, 4})
        for (double gain : {-12.0, 9.0})
            for (int mode : {5, 6, 7})
                cases.push_back({mode, 1, order, 2000.0, 44100, gain});
    for (int method : {2, 3})
        for (int mode : {5, 6, 7})
            cases.push_back({mode, method, 2, 2000.0, 44100, 6.0});

    ZhTest::PyCheck check;
    for (const Case& c : cases)
    {
        const Stages s = design(c.mode, c.method, c.order, c.freq, c.fs, c.gain);
        // The stage count closes the fixed part of the line and tells how many groups of five
        // coefficients follow: order 5 gives 3 stages and so 15 numbers.
        std::string line = "design " + std::to_string(c.mode) + " " + std::to_string(c.method) + " " +
                           std::to_string(c.order) + " " + num(c.freq) + " " + num(c.fs) + " " + num(c.gain) +
                           " " + std::to_string(s.b0.size());
        for (size_t k = 0; k < s.b0.size(); ++k)
        {
            for (double v : {s.b0[k], s.b1[k], s.b2[k], s.a1[k], s.a2[k]})
            {
                // A stage the designer skipped would still hold 7.0, which is finite and passes
                // here; such a value goes into the line and is left to the comparison with scipy.
                ASSERT_TRUE(std::isfinite(v))
                    << "mode " << c.mode << " method " << c.method << " order " << c.order;
                line += " " + num(v);
            }
        }
        check.line(line);
    }
    EXPECT_TRUE(check.run("check_filters.py", ZH_TEST_DIR));
}

TEST(FilterDesign, EdgeCases)
{
    // First-order low-pass at a quarter of the rate: the bilinear pole lands at 0.
    Stages s = design(1, 1, 1, 11025.0, 44100.0);
    // With g = tan(pi * 11025 / 44100) = 1, b0 and b1 are g / (1 + g) = 0.5 and a1 is (g - 1) / (g
    // + 1) = 0. The tangent is not exactly 1 in floating point, hence the tolerance on these
    // three.
    ASSERT_EQ(s.b0.size(), 1u);
    EXPECT_NEAR(s.b0[0], 0.5, 1e-12);
    EXPECT_NEAR(s.b1[0], 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(s.b2[0], 0.0);
    EXPECT_NEAR(s.a1[0], 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(s.a2[0], 0.0);

    // Above 0.4995 fs the design is the one at 0.4995 fs.
    const Stages high = design(1, 1, 4, 30000.0, 44100.0), edge = design(1, 1, 4, 0.4995 * 44100.0, 44100.0);
    // The limit is 0.4995 * 44100 = 22027.95 Hz, just under Nyquist, where the tangent of the
    // bilinear transform is still finite. Both designs run at the same frequency, so they are
    // compared for exact equality.
    EXPECT_EQ(high.b0, edge.b0);
    EXPECT_EQ(high.a1, edge.a1);
    EXPECT_EQ(high.a2, edge.a2);

    // Order 3: a second-order stage, then a first-order one.
    const Stages third = design(1, 1, 3, 1000.0, 44100.0);
    // Stages are the order halved and rounded up, 3 giving 2. The check must stop the test on
    // failure, as index 1 is read next.
    ASSERT_EQ(third.b0.size(), 2u);
    EXPECT_NE(third.a2[0], 0.0);
    EXPECT_EQ(third.a2[1], 0.0);
    EXPECT_EQ(third.b2[1], 0.0);

    // A shelf of (almost) no gain is a unity first stage; the later stages' arrays stay as they were.
    const Stages flat = design(5, 1, 4, 1000.0, 44100.0, 0.0005);
    EXPECT_EQ(flat.b0[0], 1.0);
    EXPECT_EQ(flat.b1[0], 0.0);
    EXPECT_EQ(flat.a1[0], 0.0);
    EXPECT_EQ(flat.b0[1], 7.0);

    // Values out of range are refused, not moved to the nearest limit: kMaxOrder + 1 leaves the
    // order at 2, not at kMaxOrder.
    InfiniteImpulseResponseDesigner d;
    d.setMode(8);
    d.setSampleRate(0.0);
    d.setSampleRate(-48000.0);
    d.setPrototypeOrder(0);
    d.setPrototypeOrder(PrototypeDesigner::kMaxOrder + 1);
    EXPECT_EQ(d.getMode(), 1);
    EXPECT_EQ(d.getSampleRate(), 44100.0);
    EXPECT_EQ(d.getPrototypeOrder(), 2);

    // The largest order a prototype holds still designs finite stages.
    const Stages big = design(3, 1, PrototypeDesigner::kMaxOrder, 1000.0, 44100.0);
    for (double v : big.a1)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(BiquadCascadeTest, OrderCopyAndAllpass)
{
    // A size of 0 selects the default capacity of 12 stages.
    BiquadCascade c(0);
    EXPECT_EQ(c.getMaxStages(), 12);
    EXPECT_EQ(c.getNumStages(), 12);
    EXPECT_EQ(c.processSample(0.25), 0.25); // identity stages

    // setOrder rounds up to whole stages: 3 needs 2 and fits, 5 needs 3 and is ignored. Order 0 is
    // accepted, and a cascade without stages puts out silence, it does not pass its input through.
    BiquadCascade small(2);
    small.setOrder(3);
    EXPECT_EQ(small.getNumStages(), 2);
    small.setOrder(5); // three stages do not fit
    EXPECT_EQ(small.getNumStages(), 2);
    small.setOrder(0);
    EXPECT_EQ(small.getNumStages(), 0);
    EXPECT_EQ(small.processSample(1.0), 0.0);

    // A copy from a longer cascade keeps its own number of stages.
    BiquadCascade longer(4);
    // Order 8 makes four stages in the source, order 2 one in the target, so only the first stage
    // is taken over. Index 3 of the single-precision set is a1, and it has to agree with the
    // double after the copy.
    longer.setOrder(8);
    longer.a1()[0] = -0.5;
    small.setOrder(2);
    small.copySettingsFrom(longer);
    EXPECT_EQ(small.getNumStages(), 1);
    EXPECT_EQ(small.a1()[0], -0.5);
    EXPECT_EQ(small.singleCoefficients(0)[3], -0.5f);

    // turnIntoAllpass: unit magnitude at DC and Nyquist, second- and first-order stages alike.
    BiquadCascade ap(2);
    ap.setOrder(4);
    ap.a1()[0] = -1.2;
    ap.a2()[0] = 0.5;
    ap.a1()[1] = -0.3;
    ap.a2()[1] = 0.0;
    // The numerator becomes the denominator reversed: 1, -1.2, 0.5 turns into 0.5, -1.2, 1. A
    // stage with a2 = 0 counts as first order and gives -0.3, 1. Reversing it as second order
    // would give 0, -0.3, 1, still an all-pass but one sample late, which the energy sum below
    // could not tell apart.
    ap.turnIntoAllpass();
    EXPECT_EQ(ap.b0()[0], 0.5);
    EXPECT_EQ(ap.b1()[0], -1.2);
    EXPECT_EQ(ap.b2()[0], 1.0);
    EXPECT_EQ(ap.b0()[1], -0.3);
    EXPECT_EQ(ap.b1()[1], 1.0);
    double energy = 0.0;
    // The poles have radii of about 0.71 and 0.3, so the response has died away long before the
    // last sample and the sum is complete.
    for (int i = 0; i < 20000; ++i)
    {
        const double y = ap.processSample(i == 0 ? 1.0 : 0.0);
        energy += y * y;
    }
    EXPECT_NEAR(energy, 1.0, 1e-9); // an all-pass keeps the impulse's energy
}

TEST(LinkwitzRiley, SplitsMatchScipyAndSumToAllpass)
{
    ZhTest::PyCheck check;
    const size_t n = 65536;
    const std::vector<float> x = impulse(n);
    for (double fs : {44100.0, 96000.0})
        for (double f : {40.0, 1000.0, 9000.0})
            for (int slope : {12, 24, 36})
            {
                // The slope in dB per octave is twice that of the Butterworth filter each branch
                // applies two times, so 12, 24 and 36 mean orders 1, 2 and 3.
                LinkwitzRileyCrossOver lr(8);
                lr.setSampleRate(fs);
                lr.setCrossoverFrequency(f);
                lr.setSlope(slope);
                ASSERT_EQ(lr.getButterworthOrder(), slope / 12);
                std::vector<float> low(n), high(n), ap(n);
                BiquadCascade allpass(4);
                // The reference all-pass runs as a separate cascade with its own state, fed the
                // same impulse as the split.
                allpass.copySettingsFrom(lr.getAllpass());
                for (size_t i = 0; i < n; ++i)
                {
                    // For odd Butterworth orders the high output has to arrive already inverted.
                    // At order 1 the plain sum (1 + s^2) / (1 + s)^2 is zero at the crossover,
                    // while (1 - s^2) / (1 + s)^2 = (1 - s) / (1 + s) is an all-pass.
                    lr.process(x[i], low[i], high[i]);
                    ap[i] = static_cast<float>(allpass.processSample(x[i]));
                    // The two outputs add up to the all-pass within single-precision rounding.
                    ASSERT_NEAR(low[i] + high[i], ap[i], 1e-6f + 1e-6f * std::fabs(ap[i]));
                }
                check.line("lr " + num(fs) + " " + num(f) + " " + std::to_string(slope / 12) + " " +
                           check.put(low) + " " + check.put(high) + " " + check.put(ap));
            }
    EXPECT_TRUE(check.run("check_filters.py", ZH_TEST_DIR));
}

TEST(LinkwitzRiley, SlopeAndRateEdges)
{
    LinkwitzRileyCrossOver lr(8);
    EXPECT_EQ(lr.getButterworthOrder(), 2);
    lr.setSlope(24);
    EXPECT_EQ(lr.getButterworthOrder(), 2);
    // A slope of 6 gives 6 / 12 = 0 and 108 gives 9, above the maximum of 8; both are refused and
    // order 2 stays.
    lr.setSlope(6);
    EXPECT_EQ(lr.getButterworthOrder(), 2);
    lr.setSlope(108);
    EXPECT_EQ(lr.getButterworthOrder(), 2);
    lr.setSlope(12);
    EXPECT_EQ(lr.getButterworthOrder(), 1);
    // The coefficient stands for the whole design: refused rates and the rate already set must
    // leave it bit for bit the same, a new rate must change it.
    const double a1 = lr.getLowpass().a1()[0];
    lr.setSampleRate(0.0);
    lr.setSampleRate(-1.0);
    lr.setSampleRate(44100.0);
    EXPECT_EQ(lr.getSampleRate(), 44100.0);
    EXPECT_EQ(lr.getLowpass().a1()[0], a1);
    lr.setSampleRate(48000.0);
    EXPECT_NE(lr.getLowpass().a1()[0], a1);

    // An odd maximum order cannot hold its highest design: the split keeps its last good one.
    LinkwitzRileyCrossOver odd(3);
    odd.setSlope(36);
    float low, high;
    odd.process(1.0f, low, high);
    EXPECT_TRUE(std::isfinite(low) && std::isfinite(high));
}

TEST(CrossOver4WayTest, ThreeBandsSumFlat)
{
    ZhTest::PyCheck check;
    const size_t n = 65536;
    // The last pair lies at a ratio of 9800 / 7000 = 1.4, the closest the effect's split interlock
    // lets the two frequencies come.
    for (auto [fl, fh] : {std::pair{2000.0, 10000.0}, std::pair{40.0, 18000.0}, std::pair{7000.0, 9800.0}})
    {
        CrossOver4Way x;
        for (auto [level, index] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}})
            x.setSlope(12, level, index);
        // The first level splits at the upper frequency and stage 0 of the second level at the
        // lower one, so two settings give three bands.
        x.setCrossoverFrequency(fh, 0, 0);
        x.setCrossoverFrequency(fl, 1, 0);
        x.resetBuffers();
        std::vector<float> b[3], r[3];
        for (auto& v : b)
            v.resize(n);
        for (auto& v : r)
            v.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            float l3[3], r3[3];
            // The channels are called in turn within each sample. If they shared filter memory,
            // the second call would start from a state the first had already advanced, and the
            // bands would differ.
            x.splitThreeBands(0, i == 0 ? 1.0f : 0.0f, l3);
            x.splitThreeBands(1, i == 0 ? 1.0f : 0.0f, r3);
            for (int k = 0; k < 3; ++k)
            {
                b[k][i] = l3[k];
                ASSERT_EQ(l3[k], r3[k]); // same coefficients, separate but equal states
            }
        }
        check.line("three 44100 " + num(fl) + " " + num(fh) + " " + check.put(b[0]) + " " + check.put(b[1]) +
                   " " + check.put(b[2]));
    }
    EXPECT_TRUE(check.run("check_filters.py", ZH_TEST_DIR));
}

TEST(CrossOver4WayTest, StagesAndCompensation)
{
    CrossOver4Way x;
    x.setBandActive(false, 1, 1);
    EXPECT_FALSE(x.getStage(1, 1)->active);
    // Neither position exists: there is no level 2 and no sixth stage on level 1. The calls must
    // not reach a neighbouring stage, and getStage answers null for such a position, which callers
    // have to expect.
    x.setBandActive(false, 2, 0);
    x.setBandActive(false, 1, 5);
    EXPECT_TRUE(x.getStage(0, 0)->active);
    EXPECT_TRUE(x.getStage(1, 0)->active);
    EXPECT_EQ(x.getStage(2, 0), nullptr);

    x.setSlope(12, 1, 0);
    // The two stages get different frequencies, so a compensation filter tied to the wrong one
    // would show another a1. Setting a frequency must also refresh the compensation, or bands that
    // bypass the stage would lose their phase match.
    x.setCrossoverFrequency(500.0, 1, 0);
    x.setCrossoverFrequency(3000.0, 1, 1);
    // Compensation 2 follows the all-pass of second-level stage 0, compensation 1 that of stage 1.
    EXPECT_EQ(x.getCompensation2().getNumStages(), 1);
    EXPECT_EQ(x.getCompensation2().a1()[0], x.getStage(1, 0)->left.getAllpass().a1()[0]);
    EXPECT_EQ(x.getCompensation2().b0()[0], x.getStage(1, 0)->left.getAllpass().b0()[0]);
    EXPECT_EQ(x.getCompensation1().a1()[0], x.getStage(1, 1)->left.getAllpass().a1()[0]);
    const double before = x.getStage(0, 0)->left.getLowpass().a1()[0];
    x.setCrossoverFrequency(100.0, 3, 0); // no such stage
    EXPECT_EQ(x.getStage(0, 0)->left.getLowpass().a1()[0], before);

    // A NaN input poisons the state; the state check sees it and a reset clears it.
    float bands[3];
    x.splitThreeBands(0, NAN, bands);
    EXPECT_FALSE(x.stateIsFinite());
    // The filters feed their output back, so a NaN would stay in them however many finite samples
    // followed.
    x.resetBuffers();
    EXPECT_TRUE(x.stateIsFinite());
    // The sum is finite only if each band is, because NaN and infinity carry through an addition.
    x.splitThreeBands(0, 0.5f, bands);
    EXPECT_TRUE(std::isfinite(bands[0] + bands[1] + bands[2]));
}
