// Rate conversion: sine-to-noise ratios against scipy's resample_poly, block bookkeeping, the FIFO
// pre-roll and over-long input blocks.

#include "dsp/SampleRateConvert.h"
#include "dsp/SimpleResampler.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
std::vector<float> sine(double freq, double rate, size_t n, float amp)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(amp * std::sin(2.0 * M_PI * freq * i / rate));
    return v;
}
} // namespace

// Bounds (stated before measuring, checked against resample_poly's output as the ideal signal): the
// 4-point Catmull-Rom interpolator's error grows with the cube of the tone's frequency relative to the
// input rate, so a 1 kHz tone keeps a sine-to-noise ratio of at least 65 dB at every rate pair here,
// an 8 kHz tone at least 30 dB (up-conversion has no image filter). The level must be the anti-alias
// filter's own response within 0.05 dB (1 kHz) or 0.3 dB (8 kHz, interpolation droop).
TEST(DspSampleRate, SineToNoiseAgainstResamplePoly)
{
    struct Case
    {
        float in, out, freq, minSnr, gainTol;
        int block, outBlock; // outBlock > 0: through the FIFO with an exact rate ratio per call
    };
    const Case cases[] = {
        {44100, 48000, 1000, 65, 0.05f, 512, 0},    {48000, 44100, 1000, 65, 0.05f, 512, 0},
        {44100, 96000, 1000, 65, 0.05f, 441, 960},  {96000, 44100, 1000, 65, 0.05f, 512, 0},
        {48000, 96000, 1000, 65, 0.05f, 512, 1024}, {96000, 48000, 1000, 65, 0.05f, 512, 0},
        {44100, 48000, 8000, 30, 0.3f, 512, 0},     {96000, 44100, 8000, 30, 0.3f, 512, 0},
        {44100, 96000, 8000, 30, 0.3f, 441, 960},
    };
    ZhTest::PyCheck check;
    for (const Case& c : cases)
    {
        const int block = c.block;
        const size_t total = static_cast<size_t>(c.in) / 2; // half a second
        const std::vector<float> x = sine(c.freq, c.in, total, 0.7f);
        CSampleRateConvert_32 src;
        src.set_SampleRateIn(c.in);
        src.set_SampleRateOut(c.out);
        ASSERT_TRUE(src.set_BlockSize(block, c.outBlock > 0 ? c.outBlock : block * 3));
        src.StartWorking();
        std::vector<float> y;
        std::vector<float> out(4 * block);
        for (size_t pos = 0; pos + block <= total; pos += block)
        {
            float* in = const_cast<float*>(x.data()) + pos;
            if (c.outBlock > 0)
            {
                src.DoConvertOutput(in, out.data(), block, c.outBlock);
                y.insert(y.end(), out.begin(), out.begin() + c.outBlock);
            }
            else
            {
                const int m = src.DoConvertInput(in, out.data(), block);
                y.insert(y.end(), out.begin(), out.begin() + m);
            }
        }
        const std::vector<float> used(x.begin(), x.begin() + (total / block) * block);
        check.line("src " + std::to_string(c.in) + " " + std::to_string(c.out) + " " +
                   std::to_string(c.freq) + " 0.7 " + std::to_string(c.minSnr) + " " +
                   std::to_string(c.gainTol) + " " + check.put(used) + " " + check.put(y));
    }
    std::string report;
    EXPECT_TRUE(check.run("check_dsp.py", ZH_TEST_DIR, &report));
    std::printf("%s", report.c_str());
}

TEST(DspSampleRate, BlockCountsAndSettledLevel)
{
    CSampleRateConvert_32 src;
    src.set_SampleRateIn(48000.0f);
    src.set_SampleRateOut(44100.0f);
    ASSERT_TRUE(src.set_BlockSize(512, 471));
    src.StartWorking();
    std::vector<float> in(512, 1.0f), out(600);
    long total = 0;
    for (int b = 0; b < 100; ++b)
    {
        const int m = src.DoConvertInput(in.data(), out.data(), 512);
        EXPECT_TRUE(m == 470 || m == 471) << m;
        total += m;
    }
    EXPECT_NEAR(total, 51200 * 0.91875, 2.0);
    EXPECT_NEAR(out[400], 1.0f, 1e-4f);
}

