// The stereo matrix with settled and with gliding delays: ns per stereo sample at 44.1 kHz in 512-sample
// blocks, beside a plain stereo copy.
#include "core/params/ParameterProperty.h"
#include "effects/stereomatrix/StereoMatrixEffect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Times the stereo matrix on constant input, with parameter 0 either left alone or rewritten
// before each block, against two plain memcpy calls of the same size; both cases end in perSample
// for a common unit.
constexpr int kBlock = 512;

void perSample(benchmark::State& state)
{
    // Inverting the rate gives elapsed seconds divided by iterations times 512, so a block taking
    // 5.12 µs reports 10 ns.
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void StereoMatrix(benchmark::State& state)
{
    CFXStereoMatrix fx;
    fx.getParameterProperty(0)->setValue(12.0f);
    fx.getParameterProperty(3)->setValue(150.0f);
    fx.reset();
    const bool glide = state.range(0) != 0;
    std::vector<float> l(kBlock, 0.3f), r(kBlock, -0.2f), ol(kBlock), orr(kBlock);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    Arvo::CHostTimeInfo time;
    float t = 12.0f;
    for (auto _ : state)
    {
        if (glide)
        {
            // From 12 the targets run 15, 18, 21, then 2, 5 and on up to 23, because 20 still
            // passes the test, and back to 2.
            t = t > 20.0f ? 2.0f : t + 3.0f; // a new target every block keeps the delays moving
            fx.getParameterProperty(0)->setValue(t);
        }
        fx.process(in, out, time, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(StereoMatrix)->Arg(0)->Arg(1)->ArgName("gliding");

void ReferenceStereoCopy(benchmark::State& state)
{
    // Allocated before the timed loop, so only the two copies are measured.
    std::vector<float> l(kBlock, 0.3f), r(kBlock, -0.2f), ol(kBlock), orr(kBlock);
    for (auto _ : state)
    {
        std::memcpy(ol.data(), l.data(), sizeof(float) * kBlock);
        std::memcpy(orr.data(), r.data(), sizeof(float) * kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(ReferenceStereoCopy);
} // namespace

BENCHMARK_MAIN();
