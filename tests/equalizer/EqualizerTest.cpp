// The Tonalis equalizer: bands against the cookbook through scipy, bypass and remembered Enables, the
// state chunk, tail, the analyser hand-over and the audio thread's allocation-free path.
#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "effects/equalizer/FXEQBand.h"
#include "effects/equalizer/FXEqualizer.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"
#include "tests/support/TempHome.h"
#include "widgets/editor/CFXGenericEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Keeps the preference and content folders of the tests out of the real home.
const ZhTest::TempHome gHome;

// The fixed seed makes every run see the same samples, so a failure can be repeated. Callers pass
// different seeds for left and right, so swapped or shared channels would show in the results.
std::vector<float> noise(size_t n, unsigned seed, float amp = 0.5f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amp, amp);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

// Nine significant digits are enough for a float to survive the trip through text unchanged, so
// the script compares against the very values the effect used.
std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// The change has to work at once: the coefficient tests read getBand()->coefficients() right after
// setting rows, with no process call between.
void set(CFXEqualizer& fx, int row, float v)
{
    fx.getParameterProperty(row)->setValue(v);
}
float value(CFXEqualizer& fx, int row)
{
    return fx.getParameterProperty(row)->getCurrentValue();
}

// Each band owns five consecutive rows, so a band's row is 5 * b plus the offset: Type of the
// second band (b = 1) is row 8, which the table test pins as "EQ2 Type.". Enable is left as it
// was.
void setBand(CFXEqualizer& fx, int b, int type, float freq, float q, float gain)
{
    set(fx, 5 * b + kEQType, static_cast<float>(type));
    set(fx, 5 * b + kEQFreq, freq);
    set(fx, 5 * b + kEQQ, q);
    set(fx, 5 * b + kEQGain, gain);
}

// Runs copies of the input through in blocks; the effect filters its input in place like the shell's copy.
void run(CFXEqualizer& fx, const std::vector<float>& l, const std::vector<float>& r, std::vector<float>& ol,
         std::vector<float>& orr, long block)
{
    // The caller's vectors stay untouched, so a test can compare the output with its input or feed
    // the same input again.
    std::vector<float> cl = l, cr = r;
    ol.assign(l.size(), 0.0f);
    orr.assign(r.size(), 0.0f);
    Arvo::CHostTimeInfo time{};
    for (size_t at = 0; at < l.size(); at += static_cast<size_t>(block))
    {
        // The last block may be shorter: 3000 samples in blocks of 1024 run as 1024, 1024 and 952.
        const long n = std::min<long>(block, static_cast<long>(l.size() - at));
        float* in[2] = {&cl[at], &cr[at]};
        float* out[2] = {&ol[at], &orr[at]};
        fx.process(in, out, time, n);
    }
}

bool enabled(CFXEqualizer& fx, int b)
{
    return value(fx, 5 * b + kEQEnable) >= 0.5f;
}
} // namespace

TEST(Equalizer, HooksAndTable)
{
    EXPECT_STREQ(getPluginName(), "Tonalis");
    EXPECT_EQ(getPluginID(), 0x58746E6C); // 'Xtnl'
    EXPECT_FALSE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> fx(createFXInstance());
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->getEffectName(), "Equalizer");
    EXPECT_EQ(fx->getParameterCount(), 20);
    EXPECT_STREQ(fx->getParameterProperty(0)->getID(), "#FX#kPad1FX0EQ1_Freq");
    EXPECT_STREQ(fx->getParameterProperty(8)->getParamShortName(), "EQ2 Type.");
    EXPECT_STREQ(fx->getParameterProperty(19)->getParamLongName(), "EQ4 Enable");
    const float freqs[4] = {220, 1000, 4000, 12000};
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ(fx->getParameterProperty(5 * b)->getCurrentValue(), freqs[b]);
        EXPECT_EQ(fx->getParameterProperty(5 * b)->getCurve(), 30.0f);
        EXPECT_EQ(fx->getParameterProperty(5 * b + 2)->getCurrentValue(), 0.2f);
        EXPECT_FALSE(fx->getParameterProperty(5 * b + 3)->isAutomateable());
        EXPECT_FALSE(fx->getParameterProperty(5 * b + 4)->isAutomateable());
        // The modulated values of neighbouring rows must lie next to each other in memory, so a
        // band can be read from a pointer to its first one.
        EXPECT_EQ(fx->getModValuePRT(5 * b + 1), fx->getModValuePRT(5 * b) + 1);
    }
    // Row 20 is one past the last row, 19; an index out of range must give null rather than a
    // stray pointer.
    EXPECT_EQ(fx->getModValuePRT(20), nullptr);
    EXPECT_EQ(fx->getPPSetup(20), nullptr);
    ASSERT_NE(fx->getEditor(), nullptr);
    EXPECT_TRUE(fx->getEditor()->isTypeOf("CFXEqEditor"));
    EXPECT_FALSE(fx->getBypass());
    EXPECT_EQ(convertQ(0.0f), 0.1f);
    EXPECT_EQ(convertQ(1.0f), 4.1f);
}

