// The render thread and the host's main thread meet in one unit: parameter writes and reads, value
// texts, the tempo asked off the render thread, and state saved and restored while audio runs.
#include "tests/hosts/AuHost.h"
#include "tests/hosts/Vst3Host.h"

#include "core/plugin/ArvoOS.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace ZhTest;

// A second thread renders block after block while this one makes the host's calls on the same
// unit; atomics carry the stop request and the results between them.
TEST(AuThreads, MainThreadCallsWhileRendering)
{
    constexpr std::uint32_t kBlock = 64;
    AuModule module;
    std::string error;
    ASSERT_TRUE(module.open(bundlesDir() + "/Testpass.vst3", RTLD_NOW | RTLD_LOCAL, error)) << error;
    AuUnit unit;
    ASSERT_EQ(unit.open(module), noErr);
    ASSERT_EQ(unit.setUp(44100.0, kBlock), noErr);
    // 4000 blocks of 64 frames, 256000 samples a channel, match the render loop's upper bound: its
    // last block starts at 255936.
    unit.inputs[0][0].assign(kBlock * 4000, 0.25f);
    unit.inputs[0][1].assign(kBlock * 4000, -0.25f);
    void* p = nullptr;
    ASSERT_EQ(unit.get(70001u, kAudioUnitScope_Global, 0, p), noErr);
    auto* instance = static_cast<Arvo::ArvoOS*>(p);
    CFPropertyListRef saved = nullptr;
    ASSERT_EQ(unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, saved), noErr);

    std::atomic<bool> stop{false};
    std::atomic<int> rendered{0};
    std::atomic<bool> finite{true};
    std::thread audio(
        [&]
        {
            std::vector<float> left(kBlock), right(kBlock);
            for (int b = 0; b < 4000 && !stop.load(); ++b)
            {
                if (unit.render(kBlock, left.data(), right.data(), b * kBlock) != noErr) break;
                for (float x : left)
                    if (!std::isfinite(x)) finite = false;
                rendered.fetch_add(1);
            }
        });
    // Checks in this loop are EXPECT, not ASSERT: an early return would destroy a joinable thread
    // and end the process.
    for (int i = 0; i < 300; ++i)
    {
        // Round 23 writes 0.3 to parameter 2; as 7 and 10 share no factor, 70 rounds cover each
        // pairing.
        unit.setParameter(static_cast<AudioUnitParameterID>(i % 7), static_cast<float>(i % 10) / 10.0f);
        float v = 0;
        unit.getParameter(static_cast<AudioUnitParameterID>(i % 7), v);
        EXPECT_TRUE(instance->getCurrentHostTempo() > 0.0f);
        AudioUnitParameterStringFromValue text{static_cast<AudioUnitParameterID>(i % 7), nullptr, nullptr};
        // The string is the caller's to release, and only a successful call supplies one.
        if (unit.get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, text) == noErr)
            CFRelease(text.outString);
        // Ten rounds, 0 to 270, put back the state taken before rendering began.
        if (i % 30 == 0)
        {
            EXPECT_EQ(unit.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, saved), noErr);
            CFPropertyListRef now = nullptr;
            if (unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, now) == noErr) CFRelease(now);
        }
        std::this_thread::yield();
    }
    stop = true;
    // The thread uses this function's locals by reference, so it must end before they go.
    audio.join();
    CFRelease(saved);
    EXPECT_GT(rendered.load(), 0);
    EXPECT_TRUE(finite.load());
}
