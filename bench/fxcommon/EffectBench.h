#pragma once
// The timing loop of the effect benchmarks: a sine pair in 512-sample blocks at 44.1 kHz, reported as
// ns per stereo sample. With afterSilence, a loud burst and ten minutes of silence come first and
// silence is what is timed: the figure must match the one on sound (nothing denormal lingers).

#include "core/plugin/AudioBus.h"
#include "core/plugin/InsertFX.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZhBench
{
constexpr int kBlock = 512;
constexpr long kSilenceSeconds = 600;

inline void runEffect(benchmark::State& state, CInsertFX& fx, bool afterSilence)
{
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
    if (afterSilence)
    {
        for (int b = 0; b < 20; ++b)
            fx.process(in, out, time, kBlock);
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        for (long b = 0; b < kSilenceSeconds * 44100 / kBlock; ++b)
            fx.process(in, out, time, kBlock);
    }
    for (auto _ : state)
    {
        fx.process(in, out, time, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace ZhBench
