// The impulse-response engine: loading, bad files, the blob in the state, and the whole chain against
// scipy's direct convolution.
#include "core/params/ParameterHandOver.h"
#include "effects/convolution/ImpulseResponse.h"
#include "tests/convolution/TestSupport.h"
#include "tests/dsp/NoAllocation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <thread>

namespace
{
// The chain's gain with neutral settings: a sample of 1 through a response of 1 comes out as this
// value. The scipy reference receives the same number as text, so the two must change together.
constexpr float kScale = 0.04988156f;

// Repeatable for a given seed; the tests use different seeds wherever two signals must not
// resemble each other.
std::vector<float> noise(size_t n, unsigned seed, float amp = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amp, amp);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

// Every row neutral except what the chain test needs: wet only, no pre-delay, flat envelope.
void neutral(CImpulseResponse& e)
{
    // Pitch does not take the table's default: the engine counts in octaves, where 0 means a
    // factor of 2^0 = 1.
    for (int row = 0; row < kImpulseParamCount; ++row)
        e.setParameter(row, row == kImpPitch ? 0.0f : gImpulseParams[row].defaultValue);
    e.setParameter(kImpImpulseGain, 1.0f);
    e.setParameter(kImpDryWet, 1.0f);
    e.setParameter(kImpPreDelay, 0.0f);
    // With no attack time and both levels at 1, the envelope leaves the response as it is.
    e.setParameter(kImpEnvAttackTime, 0.0f);
    e.setParameter(kImpEnvAttackLevel, 1.0f);
    e.setParameter(kImpEnvReleaseLevel, 1.0f);
    e.reset();
}

// Feeds the signal in blocks and returns left and right interleaved, the layout of the reference
// files. The result is as long as the input, so whatever still rings after the last block is not
// collected. Both inputs must have the same length, and block must not exceed the size given to
// setBlockSize.
std::vector<float> runEngine(CImpulseResponse& e, const std::vector<float>& xl, const std::vector<float>& xr,
                             int block)
{
    std::vector<float> ol(xl.size()), orr(xl.size());
    for (size_t pos = 0; pos < xl.size(); pos += size_t(block))
    {
        // The last block takes what remains: 50000 samples in blocks of 4096 make 12 full blocks
        // and one of 848.
        const int n = int(std::min<size_t>(size_t(block), xl.size() - pos));
        e.process_replace(&xl[pos], &xr[pos], &ol[pos], &orr[pos], n);
    }
    std::vector<float> out;
    for (size_t i = 0; i < xl.size(); ++i)
    {
        out.push_back(ol[i]);
        out.push_back(orr[i]);
    }
    return out;
}

// Only a new temporary folder for each test; the tests build their own engines and files.
class Engine : public ::testing::Test
{
protected:
    void SetUp() override { dir = ConvTest::makeTempDir("engine"); }
    std::string dir;
};

TEST_F(Engine, WithoutResponseOutputEqualsInput)
{
    CImpulseResponse e;
    ASSERT_TRUE(e.setBlockSize(512));
    // Input gain 2 and full wet would change the sound if any part of the chain ran. Without a
    // response the input must pass untouched, so the comparison is exact.
    e.setParameter(kImpInputGain, 2.0f);
    e.setParameter(kImpDryWet, 1.0f);
    const std::vector<float> x = noise(512, 1);
    std::vector<float> ol(512), orr(512);
    e.process_replace(x.data(), x.data(), ol.data(), orr.data(), 512);
    EXPECT_EQ(ol, x);
    EXPECT_EQ(orr, x);
}

// The whole chain with neutral settings is the convolution with the shaped response (whose last
// sample the pre-processor zeroes), without delay, with the worker on and off.
TEST_F(Engine, ChainMatchesScipyConvolution)
{
    const std::vector<float> hl = noise(30000, 2, 0.5f), hr = noise(30000, 3, 0.5f);
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/ir.wav", hl, hr, 44100));
    std::vector<float> shapedL = hl, shapedR = hr;
    shapedL.back() = shapedR.back() = 0.0f;
    std::vector<float> h, x;
    const std::vector<float> xl = noise(50000, 4), xr = noise(50000, 5);
    // The script reads interleaved stereo, so the shaped response and the input are woven together
    // before they are written.
    for (size_t i = 0; i < shapedL.size(); ++i)
    {
        h.push_back(shapedL[i]);
        h.push_back(shapedR[i]);
    }
    for (size_t i = 0; i < xl.size(); ++i)
    {
        x.push_back(xl[i]);
        x.push_back(xr[i]);
    }
    ASSERT_TRUE(ConvTest::writeFloats(dir + "/h.f32", h));
    ASSERT_TRUE(ConvTest::writeFloats(dir + "/x.f32", x));
    // The script reads h.f32 and x.f32 and leaves its result in y.f32; its last argument repeats
    // kScale. The comparison below reads as many reference values as the engine returns, 100000
    // for 50000 frames.
    ASSERT_TRUE(ConvTest::run({ZH_PYTHON, std::string(ZH_TEST_DIR) + "/conv_reference.py", dir + "/h.f32",
                               dir + "/x.f32", dir + "/y.f32", "0.04988156"}));
    const std::vector<float> ref = ConvTest::readFloats(dir + "/y.f32");
    // The tolerance is tied to the loudest reference sample, so it does not depend on the level of
    // the noise.
    float peak = 0;
    for (float v : ref)
        peak = std::max(peak, std::fabs(v));

    // Blocks of 37 keep starting at odd positions, while 4096 is the largest block announced; both
    // must give the same sound, with and without the worker.
    for (bool threaded : {false, true})
        for (int block : {37, 4096})
        {
            SCOPED_TRACE(::testing::Message() << "block " << block << " threaded " << threaded);
            CImpulseResponse e;
            // This is the largest block to come, not the one in use: the runs with 37 samples
            // share the same setting.
            ASSERT_TRUE(e.setBlockSize(4096));
            e.setThreadingState(threaded);
            neutral(e);
            ASSERT_TRUE(e.loadIRFromFile((dir + "/ir.wav").c_str()));
            EXPECT_TRUE(e.isTailActive());
            EXPECT_EQ(e.getSampleDataLength(), 30000u);
            // The name is the file's own, without folder and extension.
            EXPECT_STREQ(e.getSampleName(), "ir");
            const std::vector<float> out = runEngine(e, xl, xr, block);
            float worst = 0;
            for (size_t i = 0; i < out.size(); ++i)
                worst = std::max(worst, std::fabs(out[i] - ref[i]));
            // The largest error over both channels must stay below a hundred-thousandth of the
            // peak, or -100 dB.
            EXPECT_LT(worst, 1e-5f * peak);
        }
}

TEST_F(Engine, ResamplesToFortyFourOneExactly)
{
    const std::vector<float> l = noise(48000, 6), r = noise(48000, 7);
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/r48.wav", l, r, 48000));
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/r44.wav", l, r, 44100));
    CImpulseResponse e;
    ASSERT_TRUE(e.loadIRFromFile((dir + "/r48.wav").c_str()));
    // One second at 48000 Hz must remain one second: 48000 x 44100 / 48000 = 44100 samples.
    EXPECT_EQ(e.getSampleDataLength(), 44100u);
    int length = 0;
    // Returns one pointer per channel and writes the length into its argument.
    float** data = e.getSampleData(length);
    // Sample k lies at k x 48000 / 44100 of the source, linearly interpolated.
    for (int k : {0, 1, 147, 20000, 44099})
    {
        // Sample 147 falls exactly on source sample 160, so no interpolation is needed there.
        // Sample 1 lies at 1.088, between source samples 1 and 2.
        const double pos = double(k) * 48000.0 / 44100.0;
        const int i = int(pos);
        const double want =
            l[size_t(i)] + (i + 1 < 48000 ? (l[size_t(i) + 1] - l[size_t(i)]) * (pos - i) : 0.0);
        EXPECT_NEAR(data[0][k], want, 1e-5) << k;
    }
    // The same samples marked as 44100 Hz must come through unconverted, hence the exact
    // comparison. The data pointer is fetched again because this load replaces the response.
    ASSERT_TRUE(e.loadIRFromFile((dir + "/r44.wav").c_str()));
    data = e.getSampleData(length);
    ASSERT_EQ(length, 48000);
    EXPECT_TRUE(std::equal(l.begin(), l.end(), data[0]));
}

// Files that cannot be used change nothing: the old response, name and sound stay.
TEST_F(Engine, BadFilesLeaveThePreviousResponsePlaying)
{
    const std::vector<float> hl = noise(20000, 8, 0.3f), hr = noise(20000, 9, 0.3f);
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/good.wav", hl, hr, 44100));
    // The content is as good as that of good.wav; only the capital letters in the extension make
    // the engine refuse it.
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/upper.WAV", hl, hr, 44100));
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/rate0.wav", hl, hr, 0));
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/empty.wav", {}, {}, 44100));
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/huge_rate.wav", hl, hr, 0xFFFFFFFFu));
    ASSERT_TRUE(ConvTest::writeBytes(dir + "/junk.wav", {'R', 'I', 'F', 'F', 1, 2, 3}));
    ASSERT_TRUE(ConvTest::writeBytes(dir + "/junk.txt", {'h', 'i'}));
    // AIFF: 4-bit samples in one channel need no bytes per frame, so only the bound stops 2^32 frames.
    std::vector<uint8_t> aiff = {'F',  'O',  'R',  'M',  0, 0,  0, 46, 'A',  'I',  'F',  'F',  'C', 'O',
                                 'M',  'M',  0,    0,    0, 18, 0, 1,  0xFF, 0xFF, 0xFF, 0xFF, 0,   4,
                                 0x40, 0x0E, 0xAC, 0x44, 0, 0,  0, 0,  0,    0,    'S',  'S',  'N', 'D',
                                 0,    0,    0,    8,    0, 0,  0, 0,  0,    0,    0,    0};
    ASSERT_TRUE(ConvTest::writeBytes(dir + "/gigaframes.aiff", aiff));
    // This copy has a small frame count, so it gets past the bound on frames and only the rate of
    // 0 is left to refuse it.
    std::vector<uint8_t> zeroRate = aiff;
    zeroRate[25] = 0x10;             // 16 frames of 4 bits
    zeroRate[28] = zeroRate[29] = 0; // exponent 0: rate 0
    ASSERT_TRUE(ConvTest::writeBytes(dir + "/rate0.aiff", zeroRate));

    CImpulseResponse e;
    ASSERT_TRUE(e.setBlockSize(256));
    neutral(e);
    ASSERT_TRUE(e.loadIRFromFile((dir + "/good.wav").c_str()));
    const std::vector<float> x = noise(6000, 10);
    // The twin loads the good file and never sees a bad one. It shows how the first engine must
    // still sound at the end.
    CImpulseResponse twin;
    ASSERT_TRUE(twin.setBlockSize(256));
    neutral(twin);
    ASSERT_TRUE(twin.loadIRFromFile((dir + "/good.wav").c_str()));

    // missing.wav is never written, so this also covers a file that cannot be opened.
    for (const char* bad : {"upper.WAV", "rate0.wav", "empty.wav", "huge_rate.wav", "junk.wav", "junk.txt",
                            "gigaframes.aiff", "rate0.aiff", "missing.wav"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(e.loadIRFromFile((dir + "/" + bad).c_str()));
        EXPECT_EQ(e.getSampleDataLength(), 20000u);
        EXPECT_STREQ(e.getSampleName(), "good");
        // A refused file must not mark the engine as unusable, since the earlier response goes on
        // playing.
        EXPECT_FALSE(e.isUnusable());
    }
    // Both engines have the same settings and process the same blocks, so even the last bit must
    // agree.
    EXPECT_EQ(runEngine(e, x, x, 256), runEngine(twin, x, x, 256));
}

TEST_F(Engine, PreDelayOfOneSecondIsFortyFourThousandOneHundredSamples)
{
    // Two samples are needed although one carries the impulse: the pre-processor zeroes the last
    // sample, which in a response of length one would be the impulse itself.
    std::vector<float> one(2, 0.0f);
    one[0] = 1.0f;
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/dirac.wav", one, one, 44100));
    CImpulseResponse e;
    ASSERT_TRUE(e.setBlockSize(1000));
    neutral(e);
    // Set after neutral, which puts the pre-delay to 0. The value is in milliseconds: 1000 ms at
    // 44100 Hz are 44100 samples.
    e.setParameter(kImpPreDelay, 1000.0f);
    ASSERT_TRUE(e.loadIRFromFile((dir + "/dirac.wav").c_str()));
    std::vector<float> x(50000, 0.0f);
    // The impulse at 10 must come out at 10 + 44100 = 44110, inside the 50000 samples that are
    // run; each other sample must be silent.
    x[10] = 1.0f;
    const std::vector<float> out = runEngine(e, x, x, 1000);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(out[2 * i], i == 44110 ? kScale : 0.0f, 1e-6) << i;
}

// The audio path allocates nothing: every block size, partition boundaries of head and tail, worker
// on and off, moving parameters.
TEST_F(Engine, ProcessingAllocatesNothing)
{
    ASSERT_TRUE(
        ConvTest::writeFloatWav(dir + "/ir.wav", noise(40000, 13, 0.3f), noise(40000, 14, 0.3f), 44100));
    for (bool threaded : {false, true})
    {
        CImpulseResponse e;
        ASSERT_TRUE(e.setBlockSize(4096));
        e.setThreadingState(threaded);
        ASSERT_TRUE(e.loadIRFromFile((dir + "/ir.wav").c_str()));
        // The signal and output buffers are created before the watch starts, so their own
        // allocations are not counted.
        const std::vector<float> x = noise(4096, 15);
        std::vector<float> ol(4096), orr(4096);
        const ZhTest::AllocationWatch watch;
        int call = 0;
        // Three seconds of sound run past the end of the 40000-sample response, so its late parts
        // are in use too.
        for (int done = 0; done < 3 * 44100; ++call)
        {
            // The lengths sit in a std::array, which takes no heap memory; a vector here would be
            // counted by the watch.
            const int n = std::array<int, 5>{1, 37, 512, 4096, 100}[size_t(call % 5)];
            // Dry/wet repeats after 7 calls, the mid boost after 3 and the block length after 5,
            // so the same combination comes back only after 105 calls.
            e.setParameter(kImpDryWet, (call % 7) / 7.0f);
            e.setParameter(kImpMidBoost, (call % 3) - 1.0f);
            e.process_replace(x.data(), x.data(), ol.data(), orr.data(), n);
            done += n;
        }
        EXPECT_EQ(watch.count(), 0) << "threaded " << threaded;
    }
}

TEST_F(Engine, BlobCarriesResponseAndParameters)
{
    const std::vector<float> hl = noise(25000, 11, 0.7f), hr = noise(25000, 12, 0.7f);
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/hall.wav", hl, hr, 44100));
    CImpulseResponse a;
    ASSERT_TRUE(a.loadIRFromFile((dir + "/hall.wav").c_str()));
    a.setParameter(kImpPreDelay, 123.0f);
    // One octave up, which the restored engine must report as a factor of 2.
    a.setParameter(kImpPitch, 1.0f); // octaves
    a.setParameter(kImpImpulseGain, 2.0f);
    char* blob = nullptr;
    long length = 0;
    a.getChunk(&blob, length);
    ASSERT_NE(blob, nullptr);
    // The copy keeps the good bytes, from which the damaged versions below are made.
    std::vector<char> copy(blob, blob + length);

    CImpulseResponse b;
    // This engine loads no file: samples, path, name and parameters all have to come out of the
    // blob.
    ASSERT_TRUE(b.setChunk(copy.data(), long(copy.size())));
    EXPECT_EQ(b.getSampleDataLength(), 25000u);
    EXPECT_EQ(b.getParameter(kImpPreDelay), 123.0f);
    EXPECT_EQ(b.getParameter(kImpImpulseGain), 2.0f);
    EXPECT_EQ(b.getImpulsePitchCoeff(), 2.0f);
    EXPECT_STREQ(b.getSamplePath(), (dir + "/hall.wav").c_str());
    EXPECT_STREQ(b.getSampleName(), "hall");
    int n = 0;
    float** data = b.getSampleData(n);
    // The blob need not keep the samples exactly: an error of one 16-bit step, 1/32768, is
    // allowed, with a little more for rounding.
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(data[0][i], hl[size_t(i)], 1.0 / 32768 + 1e-7);

    // A damaged blob: false, and nothing changes.
    std::vector<char> bad = copy;
    // XOR with a value other than zero changes each of these 40 bytes, while the length remains
    // correct.
    for (size_t i = 40; i < 80; ++i)
        bad[i] ^= 0x33;
    EXPECT_FALSE(b.setChunk(bad.data(), long(bad.size())));
    // The bytes are good but the blob ends after 30 of them, so the stated length has to be
    // respected.
    EXPECT_FALSE(b.setChunk(copy.data(), 30));
    EXPECT_EQ(b.getSampleDataLength(), 25000u);
    EXPECT_STREQ(b.getSampleName(), "hall");
    EXPECT_EQ(b.getParameter(kImpPreDelay), 123.0f);
}

// Values no control can give (non-finite, out of range) do not survive a restore.
TEST_F(Engine, BlobValuesAreCheckedOnRestore)
{
    // The blob is built by hand because the engine would not write such values itself. Its sound
    // does not matter here, so no samples are stored.
    CImpulsePreset p;
    p.setNumParameters(19);
    p.setSampleLength(100);
    ASSERT_TRUE(p.initialize());
    for (int i = 0; i < 19; ++i)
        p.storeParameter(i, gImpulseParams[i].id, gImpulseParams[i].defaultValue, 0, 1);
    // Storing to a row a second time replaces the default written in the loop above.
    p.storeParameter(kImpPreDelay, "kPreDelay", 1e9f, 0, 1);
    p.storeParameter(kImpOutputGain, "kOutputGain", std::nanf(""), 0, 1);
    p.storeParameter(kImpInputGain, "kInputGain", INFINITY, 0, 1);
    p.storeParameter(kImpPitch, "kImpulsePitch", -5.0f, 0, 1);
    char* blob = nullptr;
    long length = 0;
    p.getPresetChunk(&blob, length);
    CImpulseResponse e;
    // The blob is accepted, since bad values are corrected one by one instead of making the whole
    // restore fail.
    ASSERT_TRUE(e.setChunk(blob, length));
    // Finite values go to the nearest limit: 1e9 becomes 1000, and a pitch of -5 octaves becomes
    // -1, a factor of 2^-1 = 0.5. NaN and infinity have no sensible neighbour and come back as 1.
    EXPECT_EQ(e.getParameter(kImpPreDelay), 1000.0f);
    EXPECT_EQ(e.getParameter(kImpOutputGain), 1.0f);
    EXPECT_EQ(e.getParameter(kImpInputGain), 1.0f);
    EXPECT_EQ(e.getParameter(kImpPitch), -1.0f);
    EXPECT_EQ(e.getImpulsePitchCoeff(), 0.5f);
}
} // namespace

// A response loaded on the main thread while the audio thread plays: the blocks before the next start
// keep the old response (here none: the input passes), never silence, and that start takes the new
// one whole. Resets on the audio thread clear without waiting.
TEST_F(Engine, NewResponseArrivesAtTheNextBlockWhileProcessing)
{
    // The second peak at 2500 makes the response need several partitions, but it cannot be heard
    // within the first 256 samples. The first block with the new response is therefore just the
    // input times kScale.
    std::vector<float> ir(3000, 0.0f);
    ir[0] = 1.0f;
    ir[2500] = 0.5f;
    ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/late.wav", ir, ir, 44100));
    // Declared before the engine, which keeps using it, so that it is destroyed after the engine.
    Arvo::ParameterHandOver handOver;
    CImpulseResponse e;
    e.setHandOver(&handOver);
    ASSERT_TRUE(e.setBlockSize(256));
    neutral(e);
    handOver.enterAudioThread(); // this thread processes from here on
    const std::vector<float> x = noise(256, 3);
    std::vector<float> ol(256), orr(256);
    // No response is loaded yet, so this block passes the input; it also shows that processing has
    // begun before the load.
    e.process_replace(x.data(), x.data(), ol.data(), orr.data(), 256);
    EXPECT_EQ(ol, x);

    // The load runs on a thread of its own because the current one is registered as the audio
    // thread. Joining at once fixes the order, so the test checks the handing over and does not
    // depend on timing.
    std::thread loader([&] { EXPECT_TRUE(e.loadIRFromFile((dir + "/late.wav").c_str())); });
    loader.join();
    // The count already describes the new response, although no block has taken it over yet.
    EXPECT_EQ(e.getHeadConvolver()->getPartitionCount(), 3) << "the main thread sees what will play";
    // A reset between the load and the next block must not lose the waiting response.
    e.muteBuffers();
    // Output equal to the input would mean that the response was not taken, and zeros that the
    // change left a gap.
    e.process_replace(x.data(), x.data(), ol.data(), orr.data(), 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR(ol[size_t(i)], x[size_t(i)] * kScale, 1e-4f) << i;
    // Processing is declared over before the engine and the hand-over go out of scope.
    handOver.setProcessing(false);
}
