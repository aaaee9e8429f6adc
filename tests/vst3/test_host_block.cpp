// The block path all adapters share: sub-block lengths, queued changes at their offsets, host time.
#include "hosts/common/HostBlock.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records what each sub-block saw.
class Recorder : public Arvo::ArvoOS
{
public:
    Recorder() : Arvo::ArvoOS(nullptr) {}
    // Reads the first input sample, so a sub-block must hold at least one frame. The watched value
    // is taken at the moment of the call, which shows whether a change was applied before its
    // sub-block or after.
    void processAudio(Arvo::AudioBusInformation& bus) override
    {
        frames.push_back(bus.frames);
        positions.push_back(bus.time.samplePosition);
        musical.push_back(bus.time.musicalPosition);
        firstSample.push_back(bus.inputs[0].left[0]);
        values.push_back(watched ? watched->getCurrentValue() : 0.0f);
    }
    int getDesiredProcessBlockSize() override { return desired; }
    // With -1 the effect states no wish, and the block stays whole.
    int desired = -1;
    Arvo::ParameterProperty* watched = nullptr;
    std::vector<int> frames;
    std::vector<double> positions, musical;
    std::vector<float> firstSample, values;
};

const Arvo::ParameterPropertySetup kRow = {"p", "P", "P", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 0, 0};
} // namespace

TEST(HostBlock, SubBlockLengthsPerFormat)
{
    using Arvo::HostCommon::SubBlockRule;
    struct Case
    {
        SubBlockRule rule;
        int frames, desired, expected;
    };
    // SmallerOfBoth takes the minimum. SplitAtTwiceSize leaves a block whole until it reaches
    // twice the desired size: with 128 wanted, 255 stays 255, while 256 is cut to 128.
    const Case cases[] = {
        {SubBlockRule::SmallerOfBoth, 512, -1, 512},     {SubBlockRule::SmallerOfBoth, 512, 128, 128},
        {SubBlockRule::SmallerOfBoth, 100, 128, 100},    {SubBlockRule::SplitAtTwiceSize, 512, -1, 512},
        {SubBlockRule::SplitAtTwiceSize, 255, 128, 255}, {SubBlockRule::SplitAtTwiceSize, 256, 128, 128},
        {SubBlockRule::SplitAtTwiceSize, 1, 128, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Arvo::HostCommon::chooseSubBlockLength(c.rule, c.frames, c.desired), c.expected)
            << c.frames << " / " << c.desired;
}

TEST(HostBlock, QueuedChangesCutTheBlockAndTimeMovesOn)
{
    Recorder instance;
    Arvo::ParameterProperty a, b;
    a.setup(&kRow);
    b.setup(&kRow);
    instance.watched = &a;
    // Each sample holds its own index, so the first sample of a sub-block tells where in the input
    // it starts.
    std::vector<float> ramp(512);
    for (int i = 0; i < 512; ++i)
        ramp[i] = static_cast<float>(i);
    std::vector<float> out(512);
    float* in[2] = {ramp.data(), ramp.data()};
    float* outs[2] = {out.data(), out.data()};
    Arvo::AudioBusInformation bus(in, 1, outs, 1, 512);
    bus.time.samplePosition = 1000;
    bus.time.tempo = 120;
    instance.addSyncParameterSetEvent(&a, 0.5f, 100);
    instance.addSyncParameterSetEvent(&b, 0.25f, 300);
    Arvo::HostCommon::BlockPlan plan;
    // Quarter notes per sample at 120 BPM and 44100 Hz, about 0.0000454.
    plan.musicalStepPerSample = 120.0 / (60.0 * 44100.0);
    Arvo::HostCommon::runBlock(instance, bus, plan);

    // Each change gets a sub-block of one frame at its offset: 0 to 99, 100 alone, 101 to 299, 300
    // alone, 301 to 511. The lengths add up to 512.
    EXPECT_EQ(instance.frames, (std::vector<int>{100, 1, 199, 1, 211}));
    EXPECT_EQ(instance.firstSample, (std::vector<float>{0, 100, 101, 300, 301}));
    EXPECT_EQ(instance.positions, (std::vector<double>{1000, 1100, 1101, 1300, 1301}));
    EXPECT_NEAR(instance.musical.back(), 301 * plan.musicalStepPerSample, 1e-12);
    // The change at 100 is already in force for the sub-block starting there, and the one for b at
    // 300 leaves a alone.
    EXPECT_EQ(instance.values, (std::vector<float>{0.0f, 0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(b.getCurrentValue(), 0.25f);
    // The sub-blocks carried shorter lengths, but the caller must find its own frame count again.
    EXPECT_EQ(bus.frames, 512);
}

TEST(HostBlock, FlushAppliesEveryQueuedChangeAtOnce)
{
    Recorder instance;
    Arvo::ParameterProperty a;
    a.setup(&kRow);
    // The offset of 4000 belongs to no block here; a flush applies the change whatever its offset.
    instance.addSyncParameterSetEvent(&a, 0.75f, 4000);
    Arvo::CHostTimeInfo time;
    Arvo::HostCommon::applyQueuedChangesNow(instance, time);
    EXPECT_FLOAT_EQ(a.getCurrentValue(), 0.75f);
    EXPECT_TRUE(instance.frames.empty()) << "no audio is processed";
}
