// FFT set-up in one call, the analyser's own real FFT against numpy, and note-value arithmetic.

#include "dsp/BeatTime.h"
#include "dsp/FFTSetup.h"
#include "dsp/RealFFT.h"
#include "platform/ipp/Ipps.h"
#include "tests/dsp/PyCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

// Checks the FFT set-up helpers by transforming signals with known results, the in-place real FFT
// against numpy and simple inputs, and the conversion of note values to time. A set-up call hands
// back a spec and a work buffer that the transforms need together and that the caller frees
// afterwards. Scaling is part of what is checked, since the flag passed at set-up decides it.
TEST(DspFFTSetup, OneCallSetUpsTransform)
{
    FFTSpec_R_32f* spec = nullptr;
    unsigned char* work = nullptr;
    Core::my_ippsFFTInitAlloc_R_32f(&spec, 11, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &work);
    ASSERT_NE(spec, nullptr);
    ASSERT_NE(work, nullptr);
    std::vector<float> x(2048, 0.0f), X(2048), back(2048);
    x[5] = 1.0f;
    ASSERT_EQ(ippsFFTFwd_RToPack_32f(x.data(), X.data(), spec, work), ippStsNoErr);
    ASSERT_EQ(ippsFFTInv_PackToR_32f(X.data(), back.data(), spec, work), ippStsNoErr);
    EXPECT_NEAR(back[5], 2048.0f, 1e-2f); // both directions unscaled
    ippsFree(spec);                       // the caller frees both with the allocator
    ippsFree(work);

    FFTSpec_C_32fc* cspec = nullptr;
    Core::my_ippsFFTInitAlloc_C_32fc(&cspec, 11, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast, &work);
    ASSERT_NE(cspec, nullptr);
    // A constant 1 sums to 2048 in bin 0, and the division by n brings it back to 1.
    std::vector<Ipp32fc> z(2048, Ipp32fc{1.0f, 0.0f});
    ASSERT_EQ(ippsFFTFwd_CToC_32fc_I(z.data(), cspec, work), ippStsNoErr);
    EXPECT_NEAR(z[0].re, 1.0f, 1e-6f); // forward divided by n
    ippsFree(cspec);
    ippsFree(work);

    // An order of 40 must be refused. Both pointers still hold freed addresses here, so the null
    // checks prove that the call overwrote them.
    Core::my_ippsFFTInitAlloc_R_32f(&spec, 40, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &work);
    EXPECT_EQ(spec, nullptr);
    EXPECT_EQ(work, nullptr);
}

TEST(DspRealFFT, MatchesNumpy)
{
    ZhTest::PyCheck check;
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (long n : {2L, 4L, 8L, 16L, 32L, 64L, 256L, 2048L, 8192L})
    {
        std::vector<float> x(n);
        for (auto& v : x)
            v = dist(gen);
        // The transform overwrites its buffer, so the input is kept in x for the script to
        // transform itself.
        std::vector<float> y = x;
        DSP::Analyse::FFT::realfft_radix2_unshuffled(y.data(), n);
        check.line("realfft " + std::to_string(n) + " " + check.put(x) + " " + check.put(y));
    }
    EXPECT_TRUE(check.run("check_dsp.py", ZH_TEST_DIR));
}

TEST(DspRealFFT, ConstantAndAlternatingInputs)
{
    float ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Eight ones give 1 and not 8, so the result is divided by n. Index 0 holds the constant part
    // and index 1 the alternating part, as the second input shows.
    DSP::Analyse::FFT::realfft_radix2_unshuffled(ones, 8);
    EXPECT_FLOAT_EQ(ones[0], 1.0f);
    for (int i = 1; i < 8; ++i)
        EXPECT_NEAR(ones[i], 0.0f, 1e-7f) << i;
    float alt[8] = {1, -1, 1, -1, 1, -1, 1, -1};
    DSP::Analyse::FFT::realfft_radix2_unshuffled(alt, 8);
    EXPECT_FLOAT_EQ(alt[1], 1.0f);
    EXPECT_NEAR(alt[0], 0.0f, 1e-7f);
    float odd[6] = {1, 2, 3, 4, 5, 6}; // not a power of two: left alone
    DSP::Analyse::FFT::realfft_radix2_unshuffled(odd, 6);
    EXPECT_EQ(odd[5], 6.0f);
}

TEST(DspBeatTime, NoteValues)
{
    using namespace DSP::Math;
    // Each step up in the index halves the time: at 120 BPM index 1 is 8000 ms, 3 is 2000, 5 is
    // 500 and 11 is 7.8125. Index 12 is past the table and falls back to the 2000 ms of index 3,
    // with an empty text.
    EXPECT_FLOAT_EQ(getBeatTime_ms(120.0f, 5), 500.0f);
    EXPECT_FLOAT_EQ(getBeatTime_ms(120.0f, 3), 2000.0f);
    EXPECT_FLOAT_EQ(getBeatTime_ms(120.0f, 1), 8000.0f);
    EXPECT_FLOAT_EQ(getBeatTime_ms(120.0f, 12), 2000.0f);
    EXPECT_FLOAT_EQ(getBeatTime_ms(120.0f, 11), 2000.0f / 256.0f);
    // A tempo of zero or less gives 0 instead of a division by zero or a negative time.
    EXPECT_EQ(getBeatTime_ms(0.0f, 5), 0.0f);
    EXPECT_EQ(getBeatTime_ms(-120.0f, 5), 0.0f);
    EXPECT_EQ(getBeatTime_samples(120.0f, 5, 44100.0f), 22050);
    EXPECT_EQ(getBeatTime_samples(0.0f, 5, 44100.0f), 0);
    EXPECT_STREQ(getBeatTimeString(0), "");
    EXPECT_STREQ(getBeatTimeString(10), "1/128");
    EXPECT_STREQ(getBeatTimeString(1), "4/1");
    EXPECT_STREQ(getBeatTimeString(12), "");
}
