// The Bandgrit effect: its bands against a Python model, the split interlock, solo and mute, state,
// tail, bypass, rates and the audio thread's allocation-free path.
#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "effects/mbdistortion/FXMBDistortion.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"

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
struct TempHome
{
    TempHome()
    {
        char pattern[] = "/tmp/zh-mbdist-home-XXXXXX";
        const char* dir = mkdtemp(pattern);
        setenv("HOME", dir ? dir : "/tmp", 1);
        setenv("XDG_CONFIG_HOME", dir ? dir : "/tmp", 1);
        setenv("XDG_DATA_HOME", dir ? dir : "/tmp", 1);
    }
} gTempHome;

std::vector<float> noise(size_t n, unsigned seed, float amp)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amp, amp);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

float value(CFXMBDistortion& fx, int row)
{
    return fx.getParameterProperty(row)->getCurrentValue();
}
void set(CFXMBDistortion& fx, int row, float v)
{
    fx.getParameterProperty(row)->setValue(v);
}

// Runs the input through in blocks of the given size.
void run(CFXMBDistortion& fx, std::vector<float>& l, std::vector<float>& r, std::vector<float>& ol,
         std::vector<float>& orr, long block)
{
    ol.resize(l.size());
    orr.resize(r.size());
    Arvo::CHostTimeInfo time{};
    for (size_t at = 0; at < l.size(); at += static_cast<size_t>(block))
    {
        const long n = std::min<long>(block, static_cast<long>(l.size() - at));
        float* in[2] = {&l[at], &r[at]};
        float* out[2] = {&ol[at], &orr[at]};
        fx.process(in, out, time, n);
    }
}
} // namespace

TEST(MBDistortion, HooksAndTable)
{
    EXPECT_STREQ(getPluginName(), "Bandgrit");
    EXPECT_EQ(getPluginID(), 0x58626772); // 'Xbgr'
    EXPECT_FALSE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> fx(createFXInstance());
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->getEffectName(), "MB Distortion");
    EXPECT_EQ(fx->getParameterCount(), 15);
    EXPECT_STREQ(fx->getParameterProperty(0)->getID(), "#FX#kPad1FX0FreqB0B1");
    EXPECT_STREQ(fx->getParameterProperty(14)->getParamLongName(), "Solo Band 3");
    EXPECT_EQ(fx->getParameterProperty(8)->getCurrentValue(), 1.0f);
    EXPECT_EQ(fx->getPPSetup(15), nullptr);
    EXPECT_EQ(fx->getModValuePRT(-1), nullptr);
    EXPECT_EQ(fx->getLatencySamples(), 0);
    // The editor is made once and kept.
    ASSERT_NE(fx->getEditor(), nullptr);
    EXPECT_EQ(fx->getEditor(), fx->getEditor());
    // After construction the interlock holds: upper split 10000, so the lower one reaches 7142.86 at most.
    EXPECT_NEAR(fx->getParameterProperty(0)->getMax(), 10000.0f / 1.4f, 1e-3);
    EXPECT_NEAR(fx->getParameterProperty(1)->getMin(), 2800.0f, 1e-3);
}

TEST(MBDistortion, OutputMatchesModel)
{
    struct Case
    {
        float fs, fl, fh, mix, level[3], gain[3];
        bool mute[3];
        float amp;
    };
    const Case cases[] = {
        {44100, 2000, 10000, 1.0f, {0, 0, 0}, {0, 0, 0}, {false, false, false}, 0.5f},
        {44100, 2000, 10000, 0.0f, {1, 0.5f, 0.2f}, {0, 0, 0}, {false, false, false}, 0.5f},
        {44100, 300, 9000, 1.0f, {1, 0.5f, 0.2f}, {-6, 3, 24}, {false, false, false}, 0.8f},
        {48000, 150, 12000, 0.5f, {0.7f, 0, 1}, {24, -24, 0}, {false, true, false}, 4.0f},
        {96000, 5000, 18000, 0.8f, {0.3f, 0.9f, 0.6f}, {0, 6, -3}, {true, false, true}, 1.0f},
    };
    ZhTest::PyCheck check;
    for (const Case& c : cases)
    {
        CFXMBDistortion fx;
        fx.setSampleRate(c.fs);
        set(fx, 1, c.fh);
        set(fx, 0, c.fl);
        set(fx, 8, c.mix);
        for (int b = 0; b < 3; ++b)
        {
            set(fx, 2 + 2 * b, c.level[b]);
            set(fx, 3 + 2 * b, c.gain[b]);
            set(fx, 9 + b, c.mute[b] ? 1.0f : 0.0f);
        }
        fx.reset();
        std::vector<float> l = noise(6000, 1, c.amp), r = noise(6000, 2, c.amp);
        const std::vector<float> l0 = l, r0 = r;
        std::vector<float> ol, orr;
        run(fx, l, r, ol, orr, 1500); // blocks longer than the host's 512
        std::string line = "mb " + num(c.fs) + " " + num(c.fl) + " " + num(c.fh) + " " + num(c.mix);
        for (int b = 0; b < 3; ++b)
        {
            line += ' ';
            line += num(c.level[b]) + " " + num(c.gain[b]);
        }
        for (bool m : c.mute)
            line += m ? " 1" : " 0";
        check.line(line + " " + check.put(l0) + " " + check.put(r0) + " " + check.put(ol) + " " +
                   check.put(orr));
    }
    EXPECT_TRUE(check.run("mb_model.py", ZH_TEST_DIR));
}

