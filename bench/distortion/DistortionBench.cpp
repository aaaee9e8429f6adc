// The three distortion algorithms: ns per stereo sample at 44.1 kHz in 512-sample blocks, beside the
// rational shaping function that the Digital table replaces.
#include "core/params/ParameterProperty.h"
#include "effects/distortion/DistortionEffect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Times one effect instance per algorithm and a hand-written shaping loop on the same kind of
// input, so the figures can be compared directly. Both benchmarks build their stereo buffers from
// signal(), run whole blocks inside the timed loop and pass their iteration count to perSample(),
// which turns it into time per stereo sample. Parameters are set before the loop, and the effect
// keeps its state from one block to the next.
constexpr int kBlock = 512;

void perSample(benchmark::State& state)
{
    // Rate plus invert gives time divided by samples: 1000 iterations of 512 samples in 5.12 ms
    // come out as 10 ns.
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<float> signal()
{
    std::vector<float> v(kBlock);
    // The block spans 25.6 radians, a little over four cycles, and every pass replays it from
    // phase zero.
    for (int i = 0; i < kBlock; ++i)
        v[i] = 0.9f * std::sin(0.05f * static_cast<float>(i));
    return v;
}

void Distortion(benchmark::State& state)
{
    CFXDistortion fx;
    fx.getParameterProperty(CFXDistortion::kLevel)->setValue(0.7f);
    fx.getParameterProperty(CFXDistortion::kSymmetry)->setValue(0.3f);
    fx.getParameterProperty(CFXDistortion::kClipFilter)->setValue(8000.0f);
    fx.getParameterProperty(CFXDistortion::kAlgorithm)->setValue(static_cast<float>(state.range(0)));
    std::vector<float> l = signal(), r = signal(), ol(kBlock), orr(kBlock);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    Arvo::CHostTimeInfo time;
    for (auto _ : state)
    {
        fx.process(in, out, time, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(Distortion)->Arg(0)->Arg(1)->Arg(2)->ArgName("algorithm");

// The shaping function computed per sample instead of read from the table.
void ReferenceRationalShaper(benchmark::State& state)
{
    std::vector<float> l = signal(), r = signal(), ol(kBlock), orr(kBlock);
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float* x = c ? r.data() : l.data();
            float* y = c ? orr.data() : ol.data();
            for (int i = 0; i < kBlock; ++i)
            {
                const float ax = std::fabs(x[i]);
                // The denominator is at least 1, so zero input gives 0 without a division by zero.
                // An input of 1 gives 0.28 * 161 / 161 = 0.28.
                y[i] = 0.28f * (160.0f + ax) * x[i] / (x[i] * x[i] + 1.0f + 159.0f * ax);
            }
        }
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(ReferenceRationalShaper);
} // namespace

BENCHMARK_MAIN();
