// The AAX process path around the pass-through effect, through our test host's context record,
// against the shell's processAudio called directly: stereo, 44.1 kHz, blocks of 32, 128 and 512, with 0
// and 16 host parameter updates a block (applied at once, as AAX does).
#include "bench/common/AdapterBench.h"
#include "bench/common/DirectRig.h"
#include "tests/hosts/AaxHost.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
struct AdapterRig
{
    AdapterRig(int n, int updatesPerBlock) : n(n), updates(updatesPerBlock), s(n)
    {
        GetEffectDescriptions(&collection);
        const ZhAaxTest::EffectDescriptor& effect = *collection.effects.at(0).second;
        host.sampleRate = ZhBench::kBenchRate;
        host.create(effect);
        host.bind(effect.components.at(2));
        for (const std::string& id : host.parameterIds())
            if (id != "kBypass") ids.push_back(id);
        in[0] = s.left.data();
        in[1] = s.right.data();
        out[0] = s.outLeft.data();
        out[1] = s.outRight.data();
    }
    void run()
    {
        const double value = (block & 1) == 0 ? 0.3 : 0.6;
        for (int c = 0; c < updates; ++c)
            host.set(ids[c % ids.size()], value);
        host.process(in, out, n);
        host.transport.location += n;
        ++block;
        benchmark::DoNotOptimize(s.outLeft.data());
    }
    int n;
    int updates;
    ZhBench::Signal s;
    ZhAaxTest::Collection collection;
    ZhAaxTest::Instance host;
    std::vector<std::string> ids;
    float* in[2];
    float* out[2];
    int block = 0;
};

void Adapter(benchmark::State& state)
{
    AdapterRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ZhBench::runAlone(state, rig);
}

// Both paths in turn (see runPaired); the direct call sets the same values the plain way.
void Paired(benchmark::State& state)
{
    AdapterRig adapter(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ZhBench::DirectRig direct(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ZhBench::runPaired(state, adapter, direct);
}
} // namespace

BENCHMARK(ZhBench::DirectShell)->ArgsProduct({{32, 128, 512}, {0, 16}});
BENCHMARK(Adapter)->ArgsProduct({{32, 128, 512}, {0, 16}});
BENCHMARK(Paired)->ArgsProduct({{32, 128, 512}, {0, 16}});
BENCHMARK_MAIN();
