// The effect shell around the pass-through effect: stereo, 44.1 kHz, host blocks of 32, 128 and 512.
// BM_Shell is the whole instance per block (noise at -6 dBFS, which leaves the output limiter idle);
// BM_ShellLimiting the same with noise up to +10 dBFS, which it must work on; BM_EffectAlone the
// effect's own share; BM_PlainCopy the reference: the same buffers copied input to output, which is
// what the shell amounts to at unity gain. The per-call cost is what the 32-frame block costs beyond
// 32 frames at the 512-frame block's rate.

#include "core/params/ParameterProperty.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "effects/passthrough/PassThroughFX.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{

struct Signal
{
    explicit Signal(int n, float peak = 0.5f) : inL(n), inR(n), outL(n), outR(n)
    {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> d(-peak, peak);
        for (int i = 0; i < n; ++i)
        {
            inL[i] = d(rng);
            inR[i] = d(rng);
        }
    }
    std::vector<float> inL, inR, outL, outR;
};

void setNsPerFrame(benchmark::State& state, int block)
{
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runShell(benchmark::State& state, bool limiterOn, float peak = 0.5f)
{
    const int block = static_cast<int>(state.range(0));
    std::unique_ptr<Arvo::ArvoOS> shell(createArvoInstance(nullptr, 0));
    static_cast<CVerdan_ArvoPlugin*>(shell.get())
        ->getCommonParameter(CVerdan_ArvoPlugin::kLimiterEnable)
        ->setValue(limiterOn ? 1.0f : 0.0f);
    shell->setSampleRate(44100.0f);
    shell->setBlockSize(block);
    Signal s(block, peak);
    float* ins[2] = {s.inL.data(), s.inR.data()};
    float* outs[2] = {s.outL.data(), s.outR.data()};
    for (auto _ : state)
    {
        Arvo::AudioBusInformation bus(ins, 1, outs, 1, block);
        shell->prepareSyncParameterSet(bus.time, block);
        int n = block;
        shell->syncSetParameters(n);
        shell->processAudio(bus);
        shell->clearSyncSetEvents();
        benchmark::DoNotOptimize(s.outL.data());
        benchmark::ClobberMemory();
    }
    setNsPerFrame(state, block);
}

void BM_Shell(benchmark::State& state)
{
    runShell(state, true);
}
// The same without the output limiter: what the shell's own stages cost.
void BM_ShellLimiterOff(benchmark::State& state)
{
    runShell(state, false);
}
void BM_ShellLimiting(benchmark::State& state)
{
    runShell(state, true, 3.16f);
}

void BM_PlainCopy(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Signal s(block);
    for (auto _ : state)
    {
        std::memcpy(s.outL.data(), s.inL.data(), sizeof(float) * static_cast<size_t>(block));
        std::memcpy(s.outR.data(), s.inR.data(), sizeof(float) * static_cast<size_t>(block));
        benchmark::DoNotOptimize(s.outL.data());
        benchmark::DoNotOptimize(s.outR.data());
        benchmark::ClobberMemory();
    }
    setNsPerFrame(state, block);
}

void BM_EffectAlone(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    std::unique_ptr<Arvo::ArvoOS> shell(createArvoInstance(nullptr, 0));
    CInsertFX* fx = static_cast<CVerdan_ArvoPlugin*>(shell.get())->getEffect();
    fx->setSampleRate(44100.0f);
    fx->setBlockSize(block);
    Signal s(block);
    float* ins[2] = {s.inL.data(), s.inR.data()};
    float* outs[2] = {s.outL.data(), s.outR.data()};
    Arvo::CHostTimeInfo time;
    for (auto _ : state)
    {
        fx->process(ins, outs, time, block);
        benchmark::DoNotOptimize(s.outL.data());
        benchmark::ClobberMemory();
    }
    setNsPerFrame(state, block);
}

} // namespace

BENCHMARK(BM_PlainCopy)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_Shell)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_ShellLimiterOff)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_ShellLimiting)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_EffectAlone)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK_MAIN();
