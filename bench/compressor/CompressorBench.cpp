// The compressor engine beside its sibling, the shell's output limiter: ns per stereo sample at
// 44.1 kHz in 512-sample blocks, with reduction going on.
#include "dsp/FXLimiter.h"
#include "effects/compressor/FXCompressor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;

// Makes 64 blocks, 32768 samples, whose level steps every 4096 samples, or 8 blocks, starting
// quiet. With amp 0.9 the peak alternates between 0.27 and 0.9, so the gain has to keep moving
// instead of settling.
std::vector<float> tone(float amp, float w)
{
    std::vector<float> v(kBlock * 64);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = amp * std::sin(w * static_cast<float>(i)) * (i / 4096 % 2 ? 1.0f : 0.3f);
    return v;
}

void perSample(benchmark::State& state)
{
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Compressor(benchmark::State& state)
{
    FXCompressor c;
    c.setBlockSize(kBlock);
    c.setParameter(FXCompressor::kParamThreshold, 0.1f);
    c.setParameter(FXCompressor::kParamRatio, 4.0f);
    c.setParameter(FXCompressor::kParamMix, 1.0f);
    c.setAutoRelease(state.range(0) != 0);
    const std::vector<float> l = tone(0.9f, 0.03f), r = tone(0.8f, 0.02f);
    std::vector<float> ol(kBlock), orr(kBlock), dl(kBlock), dr(kBlock);
    size_t at = 0;
    for (auto _ : state)
    {
        // process() works in place on ol and orr, so they need fresh input each pass or the next
        // call would process its own output. These four copies are inside the timed loop and count
        // in the figure; the limiter below has only two.
        std::copy_n(&l[at], kBlock, ol.data());
        std::copy_n(&r[at], kBlock, orr.data());
        std::copy_n(&l[at], kBlock, dl.data());
        std::copy_n(&r[at], kBlock, dr.data());
        c.process(ol.data(), orr.data(), nullptr, nullptr, dl.data(), dr.data(), kBlock);
        benchmark::DoNotOptimize(ol.data());
        // The modulus is 32256, so at runs from 0 to 31744 and then returns to 0. A full block can
        // always be read from there, and the last block of the tone is never used.
        at = (at + kBlock) % (l.size() - kBlock);
    }
    perSample(state);
}
BENCHMARK(Compressor)->Arg(0)->Arg(1)->ArgName("auto_release");

void ReferenceShellLimiter(benchmark::State& state)
{
    FXLimiter lim;
    lim.setBlocksize(kBlock);
    lim.setLookAhead(2.0f);
    // Twice the compressor's input on each side: the left peaks at 1.8 in the loud stretches and
    // 0.54 in the quiet ones.
    const std::vector<float> l = tone(1.8f, 0.03f), r = tone(1.6f, 0.02f);
    std::vector<float> ol(kBlock), orr(kBlock);
    size_t at = 0;
    for (auto _ : state)
    {
        std::copy_n(&l[at], kBlock, ol.data());
        std::copy_n(&r[at], kBlock, orr.data());
        lim.process(ol.data(), orr.data(), kBlock);
        benchmark::DoNotOptimize(ol.data());
        at = (at + kBlock) % (l.size() - kBlock);
    }
    perSample(state);
}
BENCHMARK(ReferenceShellLimiter);
} // namespace

BENCHMARK_MAIN();