TEST(DspSampleRate, EqualRatesAndIdleConverterCopy)
{
    CSampleRateConvert_32 src;
    std::vector<float> in = {1, 2, 3, 4}, out(4, 0.0f);
    EXPECT_EQ(src.DoConvertInput(in.data(), out.data(), 4), 4); // not working yet
    EXPECT_EQ(out, in);
    ASSERT_TRUE(src.set_BlockSize(4, 4));
    src.StartWorking(); // 44100 -> 44100
    std::vector<float> out2(6, 9.0f);
    src.DoConvertOutput(in.data(), out2.data(), 4, 6); // more asked than given: the rest is silence
    EXPECT_EQ(out2, (std::vector<float>{1, 2, 3, 4, 0, 0}));
    src.set_SampleRateOut(48000.0f);
    EXPECT_FALSE(src.isWorking());
}

TEST(DspSampleRate, FifoPreRollIsSilence)
{
    CSampleRateConvert_32 src;
    src.set_SampleRateIn(44100.0f);
    src.set_SampleRateOut(96000.0f);
    ASSERT_TRUE(src.set_BlockSize(512, 512));
    EXPECT_EQ(src.getPreRoll(), 8);
    EXPECT_EQ(src.getFifoLength(), 530);
    src.StartWorking();
    std::vector<float> in(236, 0.5f), out(512);
    src.DoConvertOutput(in.data(), out.data(), 236, 512);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_NE(out[12], 0.0f);
}

// Input blocks beyond set_BlockSize are converted in pieces: no overflow of the history, no
// allocation, and the same samples as the owner feeding the pieces itself.
TEST(DspSampleRate, LongInputRunsInPieces)
{
    CSampleRateConvert_32 whole, pieces;
    for (CSampleRateConvert_32* s : {&whole, &pieces})
    {
        s->set_SampleRateIn(48000.0f);
        s->set_SampleRateOut(44100.0f);
        ASSERT_TRUE(s->set_BlockSize(256, 236));
        s->StartWorking();
    }
    const std::vector<float> x = sine(700, 48000, 1000, 0.5f);
    std::vector<float> a(1000), b(1000);
    ZhTest::AllocationWatch watch;
    const int m = whole.DoConvertInput(const_cast<float*>(x.data()), a.data(), 1000);
    EXPECT_EQ(watch.count(), 0);
    int mb = 0;
    for (int pos = 0; pos < 1000; pos += 256)
        mb += pieces.DoConvertInput(const_cast<float*>(x.data()) + pos, b.data() + mb,
                                    std::min(256, 1000 - pos));
    ASSERT_EQ(m, mb);
    a.resize(m);
    b.resize(mb);
    EXPECT_EQ(a, b);
}

TEST(DspSimpleResampler, LinearInterpolationRepeatsTheLastSample)
{
    DSP::Resample::CSimpleResampler r;
    float in[4] = {0, 1, 2, 3}, out[8];
    float unused = 0.0f;
    r.upSample(in, 4, out, unused, 8);
    const float want[8] = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], want[i]) << i;
    float down[2];
    r.downSample(in, 4, down, unused, 2);
    EXPECT_FLOAT_EQ(down[1], 2.0f);
}

// A NaN in the input must not stay in the anti-alias filter for ever.
TEST(DspSampleRate, RecoversFromNonFiniteInput)
{
    CSampleRateConvert_32 src;
    src.set_SampleRateIn(48000.0f);
    src.set_SampleRateOut(44100.0f);
    ASSERT_TRUE(src.set_BlockSize(512, 471));
    src.StartWorking();
    std::vector<float> in(512, 0.25f), out(600);
    in[100] = std::numeric_limits<float>::quiet_NaN();
    src.DoConvertInput(in.data(), out.data(), 512);
    in[100] = 0.25f;
    int m = 0;
    for (int b = 0; b < 4; ++b)
        m = src.DoConvertInput(in.data(), out.data(), 512);
    for (int i = 0; i < m; ++i)
        ASSERT_TRUE(std::isfinite(out[i])) << i;
    EXPECT_NEAR(out[m - 1], 0.25f, 1e-3f);
}
