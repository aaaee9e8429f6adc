// The distortion effect: the shaping table against numpy, the three algorithms against a model written
// from their description, and the edge cases of the hooks, texts, tail and pass-through.
#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "effects/distortion/DistortionEffect.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Drives CFXDistortion the way a host would: parameter values go in by row number, audio goes
// through process() in blocks, and the results are compared with a Python model or with fixed
// numbers. The helpers below build the settings, the test signal and the block loop. The shaping
// table gDist_tbl is global and gets its contents when an instance is constructed, so a test has
// to construct one before reading it. This initialiser runs during static initialisation, so HOME
// and the XDG paths already point at a scratch directory when the first test body starts.
const bool gHome = []
{
    // mkdtemp rewrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal. If it fails, dir is null and /tmp itself becomes the home.
    char pattern[] = "/tmp/zh-distortion-XXXXXX";
    const char* dir = mkdtemp(pattern);
    const std::string d = dir ? dir : "/tmp";
    setenv("HOME", d.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (d + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (d + "/data").c_str(), 1);
    return true;
}();

// The field order is the row order that apply() relies on, and the test cases fill the struct by
// position. Moving a field changes the meaning of each brace list below.
struct Params
{
    float level, gain, mix, tone, algo, sym, clip;
};

// Writes the seven values to rows 0 to 6 through setValue, the same path the other tests use, so
// the derived coefficients are updated as they would be for a host.
void apply(CFXDistortion& fx, const Params& p)
{
    const float values[7] = {p.level, p.gain, p.mix, p.tone, p.algo, p.sym, p.clip};
    for (int row = 0; row < 7; ++row)
        fx.getParameterProperty(row)->setValue(values[row]);
}

// Noise and a loud sweep, so every branch of the shapers and clippers is taken.
std::vector<float> signal(size_t n, unsigned seed)
{
    // A fixed seed makes each run identical, and different seeds give the two channels different
    // noise, so swapped channels would show. Noise of up to 0.5 plus a sine of 1.2 can reach about
    // 1.7, well past full scale.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = 0.5f * d(rng) + 1.2f * std::sin(0.0005f * static_cast<float>(i * i) / 64.0f);
    return v;
}

// Feeds the signal in blocks of 700 so that filter state has to carry over between calls. The four
// vectors must have the same length; 9000 frames become twelve blocks of 700 and a last one of
// 600.
void processBlocks(CFXDistortion& fx, std::vector<float>& inL, std::vector<float>& inR,
                   std::vector<float>& outL, std::vector<float>& outR)
{
    Arvo::CHostTimeInfo time;
    for (size_t at = 0; at < inL.size(); at += 700)
    {
        const long n = static_cast<long>(std::min<size_t>(700, inL.size() - at));
        float* in[2] = {&inL[at], &inR[at]};
        float* out[2] = {&outL[at], &outR[at]};
        fx.process(in, out, time, n);
    }
}
} // namespace

