// The VST 3 process path around the pass-through effect against the shell's processAudio called
// directly: stereo, 44.1 kHz, blocks of 32, 128 and 512, with 0 and 16 host parameter changes a block.
#include "bench/common/AdapterBench.h"
#include "bench/common/DirectRig.h"
#include "core/params/ParameterProperty.h"
#include "core/plugin/PluginList.h"
#include "hosts/common/HostBlock.h"
#include "hosts/vst3/Arvo_VST3.h"
#include "tests/hosts/Vst3Host.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ZhTest;

namespace
{
constexpr double kRate = ZhBench::kBenchRate;

// Parameter ids that change in a block: everything automatable but the bypass.
std::vector<ParamID> changeableIds(Arvo_VST3& fx)
{
    std::vector<ParamID> ids;
    for (int32 i = 0; i < fx.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        fx.getParameterInfo(i, info);
        if ((info.flags & ParameterInfo::kCanAutomate) && !(info.flags & ParameterInfo::kIsBypass))
            ids.push_back(info.id);
    }
    return ids;
}

// The adapter with the host's records around it, as a host drives it block by block.
struct AdapterRig
{
    AdapterRig(int n, int changesPerBlock) : n(n), s(n)
    {
        fx->initialize(&host);
        ProcessSetup setup{kRealtime, kSample32, n, kRate};
        fx->setupProcessing(setup);
        fx->setActive(1);
        in[0] = s.left.data();
        in[1] = s.right.data();
        out[0] = s.outLeft.data();
        out[1] = s.outRight.data();
        inBus = AudioBusBuffers{2, 0, {in}};
        outBus = AudioBusBuffers{2, 0, {out}};
        context.sampleRate = kRate;
        context.tempo = 120.0;
        context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
        const std::vector<ParamID> ids = changeableIds(*fx);
        // Two sets of changes, alternated so that every value differs from the one before.
        for (int c = 0; c < changesPerBlock; ++c)
            for (int k = 0; k < 2; ++k)
            {
                changes[k].queues.push_back(std::make_unique<ValueQueue>(ids[c % ids.size()]));
                changes[k].queues.back()->points.emplace_back(c * n / changesPerBlock, k == 0 ? 0.3 : 0.6);
            }
        withChanges = changesPerBlock > 0;
        d.numSamples = n;
        d.numInputs = d.numOutputs = 1;
        d.inputs = &inBus;
        d.outputs = &outBus;
        d.processContext = &context;
    }
    ~AdapterRig()
    {
        fx->terminate();
        fx->release();
    }
    void run()
    {
        d.inputParameterChanges = withChanges ? &changes[block & 1] : nullptr;
        fx->process(d);
        context.projectTimeSamples += n;
        ++block;
        benchmark::DoNotOptimize(s.outLeft.data());
    }
    int n;
    ZhBench::Signal s;
    HostApplication host;
    Arvo_VST3* fx = new Arvo_VST3(0);
    float* in[2];
    float* out[2];
    AudioBusBuffers inBus{}, outBus{};
    ProcessContext context{};
    ParameterChanges changes[2];
    bool withChanges = false;
    ProcessData d{};
    int block = 0;
};

void Adapter(benchmark::State& state)
{
    AdapterRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        rig.run();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both paths in turn (see runPaired). The third argument 1 sends the direct call's changes through
// the core's queue at the same offsets, which leaves only the adapter's own glue.
void Paired(benchmark::State& state)
{
    AdapterRig adapter(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ZhBench::DirectRig direct(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    ZhBench::runPaired(state, adapter, direct);
}
} // namespace

BENCHMARK(ZhBench::DirectShell)->ArgsProduct({{32, 128, 512}, {0, 16}});
BENCHMARK(Adapter)->ArgsProduct({{32, 128, 512}, {0, 16}});
BENCHMARK(Paired)->ArgsProduct({{32, 128, 512}, {0, 16}, {0}});
BENCHMARK(Paired)->ArgsProduct({{32, 128, 512}, {16}, {1}});
BENCHMARK_MAIN();
