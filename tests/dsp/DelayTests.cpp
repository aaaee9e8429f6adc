// Whole-sample delay lines: exact lengths, ring rules and rate changes.

#include "dsp/MonoDelay.h"
#include "dsp/SimpleDelay.h"
#include "dsp/StereoDelay.h"
#include "tests/dsp/NoAllocation.h"

#include <gtest/gtest.h>

#include <vector>

// Checks three delay lines, CSimpleDelay, CSimpleMonoDelay and CSimpleStereoDelay, by feeding
// known samples and expecting them back exactly the set number of samples later. The length is set
// first, then blocks or single samples are run through, and the ring carries what is still due
// from one call to the next. The tests therefore depend on the order of calls on one object. The
// block forms must give the same result in place, between buffers and one sample at a time, which
// a simple queue confirms.
TEST(DspSimpleDelay, ImpulseEmergesAfterTheDelayAndRequestsClamp)
{
    CSimpleDelay delay(576);
    delay.setDelay(89);
    std::vector<float> l(200, 0.0f), r(200, 0.0f), ol(200), orr(200);
    // Opposite signs on the two channels reveal a swap or a mix-up that equal impulses would hide.
    l[0] = 1.0f;
    r[0] = -1.0f;
    delay.process(l.data(), r.data(), ol.data(), orr.data(), 200);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ(ol[i], i == 89 ? 1.0f : 0.0f) << i;
        ASSERT_EQ(orr[i], i == 89 ? -1.0f : 0.0f) << i;
    }
    // The constructor argument is the longest delay. Requests outside 0 to 576 are pulled to the
    // nearer end, so 1000 becomes 576 and -3 becomes 0.
    delay.setDelay(1000);
    EXPECT_EQ(delay.getDelay(), 576);
    delay.setDelay(-3);
    EXPECT_EQ(delay.getDelay(), 0);
}

TEST(DspSimpleDelay, ZeroDelayCopiesAndInPlaceWorks)
{
    CSimpleDelay delay(16);
    std::vector<float> in = {1, 2, 3}, out(3, 0.0f);
    // The same pointer serves as left and right here, both as input and as output, and at delay 0
    // the samples have to come straight through.
    delay.process(in.data(), in.data(), out.data(), out.data(), 3);
    EXPECT_EQ(out, in);
    delay.process(in.data(), in.data(), in.data(), in.data(), 3);
    EXPECT_EQ(in, (std::vector<float>{1, 2, 3}));

    // In place with a delay; then a new delay keeps the ring: old samples come out first.
    delay.setDelay(2);
    // The first two outputs are 0, so the samples that passed at delay 0 above must not surface
    // now. Samples 3 and 4 stay in the ring.
    std::vector<float> l = {1, 2, 3, 4}, r = {1, 2, 3, 4};
    delay.process(l.data(), r.data(), l.data(), r.data(), 4);
    EXPECT_EQ(l, (std::vector<float>{0, 0, 1, 2}));
    // Setting the same length again must not clear the line: the 3 and 4 still waiting come out
    // when two zeros are fed.
    delay.setDelay(2);
    std::vector<float> z(2, 0.0f), z2(2, 0.0f);
    delay.process(z.data(), z2.data(), z.data(), z2.data(), 2);
    EXPECT_EQ(z, (std::vector<float>{3, 4}));

    // Feeding without output keeps the line running.
    std::vector<float> a = {7, 8}, b = {7, 8};
    // The two zeros left in the ring are dropped and 7 and 8 take their place, so the next call
    // returns 7 and 8.
    delay.process_no_output(a.data(), b.data(), 2);
    std::vector<float> c(2, 0.0f), d(2, 0.0f);
    delay.process(c.data(), d.data(), c.data(), d.data(), 2);
    EXPECT_EQ(c, (std::vector<float>{7, 8}));
}

