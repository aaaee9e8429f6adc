// What the adapter benchmarks share: a stereo test signal and the paired timing of an adapter against
// the instance called directly.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace ZhBench
{
struct Signal
{
    explicit Signal(int n) : left(n), right(n), outLeft(n), outRight(n)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = 0.5f * std::sin(0.03f * i);
            right[i] = 0.5f * std::cos(0.05f * i);
        }
    }
    std::vector<float> left, right, outLeft, outRight;
};

// One path alone; items are frames (the first argument is the block length).
template <typename Rig> void runAlone(benchmark::State& state, Rig& rig)
{
    for (auto _ : state)
        rig.run();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both paths in turn within one loop, so that a shared machine's load falls on both alike; the
// counter is the adapter's time over the direct call's.
template <typename AdapterRig, typename DirectRig>
void runPaired(benchmark::State& state, AdapterRig& adapter, DirectRig& direct)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration adapterTime{}, directTime{};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        direct.run();
        const auto t1 = Clock::now();
        adapter.run();
        const auto t2 = Clock::now();
        directTime += t1 - t0;
        adapterTime += t2 - t1;
    }
    state.counters["adapter_over_direct"] =
        static_cast<double>(adapterTime.count()) / static_cast<double>(directTime.count());
}
} // namespace ZhBench
