// Capstop's whole plug-in path (shell without its output limiter, limiter effect) beside the framework's
// limiter alone: ns per stereo sample at 44.1 kHz in 512-sample blocks.
#include "core/plugin/ArvoCallback.h"
#include "core/plugin/AudioBus.h"
#include "core/plugin/BundleHooks.h"
#include "core/plugin/VerdanPlugin.h"
#include "dsp/FXLimiter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Times two ways of limiting the same loud stereo block, so that the cost of the whole plug-in can
// be set against that of a bare limiter. Both cases use the same generated sine and the same
// per-sample counter; they differ in how the input reaches the processor, by separate buffers or
// in place.
constexpr int kBlock = 512;

void perSample(benchmark::State& state)
{
    // The inverted rate is seconds per sample: 1000 blocks in 5.12 ms are 512,000 samples, shown
    // as 10n.
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<float> loud()
{
    // Peaks at 1.6, about 4 dB above full scale, so the signal exceeds 1.0 in every cycle.
    std::vector<float> v(kBlock);
    for (int i = 0; i < kBlock; ++i)
        v[i] = 1.6f * std::sin(0.05f * static_cast<float>(i));
    return v;
}

struct Callback : Arvo::ArvoCallback
{
};

void CapstopPlugin(benchmark::State& state)
{
    state.SetLabel(getPluginName()); // also links the bundle's hooks, which the shell calls
    Callback cb;
    CVerdan_ArvoPlugin plugin(&cb);
    std::vector<float> l = loud(), r = loud(), ol(kBlock), orr(kBlock);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (auto _ : state)
    {
        Arvo::AudioBusInformation bus(in, 1, out, 1, kBlock);
        plugin.processAudio(bus);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(CapstopPlugin);

void ReferenceLimiterAlone(benchmark::State& state)
{
    FXLimiter lim;
    lim.setBlocksize(kBlock);
    lim.setLookAhead(2.0f);
    const std::vector<float> l = loud(), r = loud();
    std::vector<float> ol(kBlock), orr(kBlock);
    for (auto _ : state)
    {
        // process() works in place, so without fresh copies each round would limit the previous
        // round's output. The copying is part of the measured time.
        std::copy(l.begin(), l.end(), ol.begin());
        std::copy(r.begin(), r.end(), orr.begin());
        lim.process(ol.data(), orr.data(), kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(ReferenceLimiterAlone);
} // namespace

BENCHMARK_MAIN();
