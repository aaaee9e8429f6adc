// The Swirlet phaser: its all-pass chain at a frozen sweep against the chain's transfer function
// (scipy lfilter and freqz), the swept chain against a model written from its description, synced
// rates, start phases, state restore and the edges.
#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/params/ParameterText.h"
#include "core/params/PropertyManager.h"
#include "core/plugin/BundleHooks.h"
#include "effects/phaser/FXPhaser.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"
#include "tests/fxcommon/EffectRun.h"
#include "tests/ipp/TempHome.h"

#include "widgets/editor/CFXGenericEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// No default preset of the user's reaches these effects.
ZhTest::TempHome gHome;

using P = CFXPhaser;

void set(CFXPhaser& fx, int row, float value)
{
    fx.getParameterProperty(row)->setValue(value);
}
float value(CFXPhaser& fx, int row)
{
    return fx.getParameterProperty(row)->getCurrentValue();
}
} // namespace

TEST(Phaser, HooksTableAndTexts)
{
    EXPECT_STREQ(getPluginName(), "Swirlet");
    EXPECT_EQ(getPluginID(), 0x5873776c); // 'Xswl'
    EXPECT_FALSE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> base(createFXInstance());
    auto& fx = static_cast<CFXPhaser&>(*base);
    EXPECT_STREQ(fx.getEffectName(), "Phaser");
    EXPECT_EQ(fx.getParameterCount(), 13);
    // The editor is made once and kept.
    ASSERT_NE(fx.getEditor(), nullptr);
    EXPECT_EQ(fx.getEditor(), fx.getEditor());
    EXPECT_STREQ(fx.getEditor()->getClassName(), "CFXPhaserEditor");
    EXPECT_STREQ(fx.getParameterProperty(P::kTime)->getID(), "#FX#kPad1FX0PhaserSpeed");
    EXPECT_STREQ(fx.getParameterProperty(P::kTimeSynced)->getID(), "#FX#kPad1FX0PhaserSpeedSnc");
    EXPECT_STREQ(fx.getParameterProperty(P::kMin)->getParamLongName(), "PhaserMin");
    EXPECT_FALSE(fx.getParameterProperty(P::kGain)->isAutomateable());
    EXPECT_EQ(fx.getPPSetup(13), nullptr);
    EXPECT_EQ(fx.getModValuePRT(13), nullptr);

    // Defaults: the depth row's default lies above its range and is held at 1.
    EXPECT_FLOAT_EQ(fx.channel(0).depth, 0.99f);
    EXPECT_EQ(fx.channel(0).stages, 8);
    EXPECT_FLOAT_EQ(fx.channel(1).feedback, 0.98f * 0.25f);
    EXPECT_FLOAT_EQ(fx.channel(0).rate, 0.2f);
    EXPECT_FALSE(fx.isSynced());

    char text[Arvo::kParameterTextSize];
    Arvo::renderPropertyTextValue(fx.getParameterProperty(P::kTimeSynced), 12.0f, text, true, true, true);
    EXPECT_STREQ(text, "1/4D");
    Arvo::renderPropertyTextValue(fx.getParameterProperty(P::kTimeSynced), 29.0f, text, true, true, true);
    EXPECT_STREQ(text, "32/1T");
    Arvo::renderPropertyTextValue(fx.getParameterProperty(P::kPhase), -90.0f, text, true, true, true);
    EXPECT_STREQ(text, "-90.0");

    // Stages 1 runs 2 all-pass stages, 12 runs 24.
    set(fx, P::kStages, 1.0f);
    EXPECT_EQ(fx.channel(1).stages, 2);
    set(fx, P::kStages, 12.0f);
    EXPECT_EQ(fx.channel(1).stages, 24);
}

