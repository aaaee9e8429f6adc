// Cookbook biquads and the cross-fading low-pass, against scipy.signal (bilinear of the prewarped
// analog prototype, freqz, lfilter).

#include "dsp/BiQuad32.h"
#include "dsp/EQFilter.h"
#include "tests/dsp/PyCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using DSP::Filter::CEQFilter;

namespace
{
// Runs seeded noise through CEQFilter and CBiQuad_32 and hands the settings, coefficients and
// output to check_dsp.py for comparison with scipy. The remaining tests check edge cases directly
// from the coefficients, the state and short blocks. In each filter the rate is set before the
// coefficients, which depend on it. CBiQuad_32 fades from its old coefficients to the new ones, so
// its tests first run a block of silence when they want the new filter alone.
std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v)
        x = dist(gen);
    return v;
}

// std::to_string writes six decimals, which is enough for the settings used here; the samples and
// coefficients go through PyCheck::put instead.
std::string num(double v)
{
    return std::to_string(v);
}
} // namespace

TEST(DspEQFilter, CookbookResponsesMatchScipy)
{
    struct Case
    {
        int type;
        float freq, q, gain;
        bool bandwidth;
        long rate;
    };
    // Values are type, frequency, Q, gain, the bandwidth flag and rate. Gain is non-zero only for
    // types 6 to 8, and one case of type 6 has 0 dB to cover the neutral setting.
    const Case cases[] = {
        {0, 1000, 0.7071f, 0, false, 44100},  {0, 30000, 0.7071f, 0, false, 96000},
        {1, 250, 2.0f, 0, false, 48000},      {1, 20, 0.5f, 0, false, 44100},
        {2, 3000, 4.0f, 0, false, 44100},     {3, 800, 1.0f, 0, true, 44100},
        {3, 5000, 8.0f, 0, false, 96000},     {4, 1200, 3.0f, 0, false, 44100},
        {4, 600, 0.5f, 0, true, 48000},       {5, 440, 0.8f, 0, false, 44100},
        {6, 2500, 1.5f, 9.0f, false, 44100},  {6, 300, 2.0f, -12.0f, true, 48000},
        {6, 1000, 1.0f, 0.0f, false, 44100},  {7, 200, 0.7071f, 6.0f, false, 44100},
        {7, 120, 1.0f, -9.0f, true, 96000},   {8, 8000, 0.7071f, -6.0f, false, 44100},
        {8, 3000, 2.0f, 12.0f, false, 48000},
    };
    ZhTest::PyCheck check;
    const std::vector<float> x = noise(4096, 3);
    for (const Case& c : cases)
    {
        CEQFilter filter;
        filter.setSampleRate(c.rate);
        filter.update_coeffs(c.type, c.freq, c.q, c.gain, c.bandwidth);
        const float coeffs[5] = {filter.c0, filter.c1, filter.c2, filter.c3, filter.c4};
        std::vector<float> y(x.size()), y1(x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            // The two channels are ticked in turn with the same input, so state shared between
            // them would make y and y1 differ.
            y[i] = filter.tick(0, x[i]);
            y1[i] = filter.tick(1, x[i]);
        }
        EXPECT_EQ(y, y1) << "channels must be independent and alike";
        check.line("eq " + std::to_string(c.type) + " " + num(c.freq) + " " + num(c.q) + " " + num(c.gain) +
                   " " + (c.bandwidth ? "1 " : "0 ") + std::to_string(c.rate) + " " + check.put(coeffs, 5) +
                   " " + check.put(x) + " " + check.put(y));
    }
    EXPECT_TRUE(check.run("check_dsp.py", ZH_TEST_DIR));
}

TEST(DspEQFilter, EdgeCases)
{
    CEQFilter lp;
    lp.update_coeffs(0, 1000.0f, 0.7071f, 0.0f, false);
    // At DC the response is (c0 + c1 + c2) / (1 + c3 + c4), so equal sums mean a gain of 1. It
    // also fixes the sign convention: c3 and c4 are stored as denominator terms.
    EXPECT_NEAR(lp.c0 + lp.c1 + lp.c2, 1.0f + lp.c3 + lp.c4, 1e-6f); // DC gain 1

    CEQFilter a, b;
    // 2 Hz and 5 Hz must give the same c3, so frequencies this low are raised to a common minimum.
    a.update_coeffs(0, 2.0f, 0.7071f, 0.0f, false);
    b.update_coeffs(0, 5.0f, 0.7071f, 0.0f, false);
    EXPECT_EQ(a.c3, b.c3);

    CEQFilter peak; // 0 dB peaking is a pass-through
    peak.update_coeffs(6, 1000.0f, 1.0f, 0.0f, false);
    // At 0 dB the numerator equals the denominator (1, c3, c4), so the two cancel and the signal
    // passes unchanged.
    EXPECT_NEAR(peak.c0, 1.0f, 1e-6f);
    EXPECT_NEAR(peak.c1, peak.c3, 1e-6f);
    EXPECT_NEAR(peak.c2, peak.c4, 1e-6f);

    const float before[5] = {lp.c0, lp.c1, lp.c2, lp.c3, lp.c4};
    lp.setGain(12.0f); // a low-pass ignores the gain
    EXPECT_EQ(before[0], lp.c0);
    EXPECT_EQ(before[4], lp.c4);
    lp.SetQ(0.0f); // a Q of 0 would divide by zero: the old coefficients stay
    EXPECT_EQ(before[3], lp.c3);
    EXPECT_TRUE(std::isfinite(lp.c0));

    // One tick with a non-zero sample leaves something in the state, without which the checks
    // after Clear() would prove nothing.
    lp.tick(0, 1.0f);
    lp.Clear();
    EXPECT_EQ(lp.state0[0], 0.0f);
    EXPECT_EQ(lp.state0[2], 0.0f);
}

