// The AAX process procedures allocate, lock and wait for nothing once the instance is set up, at any
// buffer length (beyond the block size too), with the side-chain connected or not.
#include "hosts/aax/Arvo_AAX_Wrapper.h"
#include "tests/hosts/AaxHost.h"
#include "tests/plugin/AudioThreadCounter.h"
#include "effects/passthrough/PassThroughFX.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZhAaxTest;

TEST(AaxAllocationCount, NoneInTheProcessProcedures)
{
    CPassThroughFX::sHasSidechain = true;
    Collection collection;
    ASSERT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
    const EffectDescriptor& effect = *collection.effects.at(0).second;
    const int lengths[] = {1, 64, 511, 1024, 1025, 3000};
    std::vector<float> l(4096, 0.25f), r(4096, -0.5f), side(4096, 0.1f), outL(4096), outR(4096);
    float* inputs[3] = {l.data(), r.data(), side.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    for (std::size_t k = 0; k < effect.components.size(); ++k)
    {
        Instance host;
        ASSERT_TRUE(host.create(effect));
        ASSERT_TRUE(host.bind(effect.components[k]));
        namespace Counter = ZhTest::AudioThreadCounter;
        Counter::clear();
        Counter::open();
        for (int n : lengths)
            for (int32_t sideIndex : {0, k == 2 ? 2 : 1})
            {
                host.transport.location += n;
                host.process(inputs, outputs, n, sideIndex);
            }
        Counter::close();
        const Counter::Counts c = Counter::counts();
        EXPECT_EQ(c.allocations, 0) << "component " << k;
        EXPECT_EQ(c.locks, 0) << "component " << k;
        EXPECT_EQ(c.waits, 0) << "component " << k;
    }
    CPassThroughFX::sHasSidechain = false;
}
