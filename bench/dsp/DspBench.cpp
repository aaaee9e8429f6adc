// Limiter, biquads and rate converter: time per stereo sample at 44.1 kHz in 512-sample blocks.

#include "dsp/BiQuad32.h"
#include "dsp/EQFilter.h"
#include "dsp/FXLimiter.h"
#include "dsp/SampleRateConvert.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Each benchmark prepares a Signal and its processors outside the timed loop, then walks through
// the signal one block per iteration and wraps at the end. Left and right go through separate
// state, either as two mono instances or as two channel indices of one filter. perStereoSample()
// converts the iteration count into the reported figures, so every loop must handle exactly kBlock
// input frames per iteration.
constexpr int kBlock = 512;

// Holds 64 blocks of sine plus noise per channel, so the processors meet changing data instead of
// one repeated block. The fixed seed makes every run use the same samples.
struct Signal
{
    explicit Signal(float amplitude)
    {
        std::mt19937 gen(1);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        // The length must stay a multiple of kBlock: the loops read a full block from pos without
        // checking for the end.
        for (int i = 0; i < kBlock * 64; ++i)
        {
            // The weights 0.6 and 0.4 add up to 1, so the amplitude argument bounds the peak.
            left.push_back(amplitude * (0.6f * std::sin(0.03f * i) + 0.4f * dist(gen)));
            right.push_back(amplitude * (0.6f * std::cos(0.021f * i) + 0.4f * dist(gen)));
        }
    }
    std::vector<float> left, right;
};

void perStereoSample(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// amplitude 0.5: below the threshold; 4.0: limiting all the time.
void BM_Limiter(benchmark::State& state)
{
    // Benchmark arguments are integers, so the amplitude is passed in tenths: 5 becomes 0.5 and 40
    // becomes 4.0.
    const Signal source(static_cast<float>(state.range(0)) / 10.0f);
    FXLimiter limiter;
    limiter.setSampleRate(44100.0f);
    limiter.setLookAhead(2.0f);
    limiter.setBlocksize(kBlock);
    limiter.reset();
    std::vector<float> l(kBlock), r(kBlock);
    size_t pos = 0;
    for (auto _ : state)
    {
        // The limiter works in place, so each pass needs a fresh copy; otherwise it would limit
        // its own output again. The two copies are part of the measured time.
        std::copy_n(source.left.begin() + pos, kBlock, l.begin());
        std::copy_n(source.right.begin() + pos, kBlock, r.begin());
        limiter.process(l.data(), r.data(), kBlock);
        benchmark::DoNotOptimize(l.data());
        // With 32768 samples per channel, pos runs from 0 to 32256 in steps of 512 and then
        // returns to 0.
        pos = (pos + kBlock) % source.left.size();
    }
    perStereoSample(state);
}
BENCHMARK(BM_Limiter)->Arg(5)->Arg(40);

// The cookbook biquad's inline step on both channels, as the effects run it.
void BM_EQFilterStereo(benchmark::State& state)
{
    const Signal source(0.5f);
    DSP::Filter::CEQFilter filter;
    filter.setSampleRate(44100);
    filter.update_coeffs(6, 1000.0f, 1.0f, 6.0f, false);
    std::vector<float> l(kBlock), r(kBlock);
    size_t pos = 0;
    for (auto _ : state)
    {
        const float* sl = source.left.data() + pos;
        const float* sr = source.right.data() + pos;
        for (int i = 0; i < kBlock; ++i)
        {
            // One filter serves both channels; the first argument keeps the left and right
            // histories apart.
            l[i] = filter.tick(0, sl[i]);
            r[i] = filter.tick(1, sr[i]);
        }
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        pos = (pos + kBlock) % source.left.size();
    }
    perStereoSample(state);
}
BENCHMARK(BM_EQFilterStereo);

// The converter's low-pass, one instance per channel.
void BM_BiQuad32Stereo(benchmark::State& state)
{
    const Signal source(0.5f);
    CBiQuad_32 left, right;
    for (CBiQuad_32* f : {&left, &right})
    {
        f->set_SampleRate(48000.0f);
        f->set_TP2(22050.0f, 0.8f);
    }
    std::vector<float> l(kBlock), r(kBlock);
    size_t pos = 0;
    for (auto _ : state)
    {
        // The cast only satisfies the non-const parameter. The source must stay unchanged, since
        // later passes read the same block again.
        left.DoBiQuad(const_cast<float*>(source.left.data()) + pos, l.data(), kBlock);
        right.DoBiQuad(const_cast<float*>(source.right.data()) + pos, r.data(), kBlock);
        benchmark::DoNotOptimize(l.data());
        pos = (pos + kBlock) % source.left.size();
    }
    perStereoSample(state);
}
BENCHMARK(BM_BiQuad32Stereo);

// Two converters (stereo), 512 input samples per call; arg: output rate (input 44100), or input rate
// 48000 / 96000 into 44100 when negative.
void BM_SampleRateConvert(benchmark::State& state)
{
    const Signal source(0.5f);
    // The sign picks the direction: 48000 converts 44100 to 48000, while -48000 converts 48000 to
    // 44100.
    const bool into441 = state.range(0) < 0;
    const float other = static_cast<float>(std::abs(state.range(0)));
    const float rateIn = into441 ? other : 44100.0f;
    const float rateOut = into441 ? 44100.0f : other;
    CSampleRateConvert_32 left, right;
    for (CSampleRateConvert_32* s : {&left, &right})
    {
        s->set_SampleRateIn(rateIn);
        s->set_SampleRateOut(rateOut);
        // Three blocks of output leave room for the largest ratio used: 512 * 96000 / 44100 is
        // about 1115 samples, below 1536. A higher output rate in the argument list may need a
        // larger factor here and in the buffers.
        s->set_BlockSize(kBlock, kBlock * 3);
        s->StartWorking();
    }
    std::vector<float> l(kBlock * 3), r(kBlock * 3);
    size_t pos = 0;
    for (auto _ : state)
    {
        left.DoConvertInput(const_cast<float*>(source.left.data()) + pos, l.data(), kBlock);
        right.DoConvertInput(const_cast<float*>(source.right.data()) + pos, r.data(), kBlock);
        benchmark::DoNotOptimize(l.data());
        pos = (pos + kBlock) % source.left.size();
    }
    perStereoSample(state); // per stereo input sample
}
BENCHMARK(BM_SampleRateConvert)->Arg(48000)->Arg(96000)->Arg(-48000)->Arg(-96000);

} // namespace

BENCHMARK_MAIN();