TEST(DspBiQuad32, CoefficientsMatchScipy)
{
    ZhTest::PyCheck check;
    const std::vector<float> x = noise(2048, 9);
    const struct
    {
        // The third case asks for 30000 Hz at a rate of 44100, above half the rate, so the
        // handling of cutoffs that high is compared too.
        float rate, cutoff, damping;
    } cases[] = {{48000, 22050, 0.8f}, {96000, 22050, 0.8f}, {44100, 30000, 0.8f}, {88200, 5000, 1.4142f}};
    for (const auto& c : cases)
    {
        CBiQuad_32 f;
        f.set_SampleRate(c.rate);
        f.set_TP2(c.cutoff, c.damping);
        std::vector<float> zeros(40, 0.0f), y(x.size());
        f.DoBiQuad(zeros.data(), zeros.data(), 40); // the fade from the pass-through, on silence
        f.DoBiQuad(const_cast<float*>(x.data()), y.data(), static_cast<int>(x.size()));
        float coeffs[5];
        f.getCoefficients(coeffs);
        check.line("tp2 " + num(c.rate) + " " + num(c.cutoff) + " " + num(c.damping) + " " +
                   check.put(coeffs, 5) + " " + check.put(x) + " " + check.put(y));
    }
    EXPECT_TRUE(check.run("check_dsp.py", ZH_TEST_DIR));
}

// After a change the block starts with the old filter, fades linearly over samples 10 .. m - 1
// (m = min(n, 40)), and the next block runs the new filter alone.
TEST(DspBiQuad32, CoefficientChangeCrossFades)
{
    const std::vector<float> x = noise(60, 5);
    // The offset lets a second call continue at sample 25 of the same noise, as consecutive host
    // blocks would.
    auto run = [&](CBiQuad_32& f, int from, int n)
    {
        std::vector<float> out(n);
        f.DoBiQuad(const_cast<float*>(x.data()) + from, out.data(), n);
        return out;
    };
    CBiQuad_32 oldOnly, newOnly, fading;
    for (CBiQuad_32* f : {&oldOnly, &newOnly, &fading})
    {
        f->set_SampleRate(44100.0f);
        f->set_TP2(2000.0f, 0.8f);
        // 40 samples are enough to finish the fade, and silence leaves the filter at rest, so the
        // three start alike at 2000 Hz.
        std::vector<float> warm(40, 0.0f);
        f->DoBiQuad(warm.data(), warm.data(), 40);
    }
    newOnly.set_TP2(9000.0f, 0.8f);
    std::vector<float> first(40, 0.0f); // the new one settles on silence so both start from rest
    newOnly.DoBiQuad(first.data(), first.data(), 40);
    fading.set_TP2(5000.0f, 0.8f); // superseded before processing: the fade starts from 2000 Hz
    fading.set_TP2(9000.0f, 0.8f);
    const auto o = run(oldOnly, 0, 25), nw = run(newOnly, 0, 25), f = run(fading, 0, 25);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(f[i], o[i]) << i;
    // With 25 samples the fade covers indexes 10 to 24 in 15 steps. At i = 3 the output is 12/15
    // of the old filter and 3/15 of the new; the last sample still has 1/15 of the old.
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR(f[10 + i], o[10 + i] * (15.0f - i) / 15.0f + nw[10 + i] * i / 15.0f, 1e-6f) << i;
    EXPECT_FALSE(fading.isChangePending());
    // Exact equality holds only if the new filter inside the fading one has processed the whole
    // first block from rest, including the samples before the fade began.
    const auto nextNew = run(newOnly, 25, 20), nextFade = run(fading, 25, 20);
    EXPECT_EQ(nextNew, nextFade);

    CBiQuad_32 small;
    small.set_TP2(3000.0f, 0.8f);
    float in[5] = {1, 0, 0, 0, 0}, out[5];
    // Five samples end before the fade would start at index 10, so the whole block is the old
    // pass-through. The change still counts as done afterwards.
    small.DoBiQuad(in, out, 5);
    EXPECT_EQ(out[0], 1.0f); // the old pass-through
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_FALSE(small.isChangePending());
}
