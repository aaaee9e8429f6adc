// The Jetsweep flanger: its modulated lines against a sample-by-sample simulation (numpy) at several
// rates and across a rate change, a state of the older parameter layout written by our own codec,
// synced rates, the switches and the edges.
#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "core/plugin/BundleHooks.h"
#include "effects/flanger/FXFlanger.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"
#include "tests/fxcommon/EffectRun.h"
#include "tests/fxcommon/FxTestSupport.h"
#include "tests/flanger/LegacyState.h"
#include "tests/ipp/TempHome.h"

#include "widgets/editor/CFXGenericEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// No default preset of the user's reaches these effects.
ZhTest::TempHome gHome;

using F = CFXFlanger;

void set(CFXFlanger& fx, int row, float value)
{
    fx.getParameterProperty(row)->setValue(value);
}
float value(CFXFlanger& fx, int row)
{
    return fx.getParameterProperty(row)->getCurrentValue();
}
} // namespace

TEST(Flanger, HooksTableAndTexts)
{
    EXPECT_STREQ(getPluginName(), "Jetsweep");
    EXPECT_EQ(getPluginID(), 0x586a7377); // 'Xjsw'
    EXPECT_FALSE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> base(createFXInstance());
    auto& fx = static_cast<CFXFlanger&>(*base);
    EXPECT_STREQ(fx.getEffectName(), "Flanger");
    EXPECT_EQ(fx.getParameterCount(), 12);
    // The editor is made once and kept.
    ASSERT_NE(fx.getEditor(), nullptr);
    EXPECT_EQ(fx.getEditor(), fx.getEditor());
    EXPECT_STREQ(fx.getEditor()->getClassName(), "CFXFlangerEditor");
    EXPECT_STREQ(fx.getParameterProperty(F::kMix)->getID(), "#FX#kPad1FX0FlangerMIX!");
    EXPECT_STREQ(fx.getParameterProperty(F::kSpeedSynced)->getID(), "#FX#kPad1FX0FlangerLFOSpeedSnc");
    EXPECT_STREQ(fx.getParameterProperty(F::kGain)->getParamLongName(), "Flanger Phase Output");
    EXPECT_FALSE(fx.getParameterProperty(F::kPhaseFeedback)->isAutomateable());
    EXPECT_EQ(fx.getPPSetup(12), nullptr);
    EXPECT_EQ(fx.getModValuePRT(12), nullptr);
    // Defaults: 2.5 ms + 10, depth 0.96, mix 0.5, unity gain.
    EXPECT_DOUBLE_EQ(fx.getDelayTime(), 12.5);
    EXPECT_FLOAT_EQ(fx.getDepth(), 0.96f);
    EXPECT_FLOAT_EQ(fx.getGain(), 1.0f);
    EXPECT_NEAR(fx.getLFO().getFrequency(), 0.2, 1e-7);

    char text[Arvo::kParameterTextSize];
    Arvo::renderPropertyTextValue(fx.getParameterProperty(F::kSpeedSynced), 13.0f, text, true, true, true);
    EXPECT_STREQ(text, "1/2D");
    Arvo::renderPropertyTextValue(fx.getParameterProperty(F::kSpeedSynced), -3.0f, text, true, true, true);
    EXPECT_STREQ(text, "1/16");
    Arvo::renderPropertyTextValue(fx.getParameterProperty(F::kPhase), 12.25f, text, true, true, true);
    EXPECT_STREQ(text, "12.2");
}