TEST(Distortion, TableAndAlgorithmsMatchTheModel)
{
    // Values are listed as level, gain, mix, tone, algorithm, symmetry and clip. The symmetry
    // cases use both signs, and clip_sym reaches the clip algorithm with 0.98 instead of a whole
    // number.
    const struct
    {
        const char* name;
        Params p;
    } cases[] = {
        {"digital", {0.6f, 3.0f, 1.0f, 20.0f, 0.0f, 0.0f, 22050.0f}},
        {"digital_low_level", {0.05f, 0.0f, 0.7f, 500.0f, 0.0f, 0.0f, 8000.0f}},
        {"digital_sym_pos", {1.0f, -6.0f, 0.8f, 20.0f, 0.0f, 0.6f, 12000.0f}},
        {"digital_sym_neg", {0.3f, 6.0f, 1.0f, 200.0f, 0.0f, -0.4f, 22050.0f}},
        {"clip", {1.0f, 0.0f, 1.0f, 20.0f, 1.0f, 0.0f, 22050.0f}},
        {"clip_sym", {0.4f, 12.0f, 0.5f, 1000.0f, 0.98f, 0.7f, 3000.0f}},
        {"clip_sym_neg", {0.7f, -3.0f, 1.0f, 20.0f, 1.0f, -1.0f, 20.0f}},
        {"logic", {1.0f, 0.0f, 1.0f, 20.0f, 2.0f, 0.0f, 22050.0f}},
        {"logic_sym", {0.08f, 24.0f, 0.6f, 5000.0f, 2.0f, -0.5f, 10000.0f}},
        {"logic_sym_pos", {0.5f, -24.0f, 1.0f, 20.0f, 2.0f, 1.0f, 22050.0f}},
    };
    ZhTest::PyCheck py;
    for (const auto& c : cases)
    {
        // A new instance for each case keeps filter state from leaking into the next one, which
        // the model would not know about.
        CFXDistortion fx;
        apply(fx, c.p);
        std::vector<float> inL = signal(9000, 1), inR = signal(9000, 2), outL(9000), outR(9000);
        processBlocks(fx, inL, inR, outL, outR);
        std::ostringstream line;
        line << "case " << c.name << " level=" << c.p.level << " gain=" << c.p.gain << " mix=" << c.p.mix
             << " tone=" << c.p.tone << " algo=" << c.p.algo << " sym=" << c.p.sym << " clip=" << c.p.clip
             << " inL=" << py.put(inL) << " inR=" << py.put(inR) << " outL=" << py.put(outL)
             << " outR=" << py.put(outR);
        py.line(line.str());
    }
    // The table is shared by the instances, so one line after the loop is enough for the whole set
    // of cases.
    py.line("table " + py.put(gDist_tbl, kDistTableSize)); // filled by the first instance
    std::string output;
    // The cases were only collected until now; this single run compares them together. The
    // script's output is printed on success too, so its report is in the log.
    EXPECT_TRUE(py.run("distortion_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

TEST(Distortion, HooksTableAndTexts)
{
    EXPECT_STREQ(getPluginName(), "Crunchel");
    EXPECT_EQ(getPluginID(), 0x5863726E); // 'Xcrn'
    EXPECT_FALSE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> fx(createFXInstance());
    EXPECT_STREQ(fx->getEffectName(), "Distortion");
    EXPECT_EQ(fx->getParameterCount(), 7);
    EXPECT_FALSE(fx->getParameterProperty(CFXDistortion::kAlgorithm)->isAutomateable());
    EXPECT_TRUE(fx->getParameterProperty(CFXDistortion::kLevel)->isAutomateable());
    // The same curve as in the thread test below, with index 32000 standing for x = 1: 0.28 * (160
    // + 1) * 1 / (1 + 1 + 159) = 0.28 * 161 / 161 = 0.28.
    EXPECT_NEAR(gDist_tbl[32000], 0.28f, 1e-4f);

    char text[Arvo::kParameterTextSize];
    // 0.97 and 0.98 enclose the point where the row value moves on to the next algorithm, and 3.0
    // lies past the last one, which must give a text instead of a read beyond the names.
    const std::pair<float, const char*> texts[] = {{0.0f, "Digital"},
                                                   {0.97f, "Digital"},
                                                   {0.98f, "Clip Distortion"},
                                                   {2.0f, "Logic"},
                                                   {3.0f, "Index Error"}};
    for (const auto& [value, expected] : texts)
    {
        CFXDistortion::renderAlorithmValue(value, text, true);
        EXPECT_STREQ(text, expected) << value;
    }
    // The selected member function must switch inside setValue, without a process() call in
    // between, and at the same point as the text: 0.98 is clip, 0.97 is digital.
    CFXDistortion d;
    d.getParameterProperty(CFXDistortion::kAlgorithm)->setValue(0.98f);
    EXPECT_EQ(d.getAlgorithm(), &CFXDistortion::processClipDistortion);
    d.getParameterProperty(CFXDistortion::kAlgorithm)->setValue(0.97f);
    EXPECT_EQ(d.getAlgorithm(), &CFXDistortion::processDigitalDistortion);
    d.getParameterProperty(CFXDistortion::kAlgorithm)->setValue(2.0f);
    EXPECT_EQ(d.getAlgorithm(), &CFXDistortion::processAlgoLogic);
}

TEST(Distortion, ContextFromRows)
{
    CFXDistortion fx;
    // Bound by reference on purpose: the checks after each setValue read the live context. With a
    // copy here they would see the values from construction.
    const auto& c = fx.getContext();
    // Loaded defaults: gain 0 dB, mix 1, tone 20 Hz, clip 22050 Hz.
    EXPECT_FLOAT_EQ(c.outputGain, 1.0f);
    EXPECT_FLOAT_EQ(c.mix, 1.0f);
    EXPECT_FLOAT_EQ(c.clipCoeff, 1.0f);
    EXPECT_NEAR(c.toneCoeff, 20.0f / 22050.0f, 1e-9f);
    // The clip limits depend on the symmetry, so it is set to 0 first; the two limits are then
    // mirror images.
    fx.getParameterProperty(CFXDistortion::kSymmetry)->setValue(0.0f);
    EXPECT_FLOAT_EQ(c.logicScale, 3.981072f);
    EXPECT_FLOAT_EQ(c.upperClip, 0.063095726f);
    EXPECT_FLOAT_EQ(c.lowerClip, -0.063095726f);
    fx.getParameterProperty(CFXDistortion::kLevel)->setValue(1.0f);
    EXPECT_NEAR(c.drive, 126.892586f, 1e-4f);
    fx.getParameterProperty(CFXDistortion::kSymmetry)->setValue(-0.5f);
    // Negative symmetry shrinks the upper limit and pushes the lower one towards -1. At -0.5 the
    // upper is 0.0631 * 0.5 = 0.0315 and the lower is -(0.0631 + 0.4685) = -0.5315.
    EXPECT_NEAR(c.upperClip, 0.063095726f * 0.5f, 1e-7f);
    EXPECT_NEAR(c.lowerClip, -(0.063095726f + 0.93690425f * 0.5f), 1e-7f);
    fx.getParameterProperty(CFXDistortion::kTone)->setValue(20000.0f);
    // The tolerance is wider than the 1e-9 used for 20 Hz because floats near 0.907 are about 6e-8
    // apart.
    EXPECT_NEAR(c.toneCoeff, 20000.0f / 22050.0f, 1e-6f);
}

// With the level at 0 the wet path must equal the dry one, so the mix may not matter. The
// tolerance grows with samples above 1, as float rounding does.
TEST(Distortion, LevelZeroPassesTheInputAtAnyMix)
{
    for (float mix : {0.0f, 0.4f, 1.0f})
    {
        CFXDistortion fx;
        apply(fx, {0.0f, 0.0f, mix, 20.0f, 0.0f, 0.0f, 22050.0f});
        std::vector<float> inL = signal(4000, 3), inR = signal(4000, 4), outL(4000), outR(4000);
        processBlocks(fx, inL, inR, outL, outR);
        for (size_t i = 0; i < inL.size(); ++i)
        {
            ASSERT_NEAR(outL[i], inL[i], 1e-6f * std::max(1.0f, std::fabs(inL[i]))) << i << " mix " << mix;
            ASSERT_NEAR(outR[i], inR[i], 1e-6f * std::max(1.0f, std::fabs(inR[i]))) << i;
        }
    }
}

TEST(Distortion, TailAndBypass)
{
    CFXDistortion fx;
    Arvo::CHostTimeInfo time;
    std::vector<float> l(64, 0.0f), r(64, 0.0f), ol(64), orr(64);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    EXPECT_TRUE(fx.isActive()); // counter 0 after construction
    fx.process(in, out, time, 64);
    EXPECT_FALSE(fx.isActive()); // 64 silent frames exceed the tail of 10
    // reset() must not start a new tail: an effect that has gone silent stays inactive until it
    // gets signal.
    fx.reset();
    EXPECT_FALSE(fx.isActive());
    // 60 silent frames follow the loud one, more than the tail of 10, yet the counter must be 0
    // afterwards. One loud frame therefore counts for its whole block.
    l[3] = 0.5f; // one loud frame among silent ones
    fx.process(in, out, time, 64);
    EXPECT_EQ(fx.getTailCounter(), 0);
    EXPECT_TRUE(fx.isActive());

    // Full level makes sure the effect would change the signal if bypass failed. The comparison is
    // exact, since bypass has to copy the samples and not compute them.
    fx.getParameterProperty(CFXDistortion::kLevel)->setValue(1.0f);
    fx.setBypass(true);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = 0.9f * std::sin(0.1f * static_cast<float>(i));
    fx.process(in, out, time, 64);
    EXPECT_EQ(ol, l);
    EXPECT_EQ(orr, r);
}

// A recursive filter feeds its output back, so one NaN kept in its state would spoil the samples
// after it. The first block plants the NaN; the second, with clean input on the same instance, is
// the one checked.
TEST(Distortion, NaNInputDoesNotStickInTheFilters)
{
    CFXDistortion fx;
    apply(fx, {0.7f, 0.0f, 1.0f, 300.0f, 0.0f, 0.0f, 5000.0f});
    Arvo::CHostTimeInfo time;
    std::vector<float> l(256, 0.2f), r(256, 0.2f), ol(256), orr(256);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    l[5] = std::nanf("");
    fx.process(in, out, time, 256);
    l[5] = 0.2f;
    fx.process(in, out, time, 256);
    for (size_t i = 0; i < ol.size(); ++i)
        ASSERT_TRUE(std::isfinite(ol[i])) << i;
}

TEST(Distortion, TableFilledOnceAcrossThreadsAndNoAllocation)
{
    std::vector<std::thread> makers;
    for (int i = 0; i < 4; ++i)
        makers.emplace_back([] { CFXDistortion fx; });
    // The joins must come before the table is read, otherwise the read could race with a
    // constructor still filling it.
    for (auto& t : makers)
        t.join();
    // Index 16000 stands for x = 0.5 in 0.28 * (160 + x) * x / (x * x + 1 + 159 * x), which gives
    // 0.28 * 80.25 / 80.75 = 0.2783.
    EXPECT_NEAR(gDist_tbl[16000], 0.28f * (160.0f + 0.5f) * 0.5f / (0.25f + 1.0f + 159.0f * 0.5f), 1e-4f);

    CFXDistortion fx;
    Arvo::CHostTimeInfo time;
    std::vector<float> l = signal(512, 8), r = l, ol(512), orr(512);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    // Created after the instance and the vectors, so their allocations do not count. Changing the
    // algorithm is inside the watched part and has to be free of allocations as well.
    ZhTest::AllocationWatch watch;
    for (float algo : {0.0f, 1.0f, 2.0f})
    {
        fx.getParameterProperty(CFXDistortion::kAlgorithm)->setValue(algo);
        fx.process(in, out, time, 512);
    }
    EXPECT_EQ(watch.count(), 0);
}
