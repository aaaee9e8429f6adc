// The eight-type delay line against a model written from its description (delay_model.py), and the
// lengths, taps, buffer growth, locking and fault handling that the model does not cover.
#include "core/threads/CriticalSection.h"
#include "effects/delay/MultiTypeDelay.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/fxcommon/FxTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using DSP::DELAY::CMultiTypeDelay;

namespace
{
// Settings for one comparison with the model. n is the delay in samples, which makeLine turns into
// milliseconds, and block is the longest call the line will get. pattern and unit reach the line
// only for the pattern type.
struct LineCase
{
    const char* name;
    int type;
    float rate;
    int n;
    float feedback;
    float lpf, hpf;
    float qGain, qWidth;
    float depth, speed;
    float lofi;
    int pattern;
    long unit;
    long block;
    // Largest absolute difference allowed on a single sample. It is widest, 3e-3, where vibrato
    // and lofi act together.
    double tolerance;
};

// Each of the eight types appears at least once, and n lies on both sides of the block size. With
// n = 300 and blocks of 256 a call ends before its own repeats are due; with blocks of 512 a
// repeat can fall inside the very call that fed it.
const LineCase kCases[] = {
    {"mono", 0, 44100, 300, 0.5f, 22050, 10, 0, 0.2f, 0, 6, 0, 0, 0, 256, 1e-4},
    {"stereo no feedback", 1, 44100, 300, 0.0f, 22050, 10, 0, 0.2f, 0, 6, 0, 0, 0, 256, 1e-4},
    {"stereo", 1, 44100, 300, 0.8f, 9000, 40, 0, 0.2f, 0, 6, 0, 0, 0, 256, 1e-4},
    {"crossover", 2, 44100, 300, 0.6f, 22050, 10, 0, 0.2f, 0, 6, 0, 0, 0, 256, 1e-4},
    {"crossover long block", 2, 44100, 300, 0.6f, 22050, 10, 0, 0.2f, 0, 6, 0, 0, 0, 512, 1e-4},
    {"pingpong ghost q", 3, 44100, 300, 0.7f, 3000, 200, 4.2f, 0.2f, 0, 6, 0, 0, 0, 256, 2e-4},
    {"pingpong vibrato lofi", 3, 48000, 280, 0.6f, 22050, 10, 0, 0.2f, 0.12f, 6, 0.5f, 0, 0, 256, 3e-3},
    {"mono left", 4, 44100, 301, 0.5f, 22050, 10, 0, 0.2f, 0, 6, 0, 0, 0, 128, 1e-4},
    {"mono right", 5, 44100, 333, 0.9f, 22050, 10, 0, 0.2f, 0, 6, 0, 0, 0, 256, 3e-4},
    {"pingpong stereo", 6, 44100, 250, 0.6f, 12000, 30, 3.0f, 0.3f, 0, 6, 0, 0, 0, 256, 2e-4},
    {"pattern", 7, 44100, 300, 0.5f, 22050, 10, 0, 0.2f, 0, 6, 0, 8, 100, 256, 1e-4},
    {"pattern lofi bits", 7, 44100, 300, 0.0f, 22050, 10, 0, 0.2f, 0, 6, -0.5f, 2, 150, 256, 1e-4},
    {"32 kHz low-pass above the half rate", 0, 32000, 200, 0.5f, 30000, 10, 0, 0.2f, 0, 6, 0, 0, 0, 256,
     1e-3},
};

// Applies a case's settings and resets last, so processing starts with all of them in place. The
// half sample added to n guards against float rounding: 300.5 samples are cut to 300, while an
// exact 300 could come out just below and give 299.
std::unique_ptr<CMultiTypeDelay> makeLine(const LineCase& c)
{
    auto line = std::make_unique<CMultiTypeDelay>();
    line->setSampleRate(c.rate);
    line->setBlockSize(c.block);
    // The ms that give exactly n samples at this rate.
    line->setDelayTime((float(c.n) + 0.5f) / c.rate * 1000.0f);
    line->setFeedback(c.feedback);
    line->setLPF(c.lpf);
    line->setHPF(c.hpf);
    line->setQWidth(c.qWidth);
    line->setQGain(c.qGain);
    line->setVibratoSpeed(c.speed);
    line->setVibratoDepth(c.depth);
    line->setLofi(c.lofi);
    if (c.type == CMultiTypeDelay::kPattern) line->setDelayPattern(c.pattern, c.unit);
    line->setDelayType(c.type);
    line->reset();
    return line;
}

// Impulses, a noise burst and a tone, different on each side.
void makeInput(long frames, std::vector<float>& left, std::vector<float>& right)
{
    // The fixed seed gives the same noise on each run, so a failing case can be repeated.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    left.assign(size_t(frames), 0.0f);
    right.assign(size_t(frames), 0.0f);
    // The two impulses differ in side, time, sign and level, so swapped or wrongly mixed channels
    // show up against the model. The fixed positions here and below reach index 1699, so frames
    // must be at least 1700.
    left[0] = 1.0f;
    right[37] = -0.8f;
    for (long i = 100; i < 220; ++i)
    {
        left[size_t(i)] = dist(rng);
        right[size_t(i)] = dist(rng) * 0.5f;
    }
    for (long i = 1500; i < 1700; ++i)
        right[size_t(i)] = 0.3f * std::sin(0.05f * float(i));
}
} // namespace

