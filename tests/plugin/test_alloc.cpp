// Counts heap allocations while the shell processes audio after set-up: there must be none, at any
// block size up to the maximum (and beyond it), with automation queued and switches flipped. Built
// once with the pass-through test effect and once with each bundle's own effect (ZH_ALLOC_BUNDLE_EFFECT),
// whose first parameter is the one automated.

#include "core/params/ParameterProperty.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#ifdef ZH_ALLOC_BUNDLE_EFFECT
#include "core/plugin/InsertFX.h"
#else
#include "tests/plugin/PassThroughFX.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

inline void noteAllocation()
{
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// The C allocator too: audio memory that bypassed operator new would otherwise go unseen. The
// sanitizer runtime owns these under ASan, so there only operator new is counted.
#if defined(__SANITIZE_ADDRESS__)
#define ZH_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZH_COUNT_MALLOC 0
#endif
#endif
#ifndef ZH_COUNT_MALLOC
#define ZH_COUNT_MALLOC 1
#endif

#if ZH_COUNT_MALLOC
extern "C"
{
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);
    void __libc_free(void*);

    void* malloc(size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }
    void* calloc(size_t n, size_t size)
    {
        noteAllocation();
        return __libc_calloc(n, size);
    }
    void* realloc(void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc(p, size);
    }
    void* memalign(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }
    void* aligned_alloc(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        noteAllocation();
        void* p = __libc_memalign(alignment, size);
        if (!p) return 12; // ENOMEM
        *out = p;
        return 0;
    }
    void free(void* p)
    {
        __libc_free(p);
    }
}
#endif

void* operator new(size_t size)
{
    noteAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    noteAllocation();
    void* p = nullptr;
    if (posix_memalign(&p, static_cast<size_t>(alignment), size ? size : 1) != 0) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace
{

struct Counting
{
    Counting()
    {
        gAllocations = 0;
        gCounting = true;
    }
    ~Counting() { gCounting = false; }
    long stop()
    {
        gCounting = false;
        return gAllocations.load();
    }
};

} // namespace

TEST(AllocationCount, TheCounterSeesAllocations)
{
    Counting counting;
    auto* p = new int(3);
    void* q = std::malloc(16);
    const long seen = counting.stop();
    delete p;
    std::free(q);
    EXPECT_GE(seen, ZH_COUNT_MALLOC ? 2 : 1);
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
