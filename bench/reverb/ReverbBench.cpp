// The reverb effect per stereo sample in 512-sample blocks: at 44.1 kHz (the converters copy) and at
// 96 kHz (both conversions run around the modulated reverb model).
#include "core/params/ParameterProperty.h"
#include "effects/reverb/ReverbEffect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;

void Reverb(benchmark::State& state)
{
    CFXReverb fx;
    fx.setSampleRate(static_cast<float>(state.range(0)));
    fx.setBlockSize(kBlock);
    fx.getParameterProperty(CFXReverb::kMix)->setValue(0.5f);
    std::vector<float> l(kBlock), r(kBlock), ol(kBlock), orr(kBlock);
    for (int i = 0; i < kBlock; ++i)
    {
        l[static_cast<size_t>(i)] = 0.3f * std::sin(0.01f * static_cast<float>(i));
        r[static_cast<size_t>(i)] = 0.3f * std::cos(0.013f * static_cast<float>(i));
    }
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    Arvo::CHostTimeInfo time;
    time.tempo = 120.0f;
    for (auto _ : state)
    {
        fx.process(in, out, time, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Reverb)->Arg(44100)->Arg(96000)->ArgName("rate");
} // namespace

BENCHMARK_MAIN();