TEST(MBDistortion, SplitInterlock)
{
    CFXMBDistortion fx;
    set(fx, 0, 9000.0f); // beyond upper / 1.4
    EXPECT_NEAR(value(fx, 0), 10000.0f / 1.4f, 1e-2);
    set(fx, 0, 5000.0f);
    EXPECT_NEAR(fx.getParameterProperty(1)->getMin(), 7000.0f, 1e-2);
    // Dragging the lower split up pushes the upper one along.
    set(fx, 1, 8000.0f);
    EXPECT_NEAR(value(fx, 1), 8000.0f, 1e-2);
    EXPECT_NEAR(fx.getParameterProperty(0)->getMax(), 8000.0f / 1.4f, 1e-2);
    set(fx, 0, 7000.0f);
    EXPECT_NEAR(value(fx, 0), 8000.0f / 1.4f, 1e-2);

    // A chunk with 7000 / 9000: both values come back unclamped, then the interlock moves the upper split.
    CFXMBDistortion source;
    set(source, 1, 18000.0f);
    set(source, 0, 7000.0f);
    Arvo::ParameterProperty* upper = source.getParameterProperty(1);
    upper->setNotifySwitch(false); // store 9000 without the interlock seeing it
    upper->setMin(40.0f);
    set(source, 1, 9000.0f);
    upper->setNotifySwitch(true);
    ASSERT_EQ(value(source, 0), 7000.0f);
    ASSERT_EQ(value(source, 1), 9000.0f);
    char* chunk = nullptr;
    long size = 0;
    source.getDataChunk(&chunk, size);
    ASSERT_GT(size, 0);
    const std::vector<char> saved(chunk, chunk + size);
    CFXMBDistortion target;
    ASSERT_TRUE(target.setDataChunk(const_cast<char*>(saved.data()), size));
    EXPECT_NEAR(value(target, 0), 7000.0f, 1e-2);
    EXPECT_NEAR(value(target, 1), 9800.0f, 1e-2);
    EXPECT_NEAR(target.getParameterProperty(1)->getMin(), 9800.0f, 1e-2);
    EXPECT_NEAR(target.getParameterProperty(0)->getMax(), 7000.0f, 1e-2);
    EXPECT_NEAR(target.getSmoothedSplit(1), 9800.0f, 1e-2); // the restore ends with a reset

    // A damaged chunk changes nothing and says so.
    std::vector<char> broken = saved;
    broken.resize(broken.size() / 2);
    set(target, 8, 0.25f);
    EXPECT_FALSE(target.setDataChunk(broken.data(), static_cast<long>(broken.size())));
    EXPECT_EQ(value(target, 8), 0.25f);
}

TEST(MBDistortion, SoloAndMute)
{
    CFXMBDistortion fx;
    auto flags = [&fx]()
    {
        std::string s;
        for (int b = 0; b < 3; ++b)
            s += std::string(fx.isSoloed(b) ? "S" : "-") + (fx.isMuted(b) ? "M" : "-") +
                 (fx.getBandEnable(b) == 1.0f ? "1" : "0") + " ";
        for (int row = 9; row < 15; ++row)
            s += value(fx, row) >= 0.5f ? "1" : "0";
        return s;
    };
    set(fx, 13, 1.0f); // solo band 2
    EXPECT_EQ(flags(), "-M0 S-1 -M0 101010");
    set(fx, 14, 1.0f); // solo band 3 as well
    EXPECT_EQ(flags(), "-M0 S-1 S-1 100011");
    set(fx, 12, 1.0f); // all three soloed: all solos clear, every band sounds
    EXPECT_EQ(flags(), "--1 --1 --1 000000");

    set(fx, 12, 1.0f);
    set(fx, 13, 1.0f);
    set(fx, 13, 0.0f); // two soloed, one goes: it is muted
    EXPECT_EQ(flags(), "S-1 -M0 -M0 011100");
    set(fx, 10, 0.0f); // unmuting a band while a solo is on solos it
    EXPECT_EQ(flags(), "S-1 S-1 -M0 001110");
    set(fx, 9, 1.0f); // muting a soloed band unsolos it
    EXPECT_EQ(flags(), "-M0 S-1 -M0 101010");
    set(fx, 13, 0.0f); // the last solo goes: everything clears
    EXPECT_EQ(flags(), "--1 --1 --1 000000");
    set(fx, 11, 1.0f);
    set(fx, 11, 0.0f); // unmuting with no solo active
    EXPECT_EQ(flags(), "--1 --1 --1 000000");

    // While a preset loads each row is only mirrored.
    fx.beginSetPreset();
    set(fx, 9, 1.0f);
    set(fx, 12, 1.0f);
    fx.endSetPreset();
    EXPECT_EQ(flags(), "SM0 --1 --1 100100");
}