// The C++ side only collects text lines here, with settings plus coefficients or audio; the
// comparison happens in check_eq.py when check.run is called at the end.
TEST(Equalizer, BandsMatchCookbook)
{
    struct Case
    {
        int type;
        float freq, q, gain, fs;
    };
    // The cases reach both ends of Q (0 and 1) and of the gains used (-15 and 15), and include
    // 18000 Hz at 32 kHz, which lies above half the sample rate.
    std::vector<Case> cases = {
        {0, 1000, 0.2f, 6, 44100},   {0, 80, 0.0f, -15, 48000},  {0, 12000, 1.0f, 15, 96000},
        {0, 1000, 0.5f, 0, 44100},   {1, 220, 0.2f, 9, 44100},   {1, 40, 0.0f, -12, 48000},
        {1, 3000, 1.0f, 15, 96000},  {1, 500, 0.3f, 0, 44100},   {2, 4000, 0.2f, -9, 44100},
        {2, 10000, 1.0f, 15, 48000}, {2, 150, 0.0f, 6, 96000},   {3, 1000, 0.2f, 0, 44100},
        {3, 18000, 0.0f, 0, 32000},  {3, 20, 1.0f, 0, 44100},    {4, 1000, 0.2f, 0, 44100},
        {4, 60, 0.6f, 0, 96000},     {4, 17000, 0.1f, 0, 44100}, {0, 18000, 0.2f, 12, 32000},
        {5, 1000, 0.2f, 12, 44100},
    };
    ZhTest::PyCheck check;
    for (const Case& c : cases)
    {
        // A new effect for each case keeps the filter state and settings of one case out of the
        // next.
        CFXEqualizer fx;
        fx.setSampleRate(c.fs);
        setBand(fx, 0, c.type, c.freq, c.q, c.gain);
        const float* k = fx.getBand(0)->coefficients();
        std::string line = "band " + std::to_string(c.type) + " " + num(c.freq) + " " + num(c.q) + " " +
                           num(c.gain) + " " + num(c.fs);
        // A NaN or infinity stops the test here, before the script is started with a number it
        // can't compare.
        for (int i = 0; i < 5; ++i)
        {
            ASSERT_TRUE(std::isfinite(k[i]));
            line += ' ';
            line += num(k[i]);
        }
        check.line(line);
    }

    // Four bands in series, in blocks longer than the host's.
    struct Chain
    {
        // The rate of the whole chain; the fs inside each of its bands is unused and stays 0.
        float fs;
        Case bands[4];
    };
    const Chain chains[] = {
        {44100,
         {{1, 120, 0.2f, 6, 0}, {0, 900, 0.4f, -8, 0}, {0, 3500, 0.1f, 10, 0}, {2, 9000, 0.2f, -6, 0}}},
        {48000, {{4, 80, 0.15f, 0, 0}, {0, 2000, 0.8f, 15, 0}, {3, 12000, 0.2f, 0, 0}, {5, 500, 0.2f, 0, 0}}},
    };
    for (const Chain& ch : chains)
    {
        CFXEqualizer fx;
        fx.setSampleRate(ch.fs);
        std::string params;
        for (int b = 0; b < 4; ++b)
        {
            const Case& c = ch.bands[b];
            setBand(fx, b, c.type, c.freq, c.q, c.gain);
            params += ' ';
            params += std::to_string(c.type) + " " + num(c.freq) + " " + num(c.q) + " " + num(c.gain);
        }
        // 8000 samples in blocks of 1500 end with a short one of 500, so the filter state must
        // carry over block borders of uneven length.
        const std::vector<float> l = noise(8000, 1), r = noise(8000, 2);
        std::vector<float> ol, orr;
        run(fx, l, r, ol, orr, 1500);
        // The fields are the rate, the input, the output, the band count 4 and then type,
        // frequency, Q and gain for each band, in the order the bands are set.
        check.line("chain " + num(ch.fs) + " " + check.put(l) + " " + check.put(ol) + " 4" + params);
        check.line("chain " + num(ch.fs) + " " + check.put(r) + " " + check.put(orr) + " 4" + params);
    }
    EXPECT_TRUE(check.run("check_eq.py", ZH_TEST_DIR));
}

