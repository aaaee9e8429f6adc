// The bitcrusher effect per stereo sample at 44.1 kHz in 512-sample blocks: crushing (bits and rate
// reduced, half mix) and transparent (full bits: no quantisation), beside a plain stereo copy.
#include "core/params/ParameterProperty.h"
#include "effects/bitcrusher/BitcrusherEffect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kBlock = 512;

// Call it after the timing loop, when state.iterations() holds the full count. The rate flag
// divides the sample count by the elapsed time and the invert flag turns that over, so the counter
// holds seconds per sample. For example, 1000 iterations in 5.12 ms are 512000 samples, or 1e-8,
// shown as 10n.
void perSample(benchmark::State& state)
{
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Bitcrusher(benchmark::State& state)
{
    CFXBitcrusher fx;
    fx.setSampleRate(44100.0f);
    const bool crush = state.range(0) != 0;
    fx.getParameterProperty(CFXBitcrusher::kBits)->setValue(crush ? 0.4f : 1.0f);
    fx.getParameterProperty(CFXBitcrusher::kRate)->setValue(crush ? 6000.0f : 44100.0f);
    fx.getParameterProperty(CFXBitcrusher::kMix)->setValue(crush ? 0.5f : 1.0f);
    std::vector<float> l(kBlock), r(kBlock), ol(kBlock), orr(kBlock);
    // Filled once: each iteration feeds this same block again while the effect keeps its state.
    // The left phase reaches only 5.11 rad, so the signal jumps from about -0.28 back to 0 at each
    // block seam.
    for (int i = 0; i < kBlock; ++i)
    {
        l[static_cast<size_t>(i)] = 0.3f * std::sin(0.01f * static_cast<float>(i));
        r[static_cast<size_t>(i)] = 0.3f * std::cos(0.013f * static_cast<float>(i));
    }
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
BENCHMARK(Bitcrusher)->Arg(1)->Arg(0)->ArgName("crushing");

void ReferenceStereoCopy(benchmark::State& state)
{
    std::vector<float> l(kBlock, 0.3f), r(kBlock, -0.2f), ol(kBlock), orr(kBlock);
    for (auto _ : state)
    {
        // Two copies of 2048 bytes each, the same amount of output that the effect writes per
        // block, so the two figures compare directly.
        std::memcpy(ol.data(), l.data(), sizeof(float) * kBlock);
        std::memcpy(orr.data(), r.data(), sizeof(float) * kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(ReferenceStereoCopy);
} // namespace

BENCHMARK_MAIN();
