// Bus records and the N-channel buffer.

#include "core/plugin/AudioBus.h"
#include "core/plugin/ChannelBuffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Arvo;

// Pins how stereo bus records borrow or own sample memory, how the channel buffer copies host
// audio, and how host time moves forward. External buses and AudioBusInformation only point at the
// test's vectors, so those must outlive them, while own buses hold storage that can grow.
// Advancing shifts borrowed pointers; the sample data stays put.
TEST(AudioStereoBus, ExternalBusAdvancesAndKeepsItsLength)
{
    std::vector<float> l(512), r(512);
    float* pair[2] = {l.data(), r.data()};
    AudioStereoBus bus;
    EXPECT_EQ(bus.ownership, kBusEmpty);
    bus.createBusWithExternalBuffer(pair, 512);
    bus.advanceBuffer(128);
    EXPECT_EQ(bus.left, l.data() + 128);
    EXPECT_EQ(bus.right, r.data() + 128);
    EXPECT_EQ(bus.frames, 512);
    // Length and size describe the whole bus even after advancing: 512 floats of 4 bytes are 2048,
    // though only 384 frames now lie ahead of the pointers.
    EXPECT_EQ(bus.bytes, 2048);
}

TEST(AudioStereoBus, CopyFromGrowsOnlyOwnBuses)
{
    std::vector<float> src(1024, 0.25f), srcR(1024, -0.25f), l(512), r(512);
    float* source[2] = {src.data(), srcR.data()};
    float* pair[2] = {l.data(), r.data()};

    AudioStereoBus external;
    external.createBusWithExternalBuffer(pair, 512);
    external.copyFrom(source, 1024);
    // The 1024 frames don't fit the borrowed 512, and the copy is dropped rather than cut, so l[0]
    // keeps its initial zero.
    EXPECT_EQ(l[0], 0.0f);

    AudioStereoBus own;
    own.createBusWithOwnBuffer(512);
    own.copyFrom(source, 1024);
    ASSERT_EQ(own.frames, 1024);
    EXPECT_EQ(own.left[1023], 0.25f);
    EXPECT_EQ(own.right[1023], -0.25f);
    // An own bus never moves.
    float* before = own.left;
    own.advanceBuffer(16);
    EXPECT_EQ(own.left, before);
}

TEST(AudioStereoBus, EmptinessThresholdAndClear)
{
    AudioStereoBus bus;
    EXPECT_FALSE(bus.isBusEmpty(1)); // no channels
    bus.createBusWithOwnBuffer(256);
    // Alternating signs make the check depend on magnitude: 3e-6 counts as silence, the 4e-6 below
    // does not, so the limit lies between them.
    for (int i = 0; i < 256; ++i)
        bus.left[i] = bus.right[i] = (i % 2 ? 3e-6f : -3e-6f);
    EXPECT_TRUE(bus.isBusEmpty(256));
    bus.right[100] = 4e-6f;
    EXPECT_FALSE(bus.isBusEmpty(256));
    EXPECT_FALSE(bus.isBusEmpty(257)); // longer than the bus
    bus.clear(0);
    EXPECT_TRUE(bus.isBusEmpty(256));
    EXPECT_EQ(bus.right[100], 0.0f);
}

TEST(AudioBusInformation, BorrowsHostChannelsPairwise)
{
    std::vector<float> ch[4];
    float* channels[4];
    for (int i = 0; i < 4; ++i)
    {
        ch[i].assign(64, float(i));
        channels[i] = ch[i].data();
    }
    AudioBusInformation info(channels, 2, channels, 1, 64);
    EXPECT_EQ(info.numInputs, 2);
    EXPECT_EQ(info.inputs[1].left, channels[2]);
    EXPECT_EQ(info.inputs[1].right, channels[3]);
    EXPECT_EQ(info.outputs[1].ownership, kBusEmpty);
    info.advanceInput(8);
    info.advanceOutput(4);
    EXPECT_EQ(info.inputs[1].left, channels[2] + 8);
    EXPECT_EQ(info.outputs[0].left, channels[0] + 4);

    // Counts past 24 are cut to 24; a null channel array gives no buses.
    std::vector<float*> many(60, ch[0].data());
    // 30 stereo buses stand for 60 channel pointers, hence the length of many. They may share one
    // channel because just the counts are checked.
    AudioBusInformation big(many.data(), 30, nullptr, 1, 64);
    EXPECT_EQ(big.numInputs, kMaxStereoBuses);
    EXPECT_EQ(big.numOutputs, 0);
}

TEST(CNChannelBuffer, CopiesTheSmallerChannelCount)
{
    CNChannelBuffer buffer;
    ASSERT_TRUE(buffer.alloc(32, 2));
    EXPECT_EQ(buffer.getLength(), 32u);
    std::vector<float> host(32, 0.5f);
    float* one[1] = {host.data()};
    buffer.copy_from(one, 1, 32);
    EXPECT_EQ(buffer.getChannel(0)[31], 0.5f);
    EXPECT_EQ(buffer.getChannel(1)[31], 0.0f);
    // More frames than the buffer holds are cut to its length.
    std::vector<float> longer(64, 1.0f);
    float* two[2] = {longer.data(), longer.data()};
    buffer.copy_from(two, 2, 64);
    EXPECT_EQ(buffer.getChannel(1)[31], 1.0f);

    EXPECT_TRUE(buffer.tryLock());
    buffer.unlockBuffer();
    ASSERT_TRUE(buffer.alloc(16, 0));
    EXPECT_EQ(buffer.getChannelCount(), 0u);
    EXPECT_EQ(buffer.getChannel(0), nullptr);
}

TEST(CHostTimeInfo, AdvanceMovesAllPositions)
{
    CHostTimeInfo t;
    t.tempo = 120;
    t.samplesToNextBeat = 1000;
    t.advance(22050, 44100);
    EXPECT_DOUBLE_EQ(t.samplePosition, 22050);
    // The countdown is plain subtraction and goes below zero, here to -21050; it does not wrap to
    // the following beat.
    EXPECT_EQ(t.samplesToNextBeat, 1000 - 22050);
    // 22050 samples at 44100 Hz are half a second, which at 120 beats per minute is one beat.
    EXPECT_DOUBLE_EQ(t.musicalPosition, 1.0);
}