TEST(Equalizer, FlatGainAndNyquistEdges)
{
    CFXEqualizer fx;
    fx.setSampleRate(32000.0f);
    // With 0 dB these three types have equal numerator and denominator, so the filter passes the
    // signal unchanged: k[0] is 1, and k[1], k[2] equal the feedback terms k[3], k[4].
    for (int type : {0, 1, 2})
    {
        setBand(fx, 1, type, 700.0f, 0.5f, 0.0f);
        const float* k = fx.getBand(1)->coefficients();
        EXPECT_NEAR(k[0], 1.0f, 1e-6f) << type;
        EXPECT_NEAR(k[1], k[3], 1e-6f) << type;
        EXPECT_NEAR(k[2], k[4], 1e-6f) << type;
    }
    // 18000 Hz at 32 kHz is designed at 15950 Hz.
    CFXEqualizer other;
    // Half of 32 kHz is 16000 Hz, so the design stops 50 Hz below it. At 18000 Hz the angle would
    // be 202.5 degrees, whose negative sine would turn the cookbook's alpha negative and make the
    // filter unstable. Equality is exact because both effects must compute from the same
    // frequency.
    other.setSampleRate(32000.0f);
    setBand(fx, 2, 3, 18000.0f, 0.2f, 0.0f);
    setBand(other, 2, 3, 15950.0f, 0.2f, 0.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fx.getBand(2)->coefficients()[i], other.getBand(2)->coefficients()[i]);
}

TEST(Equalizer, AllEnablesOffPassesExactly)
{
    CFXEqualizer fx;
    // The 12 dB boost makes a band that still filters despite its Enable plainly visible in the
    // output.
    setBand(fx, 0, 0, 1000, 0.3f, 12);
    for (int b = 0; b < 4; ++b)
        set(fx, 5 * b + kEQEnable, 0.0f);
    // setBypass was never called: the bypass state follows from all four Enables being off.
    EXPECT_TRUE(fx.getBypass());
    const std::vector<float> l = noise(3000, 3), r = noise(3000, 4);
    std::vector<float> ol, orr;
    run(fx, l, r, ol, orr, 1024);
    // Compared bit for bit, so even a rounding error from a filter with flat settings would fail.
    EXPECT_EQ(ol, l);
    EXPECT_EQ(orr, r);
}