TEST(MultiTypeDelay, EveryTypeMatchesModel)
{
    const std::string dir = FxTest::makeTempDir("delayline");
    ASSERT_FALSE(dir.empty());
    const long frames = 4000;
    for (const LineCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto line = makeLine(c);
        // A wrong length would shift every repeat, so the case stops here rather than report a
        // large sample error.
        ASSERT_EQ(line->getDelayLength(), c.n);
        std::vector<float> left, right;
        makeInput(frames, left, right);
        // The file holds the whole left channel followed by the whole right one, 2 * frames
        // doubles, and the model's answer comes back in the same layout.
        std::vector<double> both(left.begin(), left.end());
        both.insert(both.end(), right.begin(), right.end());
        ASSERT_TRUE(FxTest::writeDoubles(dir + "/in.f64", both));
        {
            // The inner scope closes the stream, which flushes the file before the script reads
            // it.
            std::ofstream cfg(dir + "/cfg.txt");
            // Taps and buffer size are read back from the line, so the model takes them as given.
            // Whether they are right is checked in PatternTapsAndBufferGrowth.
            cfg << "type=" << c.type << "\nn=" << c.n << "\nfeedback=" << c.feedback << "\nlpf=" << c.lpf
                << "\nhpf=" << c.hpf << "\nrate=" << c.rate << "\nqgain=" << c.qGain
                << "\nqwidth=" << c.qWidth << "\ndepth=" << c.depth << "\nspeed=" << c.speed
                << "\nlofi=" << c.lofi << "\ntapA=" << line->getPatternTapA()
                << "\ntapB=" << line->getPatternTapB() << "\nblock=" << c.block
                << "\nbufsize=" << line->getBufferSize() << "\n";
        }
        ASSERT_TRUE(FxTest::runPython(std::string(ZH_TEST_DIR) + "/delay_model.py",
                                      {dir + "/cfg.txt", dir + "/in.f64", dir + "/out.f64"}));
        const std::vector<double> expected = FxTest::readDoubles(dir + "/out.f64");
        ASSERT_EQ(expected.size(), size_t(2 * frames));

        // The host hands blocks of uneven length, at most the block size.
        std::vector<float> outL(static_cast<size_t>(frames)), outR(static_cast<size_t>(frames));
        for (long done = 0, k = 0; done < frames; ++k)
        {
            // With a block of 256 the lengths run 256, 135, 135, 256 and so on, and the last call
            // takes the 62 frames that are left of 4000. Ring positions therefore meet the call
            // borders at changing offsets.
            const long n = std::min(frames - done, k % 3 == 0 ? c.block : c.block / 2 + 7);
            float* in[2] = {left.data() + done, right.data() + done};
            float* out[2] = {outL.data() + done, outR.data() + done};
            line->processAudio(in, out, n);
            done += n;
        }
        double worst = 0.0, energy = 0.0;
        for (long i = 0; i < frames; ++i)
        {
            worst = std::max({worst, std::fabs(outL[size_t(i)] - expected[size_t(i)]),
                              std::fabs(outR[size_t(i)] - expected[size_t(frames + i)])});
            // Summed from the model's output, because a silent model and a silent line would agree
            // perfectly.
            energy += expected[size_t(i)] * expected[size_t(i)] +
                      expected[size_t(frames + i)] * expected[size_t(frames + i)];
        }
        EXPECT_LT(worst, c.tolerance);
        EXPECT_GT(energy, 0.1); // the case makes repeats at all
    }
}

