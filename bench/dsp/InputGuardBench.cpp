// The shell's input guard against the plain copy it replaced: one channel of a host block of 32,
// 128 and 512 samples. The guard's cost is the difference; ns_per_sample compares directly.

#include "dsp/BufferMath.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{

// Runs a memmove and the sanitising copy over identical seeded noise in separate input and output
// buffers, so only the copy routine differs between the two results. The block size comes from the
// benchmark argument and also reaches perSample(), which divides the time by it.
std::vector<float> signal(int n)
{
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v)
        x = dist(gen);
    return v;
}

void perSample(benchmark::State& state, int n)
{
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainCopy(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> in = signal(n), out(in.size());
    for (auto _ : state)
    {
        std::memmove(out.data(), in.data(), sizeof(float) * in.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the output as read, so the copy has to be carried out in every
        // pass.
        benchmark::ClobberMemory();
    }
    perSample(state, n);
}

void BM_GuardedCopy(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> in = signal(n), out(in.size());
    for (auto _ : state)
    {
        DSP::BufferMath::copySanitized(out.data(), in.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perSample(state, n);
}

} // namespace

// Keep both argument lists the same, because the guard's cost is read by subtracting results of
// equal size.
BENCHMARK(BM_PlainCopy)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_GuardedCopy)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK_MAIN();