TEST(Flanger, ModulatedLinesMatchTheSimulation)
{
    const struct
    {
        const char* name;
        float rate, time, fb, depth, speed, spread, mix, gain, phase;
        bool pfb, pout;
        float newRate;
    } cases[] = {
        {"defaults", 44100, 2.5f, 0.0f, 0.96f, 0.2f, 0.0f, 0.5f, 1.0f, 0.0f, false, false, 0},
        {"feedback_spread", 48000, 6.0f, 0.8f, 0.7f, 1.7f, 1.0f, 0.7f, 0.9f, 0.0f, true, false, 0},
        {"phase_out_neg_fb", 96000, 20.0f, -0.9f, 0.5f, 4.0f, 0.4f, 0.3f, 1.3f, -90.0f, false, true, 0},
        {"clamped_at_192k", 192000, 50.0f, 0.5f, 0.96f, 8.0f, 0.0f, 1.0f, 1.0f, 45.0f, false, false, 0},
        {"rate_change", 44100, 3.0f, 0.6f, 0.8f, 2.0f, 0.5f, 0.6f, 1.0f, 30.0f, true, true, 96000},
    };
    ZhTest::PyCheck py;
    for (const auto& c : cases)
    {
        CFXFlanger fx;
        fx.setSampleRate(c.rate);
        set(fx, F::kTime, c.time);
        set(fx, F::kFeedback, c.fb);
        set(fx, F::kDepth, c.depth);
        set(fx, F::kSpeed, c.speed);
        set(fx, F::kSpread, c.spread);
        set(fx, F::kMix, c.mix);
        set(fx, F::kGain, c.gain);
        set(fx, F::kPhase, c.phase);
        set(fx, F::kPhaseFeedback, c.pfb ? 1.0f : 0.0f);
        set(fx, F::kPhaseOutput, c.pout ? 1.0f : 0.0f);
        fx.reset();
        std::ostringstream line;
        line.precision(17);
        const double q = fx.getLFO().getStartPhase();
        EXPECT_NEAR(q, c.phase < 0 ? 1.0 + c.phase / 360.0 : c.phase / 360.0, 1e-7);
        auto segment = [&](float rate, unsigned seed)
        {
            // Long enough for the deepest sweep at 192 kHz to reach its clamp at 22050 samples.
            const size_t n = rate > 100000 ? 30000 : 7000;
            std::vector<float> inL = FxTest::noise(n, seed), inR = FxTest::noise(n, seed + 1), outL, outR;
            FxTest::runEffect(fx, inL, inR, outL, outR, 333);
            line << " rate=" << rate << " time=" << value(fx, F::kTime) << " fb=" << fx.getFeedback()
                 << " depth=" << fx.getDepth() << " speed=" << fx.getLFO().getFrequency() << " q=" << q
                 << " spread=" << fx.getSpread() << " mix=" << fx.getMix() << " gain=" << fx.getGain()
                 << " pfb=" << fx.getPhaseFeedback() << " pout=" << fx.getPhaseOutput()
                 << " inL=" << py.put(inL) << " inR=" << py.put(inR) << " outL=" << py.put(outL)
                 << " outR=" << py.put(outR);
        };
        line << "case " << c.name;
        segment(c.rate, 31);
        if (c.newRate > 0)
        {
            // The lines keep their contents; the oscillator restarts at its phase at the new rate.
            fx.setSampleRate(c.newRate);
            segment(c.newRate, 41);
        }
        py.line(line.str());
    }
    std::string output;
    EXPECT_TRUE(py.run("flanger_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

TEST(Flanger, StateOfTheOlderLayout)
{
    std::vector<char> chunk = legacyFlangerChunk("flanger-legacy");
    ASSERT_GT(chunk.size(), 48u);

    CFXFlanger fx;
    set(fx, F::kGain, 1.7f);
    set(fx, F::kSync, 1.0f);
    ASSERT_TRUE(fx.setDataChunk(chunk.data(), long(chunk.size())));
    EXPECT_FLOAT_EQ(value(fx, F::kTime), 7.5f);
    EXPECT_FLOAT_EQ(value(fx, F::kFeedback), -0.5f);
    EXPECT_FLOAT_EQ(value(fx, F::kMix), 0.7f);    // old "FlangerSpread"
    EXPECT_FLOAT_EQ(value(fx, F::kSpeed), 3.25f); // old "FlangerMIX"
    EXPECT_FLOAT_EQ(value(fx, F::kDepth), 0.4f);  // old "FlangerLFOSpeed"
    EXPECT_FLOAT_EQ(value(fx, F::kSpread), 0.6f); // old "FlangerLFODepth", with unfilled number fields
    EXPECT_TRUE(fx.getPhaseFeedback());
    // What the state does not hold goes to its default.
    EXPECT_FLOAT_EQ(value(fx, F::kGain), 1.0f);
    EXPECT_FALSE(fx.isSynced());
    EXPECT_FLOAT_EQ(fx.getMix(), 0.7f);
    EXPECT_NEAR(fx.getLFO().getFrequency(), 3.25, 1e-6);

    // Today's layout comes back unchanged through the same converter.
    char* saved = nullptr;
    long size = 0;
    fx.getDataChunk(&saved, size);
    std::vector<char> mine(saved, saved + size);
    CFXFlanger other;
    ASSERT_TRUE(other.setDataChunk(mine.data(), long(mine.size())));
    for (int row = 0; row < F::kNumRows; ++row)
        EXPECT_EQ(value(other, row), value(fx, row)) << row;

    // A converter for slot 2, index 3 renames old ids of that slot.
    CFXFlanger::CFlangerFXPPIDConverter converter(3, 1, false);
    EXPECT_STREQ(converter.convertID("#FX#kPad2FX3FlangerMIX"), "#FX#kPad2FX3FlangerLFOSpeed!");
    EXPECT_STREQ(converter.convertID("#FX#kPad2FX3FlangerMIX!"), "#FX#kPad2FX3FlangerMIX!");
    EXPECT_STREQ(converter.convertID("#FX#kPad9FX12FlangerLFODepth"), "#FX#kPad2FX3FlangerSpread!");
    EXPECT_STREQ(converter.convertID("_OutputGain"), "_OutputGain");
    EXPECT_STREQ(converter.convertID("#FX#kPadNoNumber"), "");
    CFXFlanger::CFlangerFXPPIDConverter presetConverter(0, 0, true);
    EXPECT_STREQ(presetConverter.convertID("_OutputGain"), ""); // shell ids are ignored in presets

    // A damaged state fails and keeps the settings.
    std::vector<char> broken(chunk.begin(), chunk.begin() + long(chunk.size() - 5));
    EXPECT_FALSE(fx.setDataChunk(broken.data(), long(broken.size())));
    EXPECT_FLOAT_EQ(value(fx, F::kMix), 0.7f);
}

TEST(Flanger, SyncedRatesSwitchesAndMix)
{
    CFXFlanger fx;
    fx.setSampleRate(48000.0f);
    set(fx, F::kSpeedSynced, 22.0f); // 1/4T
    set(fx, F::kSync, 1.0f);
    std::vector<float> z(64, 0.0f), l, r;
    for (float bpm : {120.0f, 87.0f, 174.0f})
    {
        Arvo::CHostTimeInfo time;
        time.tempo = bpm;
        FxTest::runEffect(fx, z, z, l, r, 64, &time);
        const double n = std::floor(60.0 / bpm * 4000.0 * 0.25 * 2.0 / 3.0 * 48.0);
        EXPECT_NEAR(fx.getLFO().getFrequency(), 48000.0 / n, 1e-3) << bpm;
    }
    // Sync off: the free speed, and the oscillator back at its start phase.
    set(fx, F::kSpeed, 1.5f);
    set(fx, F::kSync, 0.0f);
    EXPECT_NEAR(fx.getLFO().getFrequency(), 1.5, 1e-6);
    DSP::Generators::CFastLFO copy = fx.getLFO();
    EXPECT_NEAR(copy.getSample(), std::sin(2 * M_PI * 1.5 / 48000.0), 1e-9);
    // Phase -90 degrees starts the oscillator at three quarters of a cycle.
    set(fx, F::kPhase, -90.0f);
    EXPECT_NEAR(fx.getLFO().getStartPhase(), 0.75, 1e-7);

    // Mix 0.5: dry and wet both at full level. With depth 0 the wet is the input 10.5 ms late.
    set(fx, F::kMix, 0.5f);
    set(fx, F::kDepth, 0.0f);
    set(fx, F::kTime, 0.5f);
    set(fx, F::kFeedback, 0.0f);
    fx.reset();
    std::vector<float> impulse(2000, 0.0f);
    impulse[0] = 1.0f;
    FxTest::runEffect(fx, impulse, impulse, l, r);
    const size_t delay = 504;
    EXPECT_NEAR(l[0], 1.0f, 1e-6f);
    EXPECT_NEAR(l[delay], 1.0f, 1e-6f);
    // Phase feedback flips the right line's feedback only; phase output flips the wet of both.
    set(fx, F::kFeedback, 0.5f);
    set(fx, F::kPhaseFeedback, 1.0f);
    set(fx, F::kPhaseOutput, 1.0f);
    fx.reset();
    FxTest::runEffect(fx, impulse, impulse, l, r);
    EXPECT_NEAR(l[delay], -1.0f, 1e-6f);
    EXPECT_NEAR(r[delay], -1.0f, 1e-6f);
    EXPECT_NEAR(l[2 * delay], -0.5f, 1e-6f);
    EXPECT_NEAR(r[2 * delay], 0.5f, 1e-6f);
}

TEST(Flanger, EdgesSilenceNaNAndNoAllocation)
{
    CFXFlanger fx;
    Arvo::CHostTimeInfo time;
    time.tempo = 133.0f;
    FxTest::expectEdgesAndNoAllocation(fx, time);
    FxTest::expectExtremesStayInside(fx);

    set(fx, F::kFeedback, 0.95f);
    set(fx, F::kSpread, 1.0f);
    set(fx, F::kSpeed, 10.0f);
    FxTest::expectSilenceAndNaNRecovery(fx, 60.0f);
    EXPECT_TRUE(fx.isActive()); // the loop's floor keeps a tail above nothing
}