namespace
{
// An impulse on one side through a fresh line; returns both outputs.
void impulseResponse(CMultiTypeDelay& line, int side, long frames, std::vector<float>& outL,
                     std::vector<float>& outR)
{
    // The line must be fresh, or older repeats would mix with the response. Calls are at most 256
    // frames, the block size plainLine sets; for 2000 frames that is seven full calls and one of
    // 208.
    std::vector<float> inL(size_t(frames), 0.0f), inR(size_t(frames), 0.0f);
    (side == 0 ? inL : inR)[0] = 1.0f;
    outL.assign(size_t(frames), 0.0f);
    outR.assign(size_t(frames), 0.0f);
    for (long done = 0; done < frames; done += 256)
    {
        float* in[2] = {inL.data() + done, inR.data() + done};
        float* out[2] = {outL.data() + done, outR.data() + done};
        line.processAudio(in, out, std::min(256L, frames - done));
    }
}

// Leaves the sample rate at its default, which the tests count on being 44100: 10 ms then gives
// 441 samples. Vibrato is off so that repeats fall on fixed sample positions. No pattern is set,
// so a test of the pattern type must add its own taps.
std::unique_ptr<CMultiTypeDelay> plainLine(int type, float ms, float feedback)
{
    auto line = std::make_unique<CMultiTypeDelay>();
    line->setBlockSize(256);
    line->setVibratoDepth(0.0f);
    line->setDelayTime(ms);
    line->setFeedback(feedback);
    line->setDelayType(type);
    line->reset();
    return line;
}

// Searches from up to but not including to. The strict comparison keeps the first of equal peaks,
// so a silent range returns from itself.
long loudest(const std::vector<float>& v, long from, long to)
{
    long best = from;
    for (long i = from; i < to; ++i)
        if (std::fabs(v[size_t(i)]) > std::fabs(v[size_t(best)])) best = i;
    return best;
}
} // namespace

TEST(MultiTypeDelay, PingPongAlternatesFromTheRight)
{
    // n = 441 samples, longer than the block. The repeat is heard one sample after its ring slot (the
    // vibrato's read), so the heads sound at n + 1, 2n + 1, 3n + 1 ...
    for (int side : {0, 1})
    {
        auto line = plainLine(CMultiTypeDelay::kPingPong, 10.0f, 0.5f);
        std::vector<float> l, r;
        impulseResponse(*line, side, 2000, l, r);
        // The search ranges separate the repeats: on the right, 0 to 600 holds 442 and 600 to 1500
        // holds 1324, which is 3 * 441 + 1. Each repeat has half the level of the one before, as
        // the feedback is 0.5. The results are the same whichever side got the impulse.
        EXPECT_EQ(loudest(r, 0, 600), 442);
        EXPECT_NEAR(r[442], 0.5f, 0.01f);
        EXPECT_EQ(loudest(l, 0, 1000), 883);
        EXPECT_NEAR(l[883], 0.25f, 0.01f);
        EXPECT_EQ(loudest(r, 600, 1500), 1324);
        EXPECT_NEAR(r[1324], 0.125f, 0.01f);
    }
}

