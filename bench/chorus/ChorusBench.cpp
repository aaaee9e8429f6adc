// The chorus per stereo sample at 44.1 kHz in 512-sample blocks: at its defaults, with feedback and
// full spread, and on silence after ten minutes of silence that followed a loud burst with feedback
// (the figure must match the one on sound: nothing denormal lingers in the loops).
#include "core/params/ParameterProperty.h"
#include "effects/chorus/FXChorus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;

void perSample(benchmark::State& state)
{
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Chorus(benchmark::State& state)
{
    CFXChorus fx;
    fx.setSampleRate(44100.0f);
    const int mode = static_cast<int>(state.range(0));
    if (mode > 0)
    {
        fx.getParameterProperty(CFXChorus::kStages)->setValue(4.0f);
    }
    std::vector<float> l(kBlock), r(kBlock), ol(kBlock), orr(kBlock);
    for (int i = 0; i < kBlock; ++i)
    {
        l[size_t(i)] = 0.3f * std::sin(0.01f * float(i));
        r[size_t(i)] = 0.3f * std::cos(0.013f * float(i));
    }
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    Arvo::CHostTimeInfo time;
    time.tempo = 120.0f;
    if (mode == 2)
    {
        for (int b = 0; b < 20; ++b)
            fx.process(in, out, time, kBlock);
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        for (long b = 0; b < 600L * 44100 / kBlock; ++b)
            fx.process(in, out, time, kBlock);
    }
    for (auto _ : state)
    {
        fx.process(in, out, time, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(Chorus)->Arg(0)->Arg(1)->Arg(2)->ArgName("defaults_fourpairs_aftersilence");
} // namespace

BENCHMARK_MAIN();
