// A convolution bundle loaded, run and unloaded several times in one process, as plug-in scanners and
// hosts do: every cycle must work, and under LeakSanitizer none may leave memory behind. FFTW's
// planner state lives in libfftw3f, which the planner keeps loaded, so it stays reachable and is
// reused by the next load (the test binary itself does not link FFTW).

#include "tests/ipp/ModuleCycle.h"
#include "tests/ipp/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>

#if defined(__SANITIZE_ADDRESS__)
#define ZH_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZH_LEAK_CHECK 1
#endif
#endif
#ifdef ZH_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

using namespace ZhTest;

namespace
{
TempHome gHome;
} // namespace

TEST(ModuleUnload, RepeatedLoadsWorkAndLeaveNothingBehind)
{
    // The case that lost FFTW's state: the host itself does not use FFTW.
    ASSERT_FALSE(libraryLoaded("libfftw3f.so.3"));
    // An instance with no response plans nothing: a scan never pays for planning.
    EXPECT_GE(runConvolvaOnce(), 0.0);
    EXPECT_FALSE(libraryLoaded("libfftw3f.so.3"));
    const std::vector<char> state = convolvaStateWithResponse();
    ASSERT_FALSE(state.empty());
    // The convolver's worker thread sets how its output lines up, so each cycle is only checked for
    // having run and given finite output.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        const double energy = runConvolvaOnce(state);
        EXPECT_GT(energy, 0.0) << "cycle " << cycle;
        EXPECT_TRUE(std::isfinite(energy)) << "cycle " << cycle;
        // Kept for the next load, with the threads library whose hooks FFTW holds.
        EXPECT_TRUE(libraryLoaded("libfftw3f.so.3"));
        EXPECT_TRUE(libraryLoaded("libfftw3f_threads.so.3"));
    }
#ifdef ZH_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer's report is above";
#endif
}
