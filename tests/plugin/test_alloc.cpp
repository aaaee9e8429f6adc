// Counts heap allocations, frees, locks and waits while the shell processes audio after set-up: there
// must be none, at any block size up to the maximum (and beyond it), with automation queued and
// switches flipped. Built once with the pass-through test effect and once with each bundle's own
// effect (ZH_ALLOC_BUNDLE_EFFECT), whose first parameter is the one automated.

#include "core/params/ParameterProperty.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "tests/plugin/AudioThreadCounter.h"
#ifdef ZH_ALLOC_BUNDLE_EFFECT
#include "core/plugin/InsertFX.h"
#else
#include "effects/passthrough/PassThroughFX.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace Counter = ZhTest::AudioThreadCounter;

namespace
{

// Counts this thread's allocations (and, outside the sanitizers, frees, locks and waits) from
// construction to stop().
struct Counting
{
    Counting()
    {
        Counter::clear();
        Counter::open();
    }
    ~Counting() { Counter::close(); }
    long stop()
    {
        Counter::close();
        const Counter::Counts c = Counter::counts();
        return c.allocations + c.locks + c.waits;
    }
};

} // namespace

TEST(AllocationCount, TheCounterSeesAllocations)
{
    if (!Counter::countsNew())
        GTEST_SKIP() << "the thread sanitizer's runtime owns operator new: nothing is counted";
    Counting counting;
    int* volatile p = new int(3);
    void* volatile q = std::malloc(16); // volatile: the pair must not be optimised away
    const long seen = counting.stop();
    delete p;
    std::free(q);
    EXPECT_GE(seen, Counter::available() ? 2 : 1);
}

TEST(AllocationCount, NoneWhileProcessingAfterSetUp)
{
    constexpr int kMaxBlock = 2048;
    std::unique_ptr<CVerdan_ArvoPlugin> shell(
        static_cast<CVerdan_ArvoPlugin*>(createArvoInstance(nullptr, 0)));
    shell->setSampleRate(48000.0f);
    shell->setBlockSize(kMaxBlock);
#ifdef ZH_ALLOC_BUNDLE_EFFECT
    CInsertFX* fx = shell->getEffect();
    ASSERT_NE(fx, nullptr);
#else
    auto* fx = static_cast<CPassThroughFX*>(shell->getEffect());
#endif

    std::vector<float> inL(4 * kMaxBlock, 0.25f), inR(4 * kMaxBlock, -0.5f), outL(4 * kMaxBlock),
        outR(4 * kMaxBlock);
    std::vector<Arvo::ArvoMidiEvent> midi(8);
    midi[0].status = 0x90;
    midi[0].data1 = 60;
    midi[1].status = 0xB0;
    midi[1].data1 = 123;

#ifdef ZH_ALLOC_BUNDLE_EFFECT
    Arvo::ParameterProperty* trim = fx->getParameterProperty(0);
#else
    Arvo::ParameterProperty* trim = fx->getParameterProperty(CPassThroughFX::kTrim);
#endif
    Arvo::ParameterProperty* gain = shell->getCommonParameter(CVerdan_ArvoPlugin::kInputGain);
    Arvo::ParameterProperty* bypass = shell->getCommonParameter(CVerdan_ArvoPlugin::kBypass);
    Arvo::ParameterProperty* limiter = shell->getCommonParameter(CVerdan_ArvoPlugin::kLimiterEnable);
    Arvo::ParameterProperty* release = shell->getCommonParameter(CVerdan_ArvoPlugin::kLimiterRelease);

    const int sizes[] = {1, 2, 31, 32, 64, 100, 128, 511, 512, 1000, 2047, kMaxBlock, 3 * kMaxBlock + 5};
    long allocations = 0;
    int blocks = 0;
    {
        Counting counting;
        for (int round = 0; round < 4; ++round)
        {
            for (int frames : sizes)
            {
                float* ins[2] = {inL.data(), inR.data()};
                float* outs[2] = {outL.data(), outR.data()};
                Arvo::AudioBusInformation bus(ins, 1, outs, 1, frames);
                bus.time.tempo = 120;
                shell->processMidiEventList(midi);
                shell->addSyncParameterSetEvent(trim, 0.3f, frames / 3);
                shell->addSyncParameterSetEvent(gain, 0.7f, frames / 2);
                shell->addSyncParameterSetEvent(release, 0.1f, frames - 1);
                shell->prepareSyncParameterSet(bus.time, frames);
                for (int remaining = frames; remaining > 0;)
                {
                    int n = remaining;
                    shell->syncSetParameters(n);
                    bus.frames = n;
                    shell->processAudio(bus);
                    bus.advanceInput(n);
                    bus.advanceOutput(n);
                    bus.time.advance(n, 48000.0);
                    remaining -= n;
                    ++blocks;
                }
                shell->clearSyncSetEvents();
                // Switches from the main thread are handed over, never acted on here.
                bypass->setValue(round == 1 ? 1.0f : 0.0f);
                limiter->setValue(round == 2 ? 0.0f : 1.0f);
                float peaks[2];
                shell->getInputVUValues(peaks);
                shell->getOutputVUValues(peaks);
            }
        }
        allocations = counting.stop();
    }
    EXPECT_EQ(allocations, 0) << "over " << blocks << " processed blocks";
#ifndef ZH_ALLOC_BUNDLE_EFFECT
    EXPECT_GT(fx->processCalls.load(), 0);
#endif
}
