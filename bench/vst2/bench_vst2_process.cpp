// The VST 2.4 process path around the pass-through effect against the shell's processAudio called
// directly: stereo, 44.1 kHz, blocks of 32, 128 and 512, with 0 and 16 host parameter writes a block.
#include "bench/common/AdapterBench.h"
#include "bench/common/DirectRig.h"
#include "core/params/ParameterProperty.h"
#include "core/plugin/PluginList.h"
#include "hosts/vst2/ArvoVST.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/TimeInfo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Vst2;

namespace
{
constexpr float kRate = ZhBench::kBenchRate;

// A host as lean as a real one on its audio thread: the transport record and nothing recorded.
VstTimeInfo* gTime = nullptr;
intptr_t leanHost(AEffect*, int32 opcode, int32, intptr_t, void*, float)
{
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterGetTime) return reinterpret_cast<intptr_t>(gTime);
    return 0;
}

// The adapter through its record, as a host drives it: writes, then the block, with the host's time.
struct AdapterRig
{
    AdapterRig(int n, int writesPerBlock) : n(n), writes(writesPerBlock), s(n)
    {
        time.sampleRate = kRate;
        time.tempo = 120.0;
        time.flags = kVstTransportPlaying | kVstTempoValid;
        gTime = &time;
        fx.reset(new ArvoVST(&leanHost));
        effect = fx->getAeffect();
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, kRate);
        effect->dispatcher(effect, effSetBlockSize, 0, n, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        for (int32 i = 0; i < effect->numParams; ++i)
        {
            char name[256] = {};
            effect->dispatcher(effect, effGetParamName, i, 0, name, 0.0f);
            if (std::string(name) != "Bypass") ids.push_back(i);
        }
        in[0] = s.left.data();
        in[1] = s.right.data();
        out[0] = s.outLeft.data();
        out[1] = s.outRight.data();
    }
    void run()
    {
        const float value = (block & 1) == 0 ? 0.3f : 0.6f;
        for (int c = 0; c < writes; ++c)
            effect->setParameter(effect, ids[c % ids.size()], value);
        effect->processReplacing(effect, in, out, n);
        time.samplePos += n;
        ++block;
        benchmark::DoNotOptimize(s.outLeft.data());
    }
    int n;
    int writes;
    ZhBench::Signal s;
    VstTimeInfo time{};
    std::unique_ptr<ArvoVST> fx;
    AEffect* effect = nullptr;
    std::vector<int32> ids;
    float* in[2];
    float* out[2];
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
// the core's queue and block path, as the adapter does with writes from its audio thread, which
// leaves only the adapter's own glue.
void Paired(benchmark::State& state)
{
    AdapterRig adapter(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ZhBench::DirectRig direct(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              state.range(2) != 0);
    ZhBench::runPaired(state, adapter, direct);
}
} // namespace

BENCHMARK(ZhBench::DirectShell)->ArgsProduct({{32, 128, 512}, {0, 16}});
BENCHMARK(Adapter)->ArgsProduct({{32, 128, 512}, {0, 16}});
BENCHMARK(Paired)->ArgsProduct({{32, 128, 512}, {0, 16}, {0}});
BENCHMARK(Paired)->ArgsProduct({{32, 128, 512}, {16}, {1}});
BENCHMARK_MAIN();
