// The multi-modulation effect per stereo sample at 44.1 kHz in 512-sample blocks, in each of its four
// modes with the modulation oscillator moving rate and strength, and in "FreqMod" on silence after ten
// minutes of silence that followed a loud burst (the figure must match the one on sound).
#include "core/params/ParameterProperty.h"
#include "effects/modulation/FXModMaster.h"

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

void ModMaster(benchmark::State& state)
{
    CFXModMaster fx;
    fx.setSampleRate(44100.0f);
    const int mode = static_cast<int>(state.range(0));
    fx.getParameterProperty(CFXModMaster::kMode)->setValue(float(std::min(mode, 3)));
    fx.getParameterProperty(CFXModMaster::kLfoToRate)->setValue(0.3f);
    fx.getParameterProperty(CFXModMaster::kLfoToStrength)->setValue(0.3f);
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
    if (mode == 4)
    {
        fx.getParameterProperty(CFXModMaster::kMode)->setValue(2.0f);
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
BENCHMARK(ModMaster)->DenseRange(0, 4)->ArgName("ring_pan_fm_nasty_fmaftersilence");
} // namespace

BENCHMARK_MAIN();
