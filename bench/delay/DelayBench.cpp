// The delay engine per stereo sample at 44.1 kHz in 512-frame blocks, each type with modulation, Ghost Q
// and Lofi on, beside the framework's plain whole-sample stereo delay as the floor.
#include "dsp/StereoDelay.h"
#include "effects/delay/DelayEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kBlock = 512;

// Resizes both vectors, which may move their storage, so callers take data() pointers only after
// this call. Both benchmarks use it and so run on identical input.
void fill(std::vector<float>& l, std::vector<float>& r)
{
    l.resize(kBlock);
    r.resize(kBlock);
    for (int i = 0; i < kBlock; ++i)
    {
        l[size_t(i)] = 0.3f * std::sin(0.01f * float(i));
        r[size_t(i)] = 0.3f * std::cos(0.013f * float(i));
    }
}

void DelayEngine(benchmark::State& state)
{
    auto engine = std::make_unique<libFX::libFXDelay>();
    engine->setSampleRate(44100.0f);
    engine->setBlockSize(kBlock);
    engine->setParameter(libFX::libFXDelay::kDelayTimeSynced, 2.0f);
    engine->setParameter(libFX::libFXDelay::kFeedback, 0.6f);
    engine->setParameter(libFX::libFXDelay::kType, float(state.range(0)));
    engine->setParameter(libFX::libFXDelay::kLowPass, 8000.0f);
    engine->setParameter(libFX::libFXDelay::kHighPass, 80.0f);
    engine->setParameter(libFX::libFXDelay::kMix, 0.4f);
    engine->setParameter(libFX::libFXDelay::kModulation, 0.5f);
    engine->setParameter(libFX::libFXDelay::kGhostQ, 0.5f);
    engine->setParameter(libFX::libFXDelay::kLofi, 0.3f);
    std::vector<float> l, r, ol(kBlock), orr(kBlock);
    fill(l, r);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (auto _ : state)
    {
        // The engine keeps its state from one iteration to the next while the input block stays
        // the same, so echoes of earlier passes are part of the work measured.
        engine->process(in, out, kBlock, 0.0);
        benchmark::DoNotOptimize(ol.data());
    }
    // Items are stereo frames, not single samples: 1000 iterations count as 512000. A rate of 100
    // million items per second therefore means 10 ns per frame.
    state.SetItemsProcessed(state.iterations() * kBlock);
}
// Both ends are included, so this registers eight runs, one for each type value from 0 to 7.
BENCHMARK(DelayEngine)->DenseRange(0, 7);

void PlainStereoDelay(benchmark::State& state)
{
    DSP::DELAY::CSimpleStereoDelay delay;
    delay.setSampleRate(44100.0f);
    delay.setDelay(250.0f);
    std::vector<float> l, r, ol(kBlock), orr(kBlock);
    fill(l, r);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (auto _ : state)
    {
        delay.process(in, out, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    // Counted in the same unit as the engine above, so the ratio of the two rates is the engine's
    // cost over a bare delay.
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(PlainStereoDelay);
} // namespace

BENCHMARK_MAIN();