TEST(MBDistortion, LevelMapping)
{
    CFXMBDistortion fx;
    set(fx, 2, 0.0f);
    EXPECT_EQ(fx.getWetAmount(0), 0.0f);
    EXPECT_EQ(fx.getDrive(0), 10.0f);
    EXPECT_EQ(fx.getMakeUp(0), 1.0f);
    set(fx, 4, 1.0f);
    EXPECT_EQ(fx.getWetAmount(1), 1.0f);
    EXPECT_EQ(fx.getDrive(1), 160.0f);
    EXPECT_NEAR(fx.getMakeUp(1), 0.28f, 1e-6);
    set(fx, 6, 0.5f);
    EXPECT_NEAR(fx.getWetAmount(2), 0.5f / (3.0f - 1.0f), 1e-6);
}

TEST(MBDistortion, TailBypassAndSilence)
{
    CFXMBDistortion fx;
    fx.reset();
    EXPECT_FALSE(fx.isActive());
    std::vector<float> l(512, 0.0f), r(512, 0.0f), ol, orr;
    l[0] = 0.5f;
    run(fx, l, r, ol, orr, 512);
    EXPECT_TRUE(fx.isActive());
    std::vector<float> zl(44100 * 2, 0.0f), zr(44100 * 2, 0.0f);
    run(fx, zl, zr, ol, orr, 512);
    EXPECT_FALSE(fx.isActive());
    // The decaying recursion never leaves denormal numbers behind.
    for (size_t i = 0; i < ol.size(); ++i)
        ASSERT_TRUE(ol[i] == 0.0f || std::fabs(ol[i]) >= FLT_MIN) << i << " " << ol[i];

    // Bypass copies exactly and leaves the tail alone.
    fx.setBypass(true);
    std::vector<float> bl = noise(700, 5, 1.0f), br = noise(700, 6, 1.0f);
    run(fx, bl, br, ol, orr, 700);
    EXPECT_EQ(ol, bl);
    EXPECT_EQ(orr, br);
    EXPECT_FALSE(fx.isActive());
    fx.setBypass(false);
}

TEST(MBDistortion, GlidingSplitAllocatesNothing)
{
    CFXMBDistortion fx;
    fx.reset();
    set(fx, 0, 200.0f); // the lower split glides from 2000 Hz, redesigning on every frame
    std::vector<float> l = noise(4096, 3, 0.5f), r = noise(4096, 4, 0.5f), ol(4096), orr(4096);
    Arvo::CHostTimeInfo time{};
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    ZhTest::AllocationWatch watch;
    for (int i = 0; i < 8; ++i)
        fx.process(in, out, time, 512);
    EXPECT_EQ(watch.count(), 0);
    EXPECT_NEAR(fx.getSmoothedSplit(0), 200.0f, 0.71f);
    EXPECT_NEAR(fx.getCrossover().getStage(1, 0)->left.getCrossoverFrequency(), 200.0, 0.71);
}

TEST(MBDistortion, NonFiniteInputRecovers)
{
    CFXMBDistortion fx;
    fx.reset();
    std::vector<float> l(256, 0.1f), r(256, 0.1f), ol, orr;
    l[10] = NAN;
    r[20] = INFINITY;
    run(fx, l, r, ol, orr, 256);
    std::vector<float> l2 = noise(256, 7, 0.5f), r2 = noise(256, 8, 0.5f);
    run(fx, l2, r2, ol, orr, 256);
    for (size_t i = 0; i < ol.size(); ++i)
        ASSERT_TRUE(std::isfinite(ol[i]) && std::isfinite(orr[i])) << i;
}

// A state load on another thread while processing runs: nothing reaches the signal path until the
// audio thread's next block start takes the whole load; no block plays dry meanwhile.
TEST(MBDistortion, StateLoadWhileProcessingArrivesAtTheNextBlock)
{
    CFXMBDistortion fx;
    Arvo::ParameterProperty* level = fx.getParameterProperty(kMBLevel1);
    ASSERT_NE(level, nullptr);
    level->setValue(0.9f);
    char* stored = nullptr;
    long size = 0;
    fx.getDataChunk(&stored, size);
    const std::vector<char> chunk(stored, stored + size);
    level->setValue(0.1f);
    const float before = fx.getDrive(0);

    fx.setProcessing(true);
    fx.takeOverChanges(); // this thread is now the audio thread
    std::vector<float> l = noise(512, 9, 0.5f), r = noise(512, 10, 0.5f), ol, orr;
    std::thread loader([&] { EXPECT_TRUE(fx.setDataChunk(const_cast<char*>(chunk.data()), size)); });
    loader.join();
    EXPECT_EQ(fx.getDrive(0), before);
    EXPECT_NEAR(level->getCurrentValue(), 0.9f, 1e-6f) << "the value itself is stored at once";
    run(fx, l, r, ol, orr, 512);
    EXPECT_NE(ol, l) << "the block is processed, not passed dry";
    fx.takeOverChanges();
    EXPECT_GT(fx.getDrive(0), before);
    fx.setProcessing(false);
}