// Band 1 is switched off first, so the remembered set is mixed (on, off, on, on) and restoring
// can't pass by simply turning everything on.
TEST(Equalizer, BypassRemembersEnablesAndChunkStoresThem)
{
    CFXEqualizer fx;
    set(fx, 5 * 1 + kEQEnable, 0.0f);
    fx.setBypass(true);
    for (int b = 0; b < 4; ++b)
        EXPECT_FALSE(enabled(fx, b));
    EXPECT_TRUE(fx.getBypass());
    fx.setBypass(true); // a second switch-on keeps the first remembered Enables
    EXPECT_TRUE(fx.getRememberedEnable(0));
    EXPECT_FALSE(fx.getRememberedEnable(1));

    // A state saved in bypass holds the Enables from before the bypass; the live ones stay off.
    char* chunk = nullptr;
    long size = 0;
    fx.getDataChunk(&chunk, size);
    ASSERT_GT(size, 0);
    // The test keeps its own copy, so the later calls on fx can't alter the saved state.
    const std::vector<char> saved(chunk, chunk + size);
    for (int b = 0; b < 4; ++b)
        EXPECT_FALSE(enabled(fx, b));

    fx.setBypass(false);
    EXPECT_TRUE(enabled(fx, 0));
    EXPECT_FALSE(enabled(fx, 1));
    EXPECT_TRUE(enabled(fx, 2));
    EXPECT_TRUE(enabled(fx, 3));

    CFXEqualizer restored;
    ASSERT_TRUE(restored.setDataChunk(const_cast<char*>(saved.data()), size));
    // Band 0 was off live when the chunk was written, so finding it on proves that the remembered
    // Enables were stored.
    EXPECT_TRUE(enabled(restored, 0));
    EXPECT_FALSE(enabled(restored, 1));

    // A damaged chunk is refused and changes nothing, remembered Enables included.
    restored.setBypass(true);
    // Half the bytes stand for a damaged state. The load must fail before it touches anything, or
    // leaving bypass below would restore wrong Enables.
    std::vector<char> broken(saved.begin(), saved.begin() + size / 2);
    EXPECT_FALSE(restored.setDataChunk(broken.data(), static_cast<long>(broken.size())));
    EXPECT_FALSE(restored.getRememberedEnable(1));
    restored.setBypass(false);
    EXPECT_FALSE(enabled(restored, 1));
    EXPECT_TRUE(enabled(restored, 2));
}

TEST(Equalizer, TailFollowsOutput)
{
    CFXEqualizer fx;
    fx.setSampleRate(48000.0f);
    // Two seconds at 48 kHz: 2 x 48000 = 96000 samples.
    EXPECT_EQ(fx.getTailLength(), 96000);
    fx.reset();
    EXPECT_FALSE(fx.isActive());
    std::vector<float> l(64, 0.0f), r(64, 0.0f), ol, orr;
    l[5] = 1e-9f; // the filters keep it above 1e-10
    run(fx, l, r, ol, orr, 64);
    EXPECT_TRUE(fx.isActive());
    // The buffer is 1024 samples longer than the tail. If the tail were counted from the impulse
    // at sample 0, the effect would be inactive at the end; it is still active because the ringing
    // output restarts the count.
    std::vector<float> zl(96000 + 1024, 0.0f), zr(zl.size(), 0.0f);
    setBand(fx, 0, 0, 50.0f, 1.0f, 15.0f); // a slow decay
    zl[0] = 1.0f;
    run(fx, zl, zr, ol, orr, 512);
    EXPECT_TRUE(fx.isActive());
    // The decaying recursion never leaves denormal numbers behind.
    for (size_t i = 0; i < ol.size(); ++i)
        ASSERT_TRUE(ol[i] == 0.0f || std::fabs(ol[i]) >= FLT_MIN) << i << " " << ol[i];
    zl[0] = 0.0f;
    // The filters keep their state from the run before, but 97024 further samples of silent input
    // outlast both the ringing and the 96000-sample tail.
    run(fx, zl, zr, ol, orr, 512);
    EXPECT_FALSE(fx.isActive());
}

TEST(Equalizer, AnalyserHandOver)
{
    CFXEqualizer fx;
    std::vector<float> l = noise(1500, 5), r = noise(1500, 6), ol, orr;
    run(fx, l, r, ol, orr, 1500);
    EXPECT_EQ(fx.getAnalyserWritePosition(), 0); // nothing while hidden

    fx.setAnalyserVisible(true);
    CSpectrumFeed& feed = fx.getSpectrumFeed();
    run(fx, l, r, ol, orr, 1500);
    // The position wraps at the 1024-sample buffer: 1500 samples fill one buffer and leave 476 in
    // the next.
    EXPECT_EQ(fx.getAnalyserWritePosition(), 1500 - 1024);
    EXPECT_EQ(feed.getSnapshotCount(), 0); // one buffer of two per transform
    std::vector<float> mono(1500);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (ol[i] + orr[i]);
    std::vector<float> l2 = noise(1500, 7), r2 = noise(1500, 8), ol2, orr2;
    run(fx, l2, r2, ol2, orr2, 1500);
    // 3000 samples have now arrived, and the first 2048 make one snapshot.
    ASSERT_EQ(feed.getSnapshotCount(), 1);
    std::vector<float> snap(2048);
    ASSERT_TRUE(feed.takeSnapshot(snap.data()));
    EXPECT_FALSE(feed.takeSnapshot(snap.data())); // nothing new since
    // The analyser gets the mean of the filtered channels. The snapshot spans both runs: 1500
    // samples from the first and 548 from the second.
    for (size_t i = 0; i < 1500; ++i)
        ASSERT_EQ(snap[i], mono[i]) << i;
    for (size_t i = 1500; i < 2048; ++i)
        ASSERT_EQ(snap[i], 0.5f * (ol2[i - 1500] + orr2[i - 1500])) << i;
}