TEST(DspDelayLines, LengthsFromMillisecondsAndRates)
{
    DSP::DELAY::CSimpleMonoDelay mono;
    // 2 ms at 44100 Hz is 88.2 samples. The mono line gives 89 and the stereo line below 88, so
    // the two classes round differently and their results cannot be exchanged.
    mono.setDelay_ms(2.0f);
    EXPECT_EQ(mono.getDelayTimeSamples(), 89);
    mono.setSampleRate(96000.0f);
    EXPECT_EQ(mono.getDelayTimeSamples(), 193);
    mono.setSampleRate(0.0f); // stored, no scaling
    EXPECT_EQ(mono.getDelayTimeSamples(), 193);

    DSP::DELAY::CSimpleStereoDelay stereo;
    // This setDelay takes milliseconds, while CSimpleDelay::setDelay takes samples.
    stereo.setDelay(2.0f);
    EXPECT_EQ(stereo.getDelayTimeSamples(), 88);
    stereo.setSampleRate(96000.0f);
    EXPECT_EQ(stereo.getSampleRate(), 96000.0f);
    // The new length is scaled from the whole-sample count and not from the milliseconds: 88 *
    // 96000 / 44100 = 191.56 gives 191, where 2 ms would be 192.
    EXPECT_EQ(stereo.getDelayTimeSamples(), int(88 * 96000.0 / 44100.0));
}

TEST(DspDelayLines, StereoLineDelaysExactlyAndKeepsItsRing)
{
    DSP::DELAY::CSimpleStereoDelay delay;
    delay.setDelaySamples(221);
    std::vector<float> l(600), r(600);
    for (int i = 0; i < 600; ++i)
    {
        // A ramp without zeros or repeats makes an error of one sample visible, and its first
        // value cannot be mistaken for the silence before it.
        l[i] = float(i + 1);
        r[i] = -float(i + 1);
    }
    std::vector<float> ol(600), orr(600);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    // Starts after the length is set, since sizing the ring may allocate but processing must not.
    ZhTest::AllocationWatch watch;
    delay.process(in, out, 600);
    EXPECT_EQ(watch.count(), 0);
    for (int i = 0; i < 221; ++i)
        ASSERT_EQ(ol[i], 0.0f);
    for (int i = 221; i < 600; ++i)
    {
        ASSERT_EQ(ol[i], l[i - 221]);
        ASSERT_EQ(orr[i], r[i - 221]);
    }
    // This is sample 600 of the stream, so the one due is l[379], which is 380. The single-sample
    // form continues from the state the block form left.
    float a = 5.0f, b = 6.0f;
    delay.processReplace(a, b);
    EXPECT_EQ(a, l[600 - 221]);
}

TEST(DspDelayLines, BufferReuseBypassAndPassThrough)
{
    DSP::DELAY::CSimpleMonoDelay line;
    EXPECT_EQ(line.processReplace(0.5f), 0.5f); // nothing set yet: passes through
    line.setDelay_Samples(100);
    EXPECT_EQ(line.getCapacity(), 100);
    // The capacity grows on demand and does not shrink, so going back to a shorter delay needs no
    // new ring.
    line.setDelay_Samples(10); // smaller: same ring
    EXPECT_EQ(line.getCapacity(), 100);
    line.setDelay_Samples(150); // larger: new zeroed ring
    EXPECT_EQ(line.getCapacity(), 150);
    line.setDelay_Samples(-5);
    EXPECT_EQ(line.getDelayTimeSamples(), 0);
    EXPECT_EQ(line.processReplace(0.25f), 0.25f);

    line.setDelay_Samples(7);
    std::vector<float> junk(1234, 0.3f);
    line.processBypass(junk.data(), 1234);
    EXPECT_EQ(junk[0], 0.3f); // bypass leaves the samples alone
    // The loop below expects seven zeros before the impulse, which holds only if nothing from the
    // earlier calls is left in the ring.
    line.reset();
    std::vector<float> x(30, 0.0f);
    x[0] = 1.0f;
    line.processReplace(x.data(), 30);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(x[i], i == 7 ? 1.0f : 0.0f) << i;
    std::vector<float> in(10, 0.0f), out(10);
    // Index 2 plus the delay of 7 lands on index 9, the last sample of the block.
    in[2] = 2.0f;
    line.processBuffer(in.data(), out.data(), 10);
    EXPECT_EQ(out[9], 2.0f);
    EXPECT_NEAR(line.getDelaytimeMS(), 7 / 44100.0f * 1000.0f, 1e-6);
}