TEST(MultiTypeDelay, LengthsAndRepeats)
{
    // 0 ms is still one sample.
    auto zero = plainLine(CMultiTypeDelay::kMono, 0.0f, 0.0f);
    EXPECT_EQ(zero->getDelayLength(), 1);
    // A time that is not a number must also end at the one-sample minimum.
    auto nan = plainLine(CMultiTypeDelay::kMono, std::nanf(""), 0.0f);
    EXPECT_EQ(nan->getDelayLength(), 1);

    // Stereo without feedback: one repeat per channel.
    auto stereo = plainLine(CMultiTypeDelay::kStereo, 10.0f, 0.0f);
    std::vector<float> l, r;
    impulseResponse(*stereo, 0, 3000, l, r);
    EXPECT_EQ(loudest(l, 0, 3000), 442);
    EXPECT_LT(std::fabs(l[884]), 1e-3f);
    for (float v : r)
        ASSERT_LT(std::fabs(v), 1e-12f); // only the filters' denormal guards

    // Mono from the right input: the repeats of the right input on both outputs.
    auto right = plainLine(CMultiTypeDelay::kMonoRight, 10.0f, 0.5f);
    impulseResponse(*right, 1, 2000, l, r);
    EXPECT_EQ(loudest(l, 0, 600), 442);
    EXPECT_EQ(loudest(l, 600, 2000), 883);
    // Compares every sample exactly, so both outputs must carry the very same signal and not just
    // a similar one.
    EXPECT_EQ(l, r);
    // The opposite case: an impulse on the left must give no repeat when the line takes its input
    // from the right. The temporary line lives until the end of this statement, long enough for
    // the call.
    impulseResponse(*plainLine(CMultiTypeDelay::kMonoRight, 10.0f, 0.5f), 0, 2000, l, r);
    EXPECT_LT(loudest(l, 0, 2000) == 0 ? 0.0f : std::fabs(l[size_t(loudest(l, 0, 2000))]), 1e-6f);
}

TEST(MultiTypeDelay, PatternTapsAndBufferGrowth)
{
    auto line = std::make_unique<CMultiTypeDelay>();
    line->setDelayPattern(8, 1000);
    EXPECT_EQ(line->getPatternTapA(), 2000);
    // The second tap adds 1 ms to the first, cut to whole samples: 44.1 becomes 44 at 44100 Hz.
    EXPECT_EQ(line->getPatternTapB(), 2044);
    line->setDelayPattern(20, 1000); // counts as 11
    EXPECT_EQ(line->getPatternTapA(), 5000);
    EXPECT_EQ(line->getPatternTapB(), 5044);
    // Units per tap for patterns 0 to 7. The remaining rows are zero and the loop does not reach
    // them; patterns from 8 up use the 1 ms offset checked above.
    const long taps[12][2] = {{1, 3}, {2, 3}, {2, 5}, {3, 4}, {3, 5}, {3, 6}, {4, 5}, {7, 8}};
    for (int p = 0; p < 8; ++p)
    {
        line->setDelayPattern(p, 100);
        EXPECT_EQ(line->getPatternTapA(), taps[p][0] * 100) << p;
        EXPECT_EQ(line->getPatternTapB(), taps[p][1] * 100) << p;
    }
    // Taps beyond the double length grow the buffer to twice the longer tap.
    line->setDelayPattern(7, 20000);
    // Pattern 7 puts its longer tap at 8 * 20000 = 160000 samples.
    EXPECT_GE(line->getBufferSize(), 2 * 160000);
    const char* const* texts = CMultiTypeDelay::getPatternTextList();
    EXPECT_STREQ(texts[0], "1-3");
    EXPECT_STREQ(texts[11], "5-5+1ms");
    // The list ends with a null pointer after its twelve texts, so callers can walk it without a
    // count.
    EXPECT_EQ(texts[12], nullptr);

    // A delay time needs 4n + 100 floats; a slower tempo twice its sixteenth.
    line->setDelayTime(1000.0f);
    EXPECT_GE(line->getBufferSize(), 4 * 44100 + 100);
    // At 10 BPM a quarter note lasts 6 s and a sixteenth 1.5 s, which is 66150 samples at 44100
    // Hz.
    line->setTempo(10.0f);
    EXPECT_GE(line->getBufferSize(), 2 * 66150);
    // A rate change recomputes n from the stored time.
    line->setSampleRate(96000.0f);
    // The stored 1000 ms now spans 96000 samples, so the buffer has to hold 384100 floats.
    EXPECT_EQ(line->getDelayLength(), 96000);
    EXPECT_GE(line->getBufferSize(), 4 * 96000 + 100);
}

