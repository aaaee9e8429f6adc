// The equalizer's four bands at 44.1 kHz in 512-frame blocks, beside the DSP library's cookbook biquad
// running the same four bands.
#include "core/params/ParameterProperty.h"
#include "dsp/EQFilter.h"
#include "effects/equalizer/FXEqualizer.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Compares the effect's block processing with a plain chain of four library filters on the same
// two seeded noise channels. The effect gets its types and gains from setBands(), the chain from
// its own tables, and both report time per stereo sample. The two sets of values must be changed
// together or the comparison loses its meaning.
constexpr long kBlock = 512;

std::vector<float> noise(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(kBlock);
    for (float& x : v)
        x = d(rng);
    return v;
}

void setBands(CFXEqualizer& fx)
{
    const int types[4] = {1, 0, 0, 2};
    const float gains[4] = {4, -6, 8, -3};
    for (int b = 0; b < 4; ++b)
    {
        // Each band takes five consecutive parameter indices, with gain at offset 1 and type at
        // offset 3. Band 2 therefore uses 11 for gain and 13 for type.
        fx.getParameterProperty(5 * b + 3)->setValue(static_cast<float>(types[b]));
        fx.getParameterProperty(5 * b + 1)->setValue(gains[b]);
    }
}

void BM_Equalizer(benchmark::State& state)
{
    CFXEqualizer fx;
    fx.setSampleRate(44100.0f);
    setBands(fx);
    // Argument 0 times the effect with the analyser hidden, argument 1 with it visible.
    fx.setAnalyserVisible(state.range(0) != 0);
    std::vector<float> l = noise(1), r = noise(2), ol(kBlock), orr(kBlock);
    Arvo::CHostTimeInfo time{};
    for (auto _ : state)
    {
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        fx.process(in, out, time, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    state.counters["ns/stereo sample"] = benchmark::Counter(
        double(state.iterations()) * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Equalizer)->Arg(0)->Arg(1)->ArgName("analyser");

void BM_LibraryBiquads(benchmark::State& state)
{
    DSP::Filter::CEQFilter filters[4];
    // The numbering differs from the effect's: its types 1, 0 and 2 in setBands() correspond to 7,
    // 6 and 8 here.
    const int types[4] = {7, 6, 6, 8}; // the library's low shelf, peak, peak, high shelf
    const float freqs[4] = {220, 1000, 4000, 12000};
    const float gains[4] = {4, -6, 8, -3};
    for (int b = 0; b < 4; ++b)
    {
        filters[b].setSampleRate(44100);
        filters[b].update_coeffs(types[b], freqs[b], 0.9f, gains[b], false);
    }
    std::vector<float> l = noise(1), r = noise(2), ol(kBlock), orr(kBlock);
    for (auto _ : state)
    {
        for (long i = 0; i < kBlock; ++i)
        {
            float x = l[i], y = r[i];
            // The bands run in series, each filter taking the previous one's output, and both
            // channels pass through all four before the next frame.
            for (auto& f : filters)
            {
                x = f.tick(0, x);
                y = f.tick(1, y);
            }
            ol[i] = x;
            orr[i] = y;
        }
        benchmark::DoNotOptimize(ol.data());
    }
    state.counters["ns/stereo sample"] = benchmark::Counter(
        double(state.iterations()) * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LibraryBiquads);
} // namespace
BENCHMARK_MAIN();