// The block forms (copied a run at a time) against a plain first-in-first-out model, over block
// lengths shorter than, equal to and longer than the delay, in place and from one buffer to another.
TEST(DspDelayLines, BlockFormsMatchAQueueModel)
{
    const int kDelays[] = {0, 1, 5, 89};
    // 88, 89 and 90 lie just around the longest delay of 89, where a copy in runs has to split
    // differently; 256 passes the ring more than once.
    const int kBlocks[] = {1, 3, 5, 88, 89, 90, 256};
    for (int d : kDelays)
    {
        CSimpleDelay shell(128);
        shell.setDelay(d);
        DSP::DELAY::CSimpleMonoDelay mono;
        mono.setDelay_Samples(d);
        // Starting with d zeros makes the front the sample due now. With d = 0 the queue is empty,
        // and each sample is pushed and taken out again at once.
        std::vector<float> model(static_cast<size_t>(d), 0.0f); // oldest first
        // The values keep counting through the blocks, so a stale sample is recognisable. They
        // stay below 1620 for each delay, which a float holds exactly.
        float next = 1.0f;
        for (int round = 0; round < 3; ++round)
            for (int n : kBlocks)
            {
                std::vector<float> in(n), expected(n);
                for (float& x : in)
                    x = next++;
                for (int i = 0; i < n; ++i)
                {
                    model.push_back(in[i]);
                    expected[i] = model.front();
                    model.erase(model.begin());
                }
                // The shell's line alternates its three forms; the one without output only fills.
                std::vector<float> l = in, r = in, outL(n), outR(n);
                // With round running from 0 to 2, each block length meets each of the three forms
                // once.
                switch ((round + n) % 3)
                {
                case 0:
                    shell.process(l.data(), r.data(), l.data(), r.data(), n);
                    EXPECT_EQ(l, expected) << "delay " << d << " block " << n;
                    EXPECT_EQ(r, expected);
                    break;
                case 1:
                    shell.process(l.data(), r.data(), outL.data(), outR.data(), n);
                    EXPECT_EQ(outL, expected) << "delay " << d << " block " << n;
                    EXPECT_EQ(outR, expected);
                    EXPECT_EQ(l, in);
                    break;
                default:
                    // Nothing to compare here, but the line must still take in these n samples, or
                    // the following blocks would disagree with the model.
                    shell.process_no_output(l.data(), r.data(), n);
                    EXPECT_EQ(l, in);
                    break;
                }
                std::vector<float> m = in;
                mono.processReplace(m.data(), n);
                EXPECT_EQ(m, expected) << "mono delay " << d << " block " << n;
                // The per-sample form carries on from the block form's state.
                const float probe = next++;
                model.push_back(probe);
                const float due = model.front();
                model.erase(model.begin());
                EXPECT_EQ(mono.processReplace(probe), due);
                std::vector<float> one = {probe}, oneR = {probe};
                shell.process(one.data(), oneR.data(), one.data(), oneR.data(), 1);
                EXPECT_EQ(one[0], due);
            }
    }
}

// The shell's line with one buffer for both channels, in place and not: each ring keeps its own
// input, and the buffer ends as the right channel.
TEST(DspSimpleDelay, OneBufferForBothChannelsActsAsTwoEqualOnes)
{
    CSimpleDelay shared(16), pair(16);
    shared.setDelay(5);
    pair.setDelay(5);
    // Even blocks write to a separate buffer and odd ones work in place. Seven frames against a
    // delay of 5 make a block return both ring contents and its own first samples.
    for (int block = 0; block < 4; ++block)
    {
        std::vector<float> x(7);
        // Blocks hold 1 to 7, 11 to 17 and so on, so a wrong value tells which block it came from.
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = float(10 * block + int(i) + 1);
        std::vector<float> one = x, left = x, right = x, out(7), outLeft(7), outRight(7);
        if (block % 2)
        {
            shared.process(one.data(), one.data(), one.data(), one.data(), 7);
            pair.process(left.data(), right.data(), left.data(), right.data(), 7);
            EXPECT_EQ(one, right) << block;
        }
        else
        {
            shared.process(one.data(), one.data(), out.data(), out.data(), 7);
            pair.process(left.data(), right.data(), outLeft.data(), outRight.data(), 7);
            EXPECT_EQ(out, outRight) << block;
        }
    }
}
