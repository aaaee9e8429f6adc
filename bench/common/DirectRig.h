// The shell's processAudio called straight: the reference every adapter benchmark measures against.
#pragma once

#include "bench/common/AdapterBench.h"
#include "core/params/ParameterProperty.h"
#include "core/plugin/ArvoOS.h"
#include "core/plugin/PluginList.h"
#include "hosts/common/HostBlock.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace ZhBench
{
constexpr float kBenchRate = 44100.0f;

// The shell's processAudio called straight, the same values set the plain way at the block start.
struct DirectRig
{
    // n is the frame count of every block this rig runs, and the signal buffers are sized to it.
    // With queued false the changes go straight to the properties; with it true they go through
    // the event queue.
    DirectRig(int n, int changesPerBlock, bool queued = false)
        : n(n), changesPerBlock(changesPerBlock), queued(queued), s(n)
    {
        instance->setSampleRate(kBenchRate);
        instance->setBlockSize(n);
        instance->resume();
        instance->reset();
        for (int j = 0; j < instance->getParameterCount_automateable(); ++j)
        {
            Arvo::ParameterProperty* p = instance->getParameterProperty_automateable(j);
            // Bypass is left out so that the updates never toggle it. The list must not be empty
            // when changesPerBlock is above 0, because run() takes an index modulo its size.
            if (p != nullptr && std::string(p->getID()) != "kBypass") properties.push_back(p);
        }
        in[0] = s.left.data();
        in[1] = s.right.data();
        out[0] = s.outLeft.data();
        out[1] = s.outRight.data();
    }
    void run()
    {
        // Alternating between two values makes each block bring a real change: even blocks set
        // 0.3, odd ones 0.6. Within one block every update carries the same value, so a property
        // reached twice is just set again.
        const float value = (block & 1) == 0 ? 0.3f : 0.6f;
        Arvo::AudioBusInformation bus(in, 1, out, 1, n);
        bus.time.tempo = 120.0f;
        if (queued)
        {
            // The same changes at the same offsets through the core's own queue and block path.
            for (int c = 0; c < changesPerBlock; ++c)
                instance->addSyncParameterSetEvent(properties[c % properties.size()], value,
                                                   c * n / changesPerBlock);
            Arvo::HostCommon::runBlock(*instance, bus, Arvo::HostCommon::BlockPlan{});
        }
        else
        {
            for (int c = 0; c < changesPerBlock; ++c)
                properties[c % properties.size()]->setValue_Normalized(value);
            instance->processAudio(bus);
        }
        ++block;
        benchmark::DoNotOptimize(s.outLeft.data());
    }
    int n;
    int changesPerBlock;
    bool queued;
    ZhBench::Signal s;
    std::unique_ptr<Arvo::ArvoOS> instance{createArvoInstance(nullptr, 0)};
    // Plain pointers obtained from instance, usable only while it lives.
    std::vector<Arvo::ParameterProperty*> properties;
    float* in[2];
    float* out[2];
    int block = 0;
};

// Inline because it is defined in a header. Items are frames, so the reported items per second are
// frames per second.
inline void DirectShell(benchmark::State& state)
{
    DirectRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        rig.run();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace ZhBench