// With minimum = maximum the coefficient stands still: the chain is a fixed filter whose response the
// model derives from the stage equations (lfilter on noise, freqz against the impulse response).
TEST(Phaser, FrozenSweepMatchesTheChainsTransferFunction)
{
    const struct
    {
        const char* name;
        float rate, a;
        int stagesParam;
        float feedback, mix, gain;
    } cases[] = {
        {"two_stages", 44100, 0.3f, 1, 0.0f, 1.0f, 1.0f},
        {"eight_fb", 48000, 0.6f, 4, 0.5f, 0.5f, 1.0f},
        {"twentyfour_negfb", 96000, 0.7f, 12, -0.6f, 0.75f, 0.5f},
        {"dry", 44100, 0.5f, 6, 0.9f, 0.0f, 1.5f},
    };
    ZhTest::PyCheck py;
    for (const auto& c : cases)
    {
        CFXPhaser fx;
        fx.setSampleRate(c.rate);
        set(fx, P::kMin, c.a);
        set(fx, P::kMax, c.a);
        set(fx, P::kStages, float(c.stagesParam));
        set(fx, P::kFeedback, c.feedback);
        set(fx, P::kMix, c.mix);
        set(fx, P::kGain, c.gain);
        set(fx, P::kTime, 3.0f); // moving, but min = max holds the coefficient
        fx.reset();
        // The first coefficient is computed on the 20th sample: a short silence, then the signal.
        const size_t lead = 64, n = 6000;
        std::vector<float> inL(lead + n, 0.0f), inR(lead + n, 0.0f), outL, outR;
        const std::vector<float> x = FxTest::noise(n, 11);
        std::copy(x.begin(), x.end(), inL.begin() + long(lead));
        inR[lead] = 1.0f; // the right channel gives the impulse response
        FxTest::runEffect(fx, inL, inR, outL, outR, 500);
        const std::vector<float> yL(outL.begin() + long(lead), outL.end());
        const std::vector<float> yR(outR.begin() + long(lead), outR.end());
        std::ostringstream line;
        line.precision(9);
        line << "frozen " << c.name << " a=" << value(fx, P::kMin) << " stages=" << fx.channel(0).stages
             << " fb=" << fx.channel(0).feedback << " mix=" << value(fx, P::kMix)
             << " gain=" << value(fx, P::kGain) << " x=" << py.put(x) << " y=" << py.put(yL)
             << " h=" << py.put(yR);
        py.line(line.str());
    }
    std::string output;
    EXPECT_TRUE(py.run("phaser_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

// The swept chain sample by sample: triangle oscillators at their start phases, the coefficient
// every 20 samples, depth, offset, feedback and mix; at three rates, and across a rate change.
TEST(Phaser, SweptChainMatchesTheModel)
{
    const struct
    {
        const char* name;
        float rate, speed, depth;
        int stagesParam;
        float spread, phase, feedback, mix, minimum, maximum, offset, newRate;
    } cases[] = {
        {"default_like", 44100, 0.9f, 1.0f, 4, 0.0f, 0.0f, 0.25f, 0.5f, 0.0f, 0.9f, 0.0f, 0},
        {"spread_phase", 48000, 2.5f, 0.6f, 6, 0.5f, -90.0f, 0.6f, 1.0f, 0.1f, 0.95f, 0.3f, 0},
        {"deep_neg", 96000, 7.0f, 0.3f, 12, 1.0f, 135.0f, -0.8f, 0.7f, 0.2f, 0.8f, -0.6f, 0},
        {"rate_change", 44100, 1.5f, 0.8f, 3, 0.25f, 30.0f, 0.4f, 0.8f, 0.05f, 0.9f, 0.1f, 48000},
    };
    ZhTest::PyCheck py;
    for (const auto& c : cases)
    {
        CFXPhaser fx;
        fx.setSampleRate(c.rate);
        set(fx, P::kTime, c.speed);
        set(fx, P::kDepth, c.depth);
        set(fx, P::kStages, float(c.stagesParam));
        set(fx, P::kSpread, c.spread);
        set(fx, P::kPhase, c.phase);
        set(fx, P::kFeedback, c.feedback);
        set(fx, P::kMix, c.mix);
        set(fx, P::kMin, c.minimum);
        set(fx, P::kMax, c.maximum);
        set(fx, P::kOffset, c.offset);
        set(fx, P::kGain, 0.8f);
        fx.reset();
        const size_t n = 8000;
        std::vector<float> inL = FxTest::noise(n, 21), inR = FxTest::noise(n, 22), outL, outR;
        FxTest::runEffect(fx, inL, inR, outL, outR, 300);
        std::ostringstream line;
        line.precision(9);
        auto segment = [&](float rate)
        {
            line << " rate=" << rate << " speed=" << fx.channel(0).rate << " depth=" << fx.channel(0).depth
                 << " stages=" << fx.channel(0).stages << " q1=" << fx.channel(0).startPhase
                 << " q2=" << fx.channel(1).startPhase << " fb=" << fx.channel(0).feedback
                 << " mix=" << value(fx, P::kMix) << " lo=" << fx.channel(0).minimum
                 << " hi=" << fx.channel(0).maximum << " offset=" << fx.channel(0).offset
                 << " amount=" << fx.channel(0).lfoAmount << " gain=0.8"
                 << " inL=" << py.put(inL) << " inR=" << py.put(inR) << " outL=" << py.put(outL)
                 << " outR=" << py.put(outR);
        };
        line << "swept " << c.name;
        segment(c.rate);
        if (c.newRate > 0)
        {
            // The rate changes mid-stream: the chains start again from silence at the new rate.
            fx.setSampleRate(c.newRate);
            inL = FxTest::noise(n, 23);
            inR = FxTest::noise(n, 24);
            FxTest::runEffect(fx, inL, inR, outL, outR, 256);
            segment(c.newRate);
        }
        py.line(line.str());
    }
    std::string output;
    EXPECT_TRUE(py.run("phaser_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

TEST(Phaser, SyncedRatesFollowTempoAndSampleRate)
{
    // rate = fs / floor(ms * fs / 1000), ms = 60 / bpm * 4000 * note share (x 1.5 dotted, x 2/3 triplet).
    const struct
    {
        int index;
        float bpm, fs;
        double expected;
    } cases[] = {
        {12, 120, 44100, 44100.0 / 33075.0}, // 1/4D
        {2, 120, 48000, 2.0},                // 1/4
        {22, 90, 96000, 96000.0 / 42666.0},  // 1/4T: 444.44 ms
        {4, 133, 44100, 44100.0 / 79578.0},  // 1/1: 1804.51 ms
        {0, 174, 88200, 88200.0 / 7603.0},   // 1/16: 86.207 ms
    };
    for (const auto& c : cases)
    {
        CFXPhaser fx;
        fx.setSampleRate(c.fs);
        set(fx, P::kTimeSynced, float(c.index));
        set(fx, P::kSync, 1.0f);
        // The tempo arrives with a block, as from a host.
        std::vector<float> z(64, 0.0f), l, r;
        Arvo::CHostTimeInfo time;
        time.tempo = c.bpm;
        FxTest::runEffect(fx, z, z, l, r, 64, &time);
        EXPECT_NEAR(fx.channel(0).lfo.getFrequency(), c.expected, 1e-4 * c.expected) << c.index;
        EXPECT_EQ(fx.channel(1).lfo.getFrequency(), fx.channel(0).lfo.getFrequency());
    }
    // Blocks without a usable tempo keep the last one; sync off returns to the free rate.
    CFXPhaser fx;
    set(fx, P::kTimeSynced, 2.0f);
    set(fx, P::kSync, 1.0f);
    EXPECT_NEAR(fx.channel(0).rate, 2.0f, 1e-6f); // 1/4 at the initial 120 bpm
    std::vector<float> z(64, 0.0f), l, r;
    for (float none : {0.0f, 1.0f, -60.0f, NAN, INFINITY})
    {
        Arvo::CHostTimeInfo time;
        time.tempo = none;
        FxTest::runEffect(fx, z, z, l, r, 64, &time);
        EXPECT_NEAR(fx.channel(0).rate, 2.0f, 1e-6f) << none;
    }
    Arvo::CHostTimeInfo time;
    time.tempo = 60.0f;
    time.samplePosition = 1000.0;
    FxTest::runEffect(fx, z, z, l, r, 64, &time);
    EXPECT_NEAR(fx.channel(0).rate, 1.0f, 1e-6f);
    EXPECT_EQ(fx.getSamplesToBoundary(), 44100 - 1000 - 64); // 1/4 at 60 bpm, counted down in the block
    set(fx, P::kSync, 0.0f);
    EXPECT_FLOAT_EQ(fx.channel(0).rate, 0.2f);
}

TEST(Phaser, StartPhasesMixAndGainGlide)
{
    CFXPhaser fx;
    // Spread 0.5 with phase 0: channel 2 a quarter cycle after channel 1.
    set(fx, P::kSpread, 0.5f);
    EXPECT_FLOAT_EQ(fx.channel(0).startPhase, 0.0f);
    EXPECT_FLOAT_EQ(fx.channel(1).startPhase, 0.25f);
    // Phase -90 degrees starts channel 1 at three quarters of a cycle.
    set(fx, P::kPhase, -90.0f);
    EXPECT_FLOAT_EQ(fx.channel(0).startPhase, 0.75f);
    EXPECT_NEAR(fx.channel(1).startPhase, 0.0f, 1e-6f);
    fx.reset();
    // The first oscillator value after a reset is one step on from three quarters of a cycle.
    const double step = 4.0 * fx.channel(0).rate / 44100.0;
    DSP::Generators::CFastLFO copy = fx.channel(0).lfo;
    EXPECT_NEAR(copy.getSample(), -1.0 + step, 1e-9);

    // Mix 0: the dry input times the gain; mix 1: the chain alone.
    set(fx, P::kMix, 0.0f);
    set(fx, P::kGain, 1.5f);
    fx.reset();
    std::vector<float> x = FxTest::noise(1000, 3), l, r;
    FxTest::runEffect(fx, x, x, l, r);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_FLOAT_EQ(l[i], x[i] * 1.5f) << i;

    // The gain glides by 0.005 of the distance per sample.
    set(fx, P::kGain, 0.5f);
    std::vector<float> ones(200, 1.0f);
    FxTest::runEffect(fx, ones, ones, l, r);
    const double k = std::pow(0.995, 200.0);
    EXPECT_NEAR(fx.getGain(), 0.5 + 1.0 * k, 1e-5);
    EXPECT_NEAR(l.back(), fx.getGain(), 1e-6);
}

TEST(Phaser, StateRestoreAndMalformedChunks)
{
    CFXPhaser fx;
    set(fx, P::kSync, 1.0f);
    set(fx, P::kPhase, 45.0f);
    set(fx, P::kStages, 9.0f);
    char* chunk = nullptr;
    long size = 0;
    fx.getDataChunk(&chunk, size);
    ASSERT_GT(size, 0);
    const std::vector<char> saved(chunk, chunk + size);

    // A state that holds the stages alone: sync and phase come back at their defaults.
    Arvo::CPropertyManager partial;
    const Arvo::ParameterPropertySetup stagesOnly = {
        "#FX#kPad1FX0PhaserStages", "Phaser Stages", "PhaserMStg", 1, 12, 3, 3, true, 0, 13, 0};
    ASSERT_NE(partial.CreateProperty(&stagesOnly), nullptr);
    char* partialChunk = nullptr;
    const long partialSize = partial.getChunk(&partialChunk);
    std::vector<char> p(partialChunk, partialChunk + partialSize);
    ASSERT_TRUE(fx.setDataChunk(p.data(), long(p.size())));
    EXPECT_FALSE(fx.isSynced());
    EXPECT_EQ(value(fx, P::kPhase), 0.0f);
    EXPECT_EQ(value(fx, P::kStages), 3.0f);
    EXPECT_FLOAT_EQ(fx.channel(0).startPhase, 0.0f);

    std::vector<char> reload = saved;
    ASSERT_TRUE(fx.setDataChunk(reload.data(), long(reload.size())));
    EXPECT_TRUE(fx.isSynced());
    EXPECT_EQ(value(fx, P::kStages), 9.0f);
    EXPECT_FLOAT_EQ(fx.channel(0).startPhase, 0.125f);

    // Damaged chunks fail and leave the settings as they were.
    set(fx, P::kPhase, -30.0f);
    std::vector<char> broken = saved;
    broken.resize(broken.size() / 2);
    EXPECT_FALSE(fx.setDataChunk(broken.data(), long(broken.size())));
    EXPECT_FALSE(fx.setDataChunk(nullptr, 10));
    std::vector<char> junk(100, 'x');
    EXPECT_FALSE(fx.setDataChunk(junk.data(), long(junk.size())));
    EXPECT_TRUE(fx.isSynced());
    EXPECT_EQ(value(fx, P::kPhase), -30.0f);
}

TEST(Phaser, EdgesSilenceNaNAndNoAllocation)
{
    CFXPhaser fx;
    Arvo::CHostTimeInfo time;
    time.tempo = 97.0f;
    FxTest::expectEdgesAndNoAllocation(fx, time);
    FxTest::expectExtremesStayInside(fx);
    fx.reset();
    EXPECT_FALSE(fx.isActive()); // after a reset, inactive until it sounds
    std::vector<float> x = FxTest::noise(256, 4), l, r;
    FxTest::runEffect(fx, x, x, l, r);
    EXPECT_TRUE(fx.isActive());

    set(fx, P::kStages, 12.0f);
    set(fx, P::kFeedback, 1.0f);
    set(fx, P::kMix, 1.0f);
    FxTest::expectSilenceAndNaNRecovery(fx, 60.0f);
}

TEST(Phaser, PlaybackRestartsTheSweep)
{
    // However long the effect idled with the transport stopped, playback from the start sounds the same.
    std::vector<float> x = FxTest::noise(20000, 12), outA, outB, l, r;
    for (int idle : {3, 17})
    {
        CFXPhaser fx;
        fx.setSampleRate(48000.0f);
        set(fx, P::kStages, 9.0f);
        set(fx, P::kFeedback, 0.9f);
        FxTest::runEffect(fx, x, x, l, r);
        fx.reset();
        std::vector<float> z(size_t(512 * idle), 0.0f);
        Arvo::CHostTimeInfo time;
        time.tempo = 120.0f;
        FxTest::runEffect(fx, z, z, l, r, 512, &time);
        time.playing = true;
        time.samplePosition = 0.0;
        FxTest::runEffect(fx, x, x, idle == 3 ? outA : outB, r, 512, &time);
    }
    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        worst = std::max(worst, double(std::fabs(outA[i] - outB[i])));
    EXPECT_LT(worst, 1e-6);
}
