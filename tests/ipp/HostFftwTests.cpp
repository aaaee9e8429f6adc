// A host that uses FFTW itself and loads, runs and unloads the convolution bundle: FFTW's planner hooks
// point into the threads library the bundle brought in, so that library must outlive the bundle or
// the host's next plan calls into unmapped code.

#include "tests/ipp/ModuleCycle.h"
#include "tests/ipp/TempHome.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cmath>

namespace
{
ZhTest::TempHome gHome;
}

TEST(HostFftw, HostPlansAfterTheBundleIsUnloaded)
{
    ASSERT_TRUE(ZhTest::libraryLoaded("libfftw3f.so.3"));
    ASSERT_FALSE(ZhTest::libraryLoaded("libfftw3f_threads.so.3")); // the bundle brings it
    // A response, so the bundle plans and sets FFTW's planner hooks.
    EXPECT_GT(ZhTest::runConvolvaOnce(ZhTest::convolvaStateWithResponse()), 0.0);

    constexpr int n = 96; // a length the bundle never planned
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    ASSERT_NE(plan, nullptr);
    for (int i = 0; i < n; ++i)
        in[i] = std::cos(2.0f * static_cast<float>(M_PI) * 5.0f * static_cast<float>(i) / n);
    fftwf_execute(plan);
    EXPECT_NEAR(out[5][0], n / 2.0f, 1e-3f);
    EXPECT_NEAR(out[4][0], 0.0f, 1e-3f);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
