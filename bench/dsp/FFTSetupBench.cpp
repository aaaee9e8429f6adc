// First set-up of the convolver's FFT sizes (2^7 .. 2^14, real forward and inverse) in a fresh process,
// and the speed of the plans it gives:
//   Current   FFTW_MEASURE with a 1 s cap and no wisdom file (the planner before the file)
//   Estimate  FFTW_ESTIMATE
//   Cold      the planner with an empty cache folder (measures, then writes the wisdom file)
//   Warm      the planner with the file the cold run left
// Each run is a child process (this binary again), so nothing planned earlier helps it. The child also
// times forward + inverse of every size with its plans (best batch), and the counters show them.
// Run: ipp_fft_setup_bench (a few seconds per mode, most of it the measuring runs).

#include "platform/ipp/FftwPlanner.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int kFirstOrder = 7;
constexpr int kLastOrder = 14;
using Clock = std::chrono::steady_clock;

struct Pair
{
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

// The planner as it was: measured afresh in every process.
Pair planDirect(int n, unsigned rigour)
{
    float* in = fftwf_alloc_real(static_cast<size_t>(n) + 2);
    fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(n) / 2 + 1);
    fftwf_set_timelimit(1.0);
    Pair p{fftwf_plan_dft_r2c_1d(n, in, out, rigour),
           fftwf_plan_dft_c2r_1d(n, out, in, rigour | FFTW_DESTROY_INPUT)};
    fftwf_set_timelimit(FFTW_NO_TIMELIMIT);
    fftwf_free(in);
    fftwf_free(out);
    return p;
}

// Best time of one forward + inverse over many batches.
double pairNanoseconds(const Pair& p, int n)
{
    float* real = fftwf_alloc_real(static_cast<size_t>(n) + 2);
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<size_t>(n) / 2 + 1);
    for (int i = 0; i < n; ++i)
        real[i] = static_cast<float>((i * 7919) % 1000) / 1000.0f - 0.5f;
    const int batch = std::max(4, (1 << 17) / n);
    double best = 1e30;
    for (int round = 0; round < 200; ++round)
    {
        auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i)
        {
            fftwf_execute_dft_r2c(p.forward, real, spectrum);
            fftwf_execute_dft_c2r(p.inverse, spectrum, real);
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / batch);
        benchmark::DoNotOptimize(real[0]);
    }
    fftwf_free(real);
    fftwf_free(spectrum);
    return best;
}

int childMain(const std::string& mode)
{
    std::vector<Pair> plans;
    const auto t0 = Clock::now();
    for (int order = kFirstOrder; order <= kLastOrder; ++order)
    {
        const int n = 1 << order;
        if (mode == "layer")
        {
            Zh::Ipp::RealPlans made;
            if (!Zh::Ipp::getRealPlans(n, made)) return 1;
            plans.push_back({made.forward, made.inverse});
        }
        else
            plans.push_back(planDirect(n, mode == "estimate" ? FFTW_ESTIMATE : FFTW_MEASURE));
        if (!plans.back().forward || !plans.back().inverse) return 1;
    }
    std::printf("setup_ms %.3f\n", std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    std::string algorithms;
    for (int order = kFirstOrder; order <= kLastOrder; ++order)
    {
        const Pair& p = plans[static_cast<size_t>(order - kFirstOrder)];
        std::printf("exec_ns %d %.1f\n", order, pairNanoseconds(p, 1 << order));
        for (fftwf_plan plan : {p.forward, p.inverse})
        {
            char* text = fftwf_sprint_plan(plan);
            algorithms += text ? text : "";
            std::free(text);
        }
    }
    std::printf("plans %zu\n", std::hash<std::string>{}(algorithms)&0xFFFFFF);
    return 0;
}

struct ChildResult
{
    double setupMs = -1.0;
    std::map<int, double> execNs;
    double plansId = -1.0;
};

std::string gSelf;

ChildResult runChild(const char* mode, const std::string& home)
{
    // Both paths are ours (this binary and a mkdtemp folder), without quotes in them.
    const std::string command =
        "HOME='" + home + "' XDG_CACHE_HOME='" + home + "/cache' '" + gSelf + "' --setup-child=" + mode;
    ChildResult r;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return r;
    char line[256];
    while (std::fgets(line, sizeof(line), out))
    {
        int order = 0;
        double v = 0.0;
        size_t id = 0;
        if (std::sscanf(line, "setup_ms %lf", &v) == 1)
            r.setupMs = v;
        else if (std::sscanf(line, "exec_ns %d %lf", &order, &v) == 2)
            r.execNs[order] = v;
        else if (std::sscanf(line, "plans %zu", &id) == 1)
            r.plansId = static_cast<double>(id);
    }
    if (::pclose(out) != 0) r.setupMs = -1.0;
    return r;
}

std::string freshFolder()
{
    char pattern[] = "/tmp/zh-fft-setup-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? made : "/tmp";
}

// reference: the plans of the run whose measuring made the wisdom (-1 for none).
void report(benchmark::State& state, const ChildResult& r, double reference)
{
    if (r.setupMs < 0) state.SkipWithError("the child process failed");
    state.counters["setup_ms"] = r.setupMs;
    double total = 0.0;
    for (const auto& [order, ns] : r.execNs)
    {
        state.counters["n" + std::to_string(order) + "_ns"] = ns;
        total += ns;
    }
    state.counters["all_sizes_ns"] = total;
    if (reference >= 0) state.counters["same_plans_as_measured"] = r.plansId == reference ? 1 : 0;
}

void FirstSetup(benchmark::State& state, const char* mode)
{
    for (auto _ : state)
    {
        const std::string home = freshFolder();
        ChildResult r;
        double reference = -1.0;
        if (std::strcmp(mode, "warm") == 0)
        {
            reference = runChild("layer", home).plansId; // measures and leaves the wisdom file
            r = runChild("layer", home);
        }
        else
        {
            r = runChild(std::strcmp(mode, "estimate") == 0  ? "estimate"
                         : std::strcmp(mode, "current") == 0 ? "current"
                                                             : "layer",
                         home);
        }
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        report(state, r, reference);
    }
}

} // namespace

BENCHMARK_CAPTURE(FirstSetup, Cold, "cold")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FirstSetup, Warm, "warm")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FirstSetup, Current, "current")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FirstSetup, Estimate, "estimate")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--setup-child=", 14) == 0) return childMain(argv[i] + 14);
    char self[4096];
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (len <= 0) return 1;
    self[len] = '\0';
    gSelf = self;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