TEST(MultiTypeDelay, FilterSettings)
{
    auto line = std::make_unique<CMultiTypeDelay>();
    line->setSampleRate(32000.0f);
    line->setLPF(30000.0f);
    // The request is capped at half the sample rate. The coefficient is 22000 divided by the
    // capped frequency, here 1.375.
    EXPECT_FLOAT_EQ(line->getLowPassFrequency(), 16000.0f);
    EXPECT_FLOAT_EQ(line->getLowPassCoefficient(), 22000.0f / 16000.0f);
    line->setSampleRate(44100.0f);
    line->setLPF(30000.0f);
    // Half the rate would be 22050 here, so the fixed ceiling of 22000 is the limit that applies.
    EXPECT_FLOAT_EQ(line->getLowPassFrequency(), 22000.0f);
    line->setHPF(441.0f);
    // The coefficient is twice the frequency over the rate: 2 * 441 / 44100 = 0.02. At double the
    // rate the same 441 Hz gives 0.01.
    EXPECT_FLOAT_EQ(line->getHighPassCoefficient(), 0.02f);
    // Rescaled to keep the frequency when the rate changes.
    line->setSampleRate(88200.0f);
    EXPECT_FLOAT_EQ(line->getHighPassCoefficient(), 0.01f);
    // Ghost Q: the low-pass peak at 2.455 times the gain, scaled down towards the top of the range.
    line->setLPF(10000.0f);
    line->setQGain(6.0f);
    EXPECT_FLOAT_EQ(line->getPeakGainLowPass(), 6.0f * 2.455f);
    line->setLPF(20025.5f);
    // At 10000 Hz the full peak of 14.73 applies; at this frequency half of it is left, about
    // 7.365.
    EXPECT_NEAR(line->getPeakGainLowPass(), 6.0f * 2.455f * 0.5f, 1e-3f);
}

TEST(MultiTypeDelay, RunawayAndNaNRecover)
{
    for (int type = 0; type < 8; ++type)
    {
        SCOPED_TRACE(type);
        auto line = plainLine(type, 5.0f, 1.0f);
        // The pattern type is silent without taps, so it needs these, at 150 and 200 samples, to
        // take part in the overload.
        line->setDelayPattern(3, 50);
        line->setQGain(6.0f);
        line->setLPF(3000.0f);
        std::vector<float> l(256, 0.9f), r(256, -0.9f), ol(256), orr(256);
        // The input buffers are not refilled between calls, so the NaN and the infinity enter the
        // line again in each of the 200 blocks.
        l[3] = std::nanf("");
        r[9] = INFINITY;
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        for (int b = 0; b < 200; ++b)
            line->processAudio(in, out, 256);
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        // With no feedback and silent input, 20 blocks make 5120 samples, many times the
        // 220-sample delay, so whatever is still sounding afterwards comes from damaged state.
        // Each call overwrites the outputs, so the checks below see the last block.
        line->setFeedback(0.0f);
        for (int b = 0; b < 20; ++b)
            line->processAudio(in, out, 256);
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_TRUE(std::isfinite(ol[size_t(i)]) && std::isfinite(orr[size_t(i)])) << i;
            ASSERT_LT(std::fabs(ol[size_t(i)]) + std::fabs(orr[size_t(i)]), 1e-3f);
        }
    }
}

