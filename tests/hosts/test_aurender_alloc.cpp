// No bundle allocates, locks or waits while its Audio Unit renders: every block after set-up, with
// host parameter writes and MIDI on the render thread, is counted through the C library's entry points.
#include "tests/hosts/AuHost.h"
#include "tests/hosts/BundleList.h"
#include "tests/hosts/Vst3Host.h"
#include "tests/plugin/AudioThreadCounter.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace ZhTest;
namespace Counter = ZhTest::AudioThreadCounter;

TEST(AuRenderAllocations, NoBundleAllocatesLocksOrWaitsWhileRendering)
{
    if (!Counter::countsNew()) GTEST_SKIP() << "the thread sanitizer's runtime owns the allocator";
    constexpr std::uint32_t kBlock = 512;
    for (const auto& [name, id] : builtBundles())
    {
        SCOPED_TRACE(name);
        AuModule module;
        std::string error;
        ASSERT_TRUE(module.open(bundlesDir() + "/" + name + ".vst3", RTLD_NOW | RTLD_LOCAL, error)) << error;
        AuUnit unit;
        // The counter sees what the bundle allocates: opening a unit does.
        Counter::clear();
        Counter::open();
        ASSERT_EQ(unit.open(module), noErr);
        Counter::close();
        EXPECT_GT(Counter::counts().allocations, 0);

        ASSERT_EQ(unit.setUp(48000.0, kBlock), noErr);
        for (auto& bus : unit.inputs)
            for (auto& channel : bus)
                channel.assign(kBlock * 16, 0.25f);
        std::vector<float> left(kBlock), right(kBlock);
        ASSERT_EQ(unit.render(kBlock, left.data(), right.data()), noErr);

        Counter::clear();
        Counter::open();
        for (int b = 0; b < 8; ++b)
        {
            unit.setParameter(0, 0.1f * static_cast<float>(b));
            unit.call(kMusicDeviceMIDIEventSelect, 0xB0u, 7u, 100u, 0u);
            unit.render(b % 2 == 0 ? kBlock : kBlock / 3, left.data(), right.data(), b * kBlock);
        }
        Counter::close();
        const Counter::Counts c = Counter::counts();
        EXPECT_EQ(c.allocations, 0);
        EXPECT_EQ(c.locks, 0);
        EXPECT_EQ(c.waits, 0);
    }
}
