// The multiband distortion at 44.1 kHz in 512-frame blocks: with steady splits, with a split gliding
// (a full filter redesign per frame), and the three-band crossover alone.
#include "core/params/ParameterProperty.h"
#include "effects/mbdistortion/FXMBDistortion.h"
#include "effects/mbdistortion/filterdesign/CrossOver4Way.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Runs the distortion effect and its crossover over fixed noise blocks and reports the time per
// stereo sample. The effect case has a steady and a gliding variant, chosen by the benchmark
// argument; the crossover case calls the splitter directly, sample by sample, to show what the
// band split costs without the rest of the effect.
constexpr long kBlock = 512;

std::vector<float> noise(unsigned seed)
{
    // A fixed seed repeats the same block on every run; callers pass 1 and 2 so that left and
    // right differ.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(kBlock);
    for (float& x : v)
        x = d(rng);
    return v;
}

void perSample(benchmark::State& state)
{
    state.counters["ns/stereo sample"] = benchmark::Counter(
        double(state.iterations()) * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MBDistortion(benchmark::State& state)
{
    const bool glide = state.range(0) != 0;
    CFXMBDistortion fx;
    for (int row : {2, 4, 6})
        fx.getParameterProperty(row)->setValue(0.6f);
    fx.reset();
    std::vector<float> l = noise(1), r = noise(2), ol(kBlock), orr(kBlock);
    Arvo::CHostTimeInfo time{};
    bool up = false;
    for (auto _ : state)
    {
        if (glide)
        {
            // Keeps the lower split always far from its target.
            state.PauseTiming();
            // Successive blocks get 100, 6000, 100 and so on. The timer is paused so that the
            // setter's own cost stays out of the figure.
            fx.getParameterProperty(0)->setValue(up ? 6000.0f : 100.0f);
            up = !up;
            state.ResumeTiming();
        }
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        fx.process(in, out, time, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(BM_MBDistortion)->Arg(0)->Arg(1)->ArgName("gliding");

void BM_ThreeBandSplit(benchmark::State& state)
{
    FilterDesign::CrossOver4Way x;
    for (auto [level, index] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}})
        x.setSlope(12, level, index);
    x.setCrossoverFrequency(10000.0, 0, 0);
    x.setCrossoverFrequency(2000.0, 1, 0);
    std::vector<float> l = noise(1), r = noise(2), o(kBlock);
    for (auto _ : state)
    {
        for (long i = 0; i < kBlock; ++i)
        {
            float a[3], b[3];
            // The first argument selects the channel, so left and right must keep their own index
            // from sample to sample.
            x.splitThreeBands(0, l[i], a);
            x.splitThreeBands(1, r[i], b);
            // Using all six band outputs keeps the compiler from dropping any of the filtering.
            o[i] = a[0] + a[1] + a[2] + b[0] + b[1] + b[2];
        }
        benchmark::DoNotOptimize(o.data());
    }
    perSample(state);
}
BENCHMARK(BM_ThreeBandSplit);
} // namespace
BENCHMARK_MAIN();