TEST(Equalizer, AudioPathAllocatesNothingAndSurvivesNaN)
{
    CFXEqualizer fx;
    fx.setAnalyserVisible(true);
    setBand(fx, 0, 0, 300, 0.4f, 12);
    // All buffers exist before the watch starts, and process is called directly because run()
    // allocates vectors itself.
    std::vector<float> l = noise(4096, 9), r = noise(4096, 10), ol(4096), orr(4096);
    l[100] = NAN;
    r[200] = INFINITY;
    Arvo::CHostTimeInfo time{};
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    ZhTest::AllocationWatch watch;
    fx.process(in, out, time, 4096);
    EXPECT_EQ(watch.count(), 0);
    // A recursive filter feeds its output back, so one NaN would stay in its state forever. Clean
    // input in the next block must give finite output from the first sample on.
    std::vector<float> l2 = noise(512, 11), r2 = noise(512, 12);
    in[0] = l2.data();
    in[1] = r2.data();
    fx.process(in, out, time, 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(std::isfinite(ol[i]) && std::isfinite(orr[i])) << i;
}

TEST(SpectrumFeed, OverlapAndTrigger)
{
    CSpectrumFeed feed;
    EXPECT_EQ(feed.getFFTSize(), 2048);
    EXPECT_EQ(feed.getFFTTriggerSamples(), 2048);
    EXPECT_FALSE(feed.setFFTSize(1000));
    ASSERT_TRUE(feed.setFFTSize(8));
    feed.setFFTTriggerSamples(100);
    // The trigger distance is limited to the transform size, so 100 becomes 8 and no samples are
    // skipped between snapshots.
    EXPECT_EQ(feed.getFFTTriggerSamples(), 8);
    feed.setFFTTriggerSamples(4);
    float ramp[20];
    for (int i = 0; i < 20; ++i)
        ramp[i] = float(i);
    feed.copyData(ramp, 20); // snapshots after 8, 12, 16 and 20 samples
    EXPECT_EQ(feed.getSnapshotCount(), 4);
    float snap[8];
    ASSERT_TRUE(feed.takeSnapshot(snap));
    // The three older snapshots were never taken and are replaced; the last covers samples 12 to
    // 19.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(snap[i], float(12 + i)); // the newest one
}

// The writer fills both halves of a snapshot with one number, 1 for the first two buffers up to
// 2000 for the last two, so a snapshot holding two different values was overwritten while being
// read.
TEST(SpectrumFeed, SnapshotsNeverTear)
{
    CSpectrumFeed feed;
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            std::vector<float> block(1024);
            for (int k = 1; k <= 4000; ++k)
            {
                // Two buffers make one snapshot; both carry the same value.
                std::fill(block.begin(), block.end(), float((k + 1) / 2));
                feed.copyData(block.data(), 1024);
            }
            done = true;
        });
    std::vector<float> snap(2048);
    long seen = 0, torn = 0;
    for (;;)
    {
        // The flag must be read before the snapshot is taken: read afterwards, it could end the
        // loop with the last snapshot still waiting.
        const bool finished = done.load(); // one more look after the last buffer
        if (feed.takeSnapshot(snap.data()))
        {
            ++seen;
            // Mismatches are counted, not asserted: an early return would destroy the thread
            // before join and terminate the program.
            for (float v : snap)
                if (v != snap[0]) ++torn;
        }
        if (finished) break;
    }
    audio.join();
    EXPECT_GT(seen, 0);
    EXPECT_EQ(torn, 0);
}