TEST(MultiTypeDelay, PatternWithoutTapsIsSilent)
{
    auto line = plainLine(CMultiTypeDelay::kPattern, 10.0f, 0.5f);
    std::vector<float> l, r;
    impulseResponse(*line, 0, 1000, l, r);
    // plainLine sets no pattern, so there is no tap to read from and the output must be exactly
    // zero, not merely quiet.
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_EQ(l[i] + r[i], 0.0f);
}

TEST(MultiTypeDelay, TailCountsInTheSeparateInputTypes)
{
    auto line = plainLine(CMultiTypeDelay::kPingPongStereo, 2.0f, 0.5f); // n = 88
    EXPECT_EQ(line->getTailLength(), 88);
    std::vector<float> l(64, 0.0f), r(64, 0.0f);
    float* io[2] = {l.data(), r.data()};
    // The same buffers serve as input and output. After 64 silent frames the tail of 88 is not
    // used up; after 128 it is, and the line reports itself inactive.
    line->processAudio(io, io, 64);
    EXPECT_TRUE(line->isActive());
    line->processAudio(io, io, 64);
    EXPECT_FALSE(line->isActive());
    // One sample that is not silent is enough to make the line active again.
    l[5] = 0.5f;
    line->processAudio(io, io, 64);
    EXPECT_TRUE(line->isActive());
    line->resetTail();
    EXPECT_TRUE(line->isActive());
}

TEST(MultiTypeDelay, AudioPathAllocatesNothing)
{
    for (int type = 0; type < 8; ++type)
    {
        auto line = plainLine(type, 50.0f, 0.7f);
        line->setDelayPattern(4, 300);
        std::vector<float> l(512, 0.1f), r(512, -0.1f);
        float* io[2] = {l.data(), r.data()};
        // The watch starts after the line and the buffers exist, so their own allocations are not
        // counted.
        ZhTest::AllocationWatch watch;
        for (int b = 0; b < 20; ++b)
            line->processAudio(io, io, 512);
        EXPECT_EQ(watch.count(), 0) << type;
    }
}

// Times, tempos and patterns change on the audio thread while processing runs: the rings sized at
// set-up hold the longest of them, so none allocates.
TEST(MultiTypeDelay, ChangesNeverAllocate)
{
    auto line = plainLine(CMultiTypeDelay::kMono, 10.0f, 0.5f);
    // The rate change comes before the watch because it is the step allowed to size the rings.
    ASSERT_TRUE(line->setSampleRate(96000.0f));
    ZhTest::AllocationWatch watch;
    EXPECT_TRUE(line->setDelayTime(1000.0f * CMultiTypeDelay::kMaxDelaySeconds));
    // At 96000 Hz a sixteenth at 10 BPM is 144000 samples, and the pattern below reaches 8 * 30000
    // = 240000.
    EXPECT_TRUE(line->setTempo(10.0f));
    EXPECT_TRUE(line->setDelayPattern(7, 30000));
    line->setDelayTime(900.0f);
    EXPECT_EQ(watch.count(), 0);
    // Shows that the changes took effect and were not just refused to avoid allocating: 900 ms at
    // 96000 Hz is 86400 samples.
    EXPECT_EQ(line->getDelayLength(), 86400);
    EXPECT_EQ(line->getPatternTapB(), 8 * 30000);
}
