// The Wobblix multi-modulation effect: its four modes against a simulation written from their
// description (numpy) at several rates and across a rate change; table and texts; synced rates at
// several tempos and rates; the bar grid; note retriggers; and the edges.
#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "core/plugin/BundleHooks.h"
#include "effects/modulation/FXModMaster.h"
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

using M = CFXModMaster;

// Takes the value in the parameter's own units, such as 100 for the top rate or 3 for the last
// mode, not a position from 0 to 1.
void set(CFXModMaster& fx, int row, float value)
{
    fx.getParameterProperty(row)->setValue(value);
}
// Reads back what the property holds, so the simulation below is given the effect's value and not
// the number the test wrote.
float value(CFXModMaster& fx, int row)
{
    return fx.getParameterProperty(row)->getCurrentValue();
}
std::string text(CFXModMaster& fx, int row, float v)
{
    char t[Arvo::kParameterTextSize];
    Arvo::renderPropertyTextValue(fx.getParameterProperty(row), v, t, true, true, true);
    return t;
}
} // namespace

TEST(ModMaster, HooksTableAndTexts)
{
    EXPECT_STREQ(getPluginName(), "Wobblix");
    EXPECT_EQ(getPluginID(), 0x58776278); // 'Xwbx'
    EXPECT_FALSE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> base(createFXInstance());
    // The cast is unchecked and fx only borrows the object; base keeps ownership until the test
    // ends.
    auto& fx = static_cast<CFXModMaster&>(*base);
    EXPECT_STREQ(fx.getEffectName(), "Wobblix");
    EXPECT_EQ(fx.getParameterCount(), 12);
    // The editor is made once and kept.
    ASSERT_NE(fx.getEditor(), nullptr);
    EXPECT_EQ(fx.getEditor(), fx.getEditor());
    EXPECT_STREQ(fx.getEditor()->getClassName(), "CFXModMasterEditor");
    EXPECT_STREQ(fx.getParameterProperty(M::kLfoToRate)->getID(), "#FX#kPad1FX0RingModLFOStrth");
    EXPECT_FALSE(fx.getParameterProperty(M::kLfoSync)->isAutomateable());
    // Rows run from 0 to 11, so 12 is the first index past the table and has to give null from
    // both lookups.
    EXPECT_EQ(fx.getPPSetup(12), nullptr);
    EXPECT_EQ(fx.getModValuePRT(12), nullptr);
    EXPECT_EQ(fx.getMode(), M::kRingMod); // the default row
    EXPECT_STREQ(mode_items[3], "FrqM.Nasty");
    EXPECT_STREQ(shape_items[5], "AbsDblSin");

    EXPECT_EQ(text(fx, M::kLfoShape, 3.0f), "Ramp Up");
    EXPECT_EQ(text(fx, M::kLfoShape, 5.0f), "AbsDblSine");
    char shape[64];
    renderLFOShapeText_with_ramp(6.0f, shape, true);
    // The renderer knows one shape more than the six the menu offers: 6 still has a name, and 7
    // yields an empty string.
    EXPECT_STREQ(shape, "RandomSqr");
    renderLFOShapeText_with_ramp(7.0f, shape, true);
    EXPECT_STREQ(shape, "");
    // Decimals shrink as the rate grows: 0.5 is shown with three, 12.345 with two and rounded to
    // 12.35.
    EXPECT_EQ(text(fx, M::kLfoRate, 0.5f), "0.500Hz");
    EXPECT_EQ(text(fx, M::kLfoRate, 12.345f), "12.35Hz");
    set(fx, M::kLfoSync, 1.0f);
    // With sync on, the same row prints a note length instead of Hz. The top step is reached only
    // at exactly 100; 99.9 already falls to the one before it.
    EXPECT_EQ(text(fx, M::kLfoRate, 100.0f), "1/16D");
    EXPECT_EQ(text(fx, M::kLfoRate, 99.9f), "1/8D");
    EXPECT_EQ(text(fx, M::kLfoRate, 0.0f), "4/1");
    char t[64];
    CFXModMaster::render_sync_speed(nullptr, t, true, nullptr, 1.0f);
    // With null pointers in place of its objects the renderer still fills the buffer, with
    // "Error".
    EXPECT_STREQ(t, "Error");

    // Sync indexes: 23 x the knob position of the curve-50 row.
    EXPECT_EQ(CFXModMaster::syncIndex(100.0f), 23);
    // The index is truncated, not rounded, so anything short of the end stop stays at 22.
    EXPECT_EQ(CFXModMaster::syncIndex(99.99f), 22);
    EXPECT_EQ(CFXModMaster::syncIndex(0.0f), 0);
    // 23 x 1.02 / 2 is 11.73, which truncates to 11. The synced rate case in the next test relies
    // on the same index for a rate of 2.
    EXPECT_EQ(CFXModMaster::syncIndex(2.0f), int(23.0 * 1.02 / 2.0));
}

TEST(ModMaster, ModesMatchTheSimulation)
{
    // One row is one simulated run: sample rate, then the settings in parameter units. A newRate
    // of 0 means a single segment; any positive value adds a second one at that sample rate.
    const struct
    {
        const char* name;
        const char* mode;
        int modeIndex;
        float rate, freq, strength, l2r, l2s, phase, lrate, offset, mix, newRate;
    } cases[] = {
        {"ring_swept", "ring", M::kRingMod, 44100, 0.3f, 0.9f, 0.4f, 0.1f, 0.0f, 2.0f, 0.0f, 1.0f, 0},
        {"ring_rate_change", "ring", M::kRingMod, 48000, 0.5f, 0.6f, 0.0f, 0.3f, 0.25f, 5.0f, 0.5f, 0.7f,
         96000},
        {"pan", "pan", M::kAutoPan, 44100, 0.6f, 0.8f, 0.2f, 0.2f, 0.1f, 3.0f, -0.4f, 0.9f, 0},
        {"freqmod", "fm", M::kFreqMod, 48000, 0.08f, 0.5f, 0.02f, 0.3f, 0.0f, 4.0f, 0.2f, 1.0f, 0},
        {"freqmod_rate_change", "fm", M::kFreqMod, 44100, 0.1f, 0.4f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.8f,
         96000},
        {"nasty", "nasty", M::kFreqModNasty, 96000, 0.05f, 0.7f, 0.03f, 0.0f, 0.0f, 6.0f, 0.0f, 1.0f, 0},
    };
    // Collects the case lines and sample buffers of all runs; the model is started once, after the
    // loop.
    ZhTest::PyCheck py;
    for (const auto& c : cases)
    {
        CFXModMaster fx;
        fx.setSampleRate(c.rate);
        set(fx, M::kMode, float(c.modeIndex));
        set(fx, M::kFrequency, c.freq);
        set(fx, M::kStrength, c.strength);
        set(fx, M::kLfoToRate, c.l2r);
        set(fx, M::kLfoToStrength, c.l2s);
        set(fx, M::kLfoPhase, c.phase);
        set(fx, M::kLfoRate, c.lrate);
        set(fx, M::kLfoOffset, c.offset);
        set(fx, M::kMix, c.mix);
        // Reset once, after all settings are in place. The test does not reset between the
        // segments, so a rate change is checked on an effect that has already been running.
        fx.reset();
        std::ostringstream line;
        // Seventeen significant digits carry a double through text unchanged, so the model
        // computes with the same numbers as the effect.
        line.precision(17);
        line << "case " << c.name << " mode=" << c.mode;
        // The offset leaves less room for the swing: for a setting of 0.5, t is 0.45, so the model
        // gets a scale of 0.55 and an offset of 0.225. The sign survives only in the offset.
        const float t = 0.9f * value(fx, M::kLfoOffset);
        auto segment = [&](float rate, unsigned seed)
        {
            // 6000 samples are 13 blocks of 441 and 267 left over, so the length is no whole
            // number of blocks.
            const size_t n = 6000;
            // Left and right get different seeds, so swapped or merged channels cannot match the
            // model.
            std::vector<float> inL = FxTest::noise(n, seed), inR = FxTest::noise(n, seed + 1), outL, outR;
            // The settings are read before the run, as the model needs the state the segment
            // starts from. Phase, LFO rate and the ring modulator's depth and gate come from the
            // running objects, not from the parameter rows.
            line << " rate=" << rate << " block=441 freq=" << value(fx, M::kFrequency)
                 << " str=" << value(fx, M::kStrength) << " l2r=" << value(fx, M::kLfoToRate)
                 << " l2s=" << value(fx, M::kLfoToStrength) << " q=" << fx.getModLFO().getStartPhase()
                 << " lrate=" << fx.getModLFO().getFrequency() << " scale=" << 1.0f - std::fabs(t)
                 << " offset=" << 0.5f * t << " mix=" << value(fx, M::kMix)
                 << " ringdepth=" << fx.getRingMod().getDepth() << " ringgate=" << fx.getRingMod().getGate();
            FxTest::runEffect(fx, inL, inR, outL, outR, 441);
            line << " inL=" << py.put(inL) << " inR=" << py.put(inR) << " outL=" << py.put(outL)
                 << " outR=" << py.put(outR);
        };
        segment(c.rate, 71);
        if (c.newRate > 0)
        {
            // Same instance, new rate: coefficients and phase steps have to be right again without
            // building a new effect.
            fx.setSampleRate(c.newRate);
            segment(c.newRate, 81);
        }
        py.line(line.str());
    }
    std::string output;
    EXPECT_TRUE(py.run("modmaster_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

// The first half checks the LFO frequency from tempo and note length; the second drives one effect
// through grid, note and tempo changes, so each step there depends on the ones before.
TEST(ModMaster, SyncedRatesAndTheBarGrid)
{
    // The oscillator's rate of sync index k at a tempo: its period in beats is the note's.
    const struct
    {
        float rate, bpm, fs;
        int index;
        // Length of one LFO cycle in beats. A dotted sixteenth is 0.375 beats; at 120 bpm, 2 beats
        // a second, that makes 2 / 0.375 = 5.33 Hz.
        double beats;
    } cases[] = {
        {100.0f, 120, 44100, 23, 0.375}, {0.0f, 90, 48000, 0, 16.0}, {2.0f, 140, 96000, 11, 8.0 / 3.0}};
    for (const auto& c : cases)
    {
        CFXModMaster fx;
        fx.setSampleRate(c.fs);
        set(fx, M::kLfoRate, c.rate);
        set(fx, M::kLfoSync, 1.0f);
        ASSERT_EQ(CFXModMaster::syncIndex(value(fx, M::kLfoRate)), c.index);
        std::vector<float> z(64, 0.0f), l, r;
        Arvo::CHostTimeInfo time;
        time.tempo = c.bpm;
        // The tempo arrives with the block, so one has to be processed before the frequency is
        // read.
        FxTest::runEffect(fx, z, z, l, r, 64, &time);
        EXPECT_NEAR(fx.getModLFO().getFrequency(), c.bpm / 60.0 / c.beats, 1e-9) << c.index;
    }

    // Playing and synced: the oscillator restarts on the grid. 1/4 at 120 bpm is 22050 samples; a block
    // starting 1000 samples into a period restarts it 21050 samples later.
    CFXModMaster fx;
    set(fx, M::kLfoRate, 0.6f);
    ASSERT_EQ(CFXModMaster::syncIndex(value(fx, M::kLfoRate)), 5); // "1/4"
    set(fx, M::kLfoSync, 1.0f);
    Arvo::CHostTimeInfo time;
    time.tempo = 120.0f;
    time.playing = true;
    // Three whole periods plus 1000 samples. No sample rate is set here, so the figures hold for
    // the effect's default of 44100.
    time.samplePosition = 22050.0 * 3 + 1000.0;
    std::vector<float> z(512, 0.0f), l, r;
    FxTest::runEffect(fx, z, z, l, r, 512, &time);
    // The countdown is read after the block, which has already used up 512 of the 21050 samples,
    // leaving 20538.
    EXPECT_EQ(fx.getRetriggerCountdown(), 21050 - 512);
    // Stopped: no grid; MIDI retriggers still work.
    time.playing = false;
    FxTest::runEffect(fx, z, z, l, r, 512, &time);
    set(fx, M::kLfoRetrigger, 1.0f);
    // The last argument is the note's sample position within the next block, and it becomes the
    // countdown.
    fx.processMidiNoteEvent(true, 60, 1.0f, 100);
    EXPECT_EQ(fx.getRetriggerCountdown(), 100);
    // A second held note does not retrigger in mode 1; every note does in mode 2.
    FxTest::runEffect(fx, z, z, l, r, 512, &time);
    fx.processMidiNoteEvent(true, 62, 1.0f, 30);
    // The block above ran past the first retrigger, so the countdown is negative. Had the second
    // note counted, it would read 30.
    EXPECT_LT(fx.getRetriggerCountdown(), 0);
    set(fx, M::kLfoRetrigger, 2.0f);
    fx.processMidiNoteEvent(true, 64, 1.0f, 30);
    EXPECT_EQ(fx.getRetriggerCountdown(), 30);
    EXPECT_EQ(fx.getHeldNotes(), 3);
    // Five releases of one key against three held notes: the count falls per event, whichever key
    // it names, and stops at 0 instead of going negative.
    for (int i = 0; i < 5; ++i)
        fx.processMidiNoteEvent(false, 60, 0.0f, 0);
    EXPECT_EQ(fx.getHeldNotes(), 0);
    // The retrigger restarts the oscillator at exactly that sample: the sample after it is the first
    // of a fresh cycle.
    set(fx, M::kLfoSync, 0.0f);
    set(fx, M::kLfoRate, 1.0f);
    fx.processMidiNoteEvent(true, 60, 1.0f, 43);
    // Position 43 is the last sample of a 44-sample block, so the value read afterwards lies just
    // one step into the new cycle.
    std::vector<float> z44(44, 0.0f);
    FxTest::runEffect(fx, z44, z44, l, r, 44, &time);
    // One step of a 1 Hz sine at 44100 is about 1.42e-4, times 0.9 about 1.28e-4. The tolerance is
    // a thousandth of that, so a restart one sample off fails.
    EXPECT_NEAR(fx.getLfoValue(), float(std::sin(2 * M_PI * 1.0 / 44100.0)) * 0.9f, 1e-7);
    // No tempo: no period, no grid, nothing breaks.
    time.playing = true;
    // A period computed from this tempo would divide by zero, so the grid has to be skipped.
    time.tempo = 0.0f;
    set(fx, M::kLfoSync, 1.0f);
    FxTest::runEffect(fx, z, z, l, r, 512, &time);
    EXPECT_TRUE(FxTest::allFinite(l));
}

TEST(ModMaster, GatesShapesMixAndEdges)
{
    // "Mod Freq." 0 without modulation: the ring modulator and AutoPan fade out, the output is the input.
    for (int mode : {int(M::kRingMod), int(M::kAutoPan)})
    {
        CFXModMaster fx;
        set(fx, M::kMode, float(mode));
        set(fx, M::kFrequency, 0.0f);
        set(fx, M::kLfoToRate, 0.0f);
        set(fx, M::kStrength, 1.0f);
        std::vector<float> x = FxTest::noise(44100 * 3, 3), l, r;
        FxTest::runEffect(fx, x, x, l, r);
        // The second pass gives the fade another three seconds; only the very last sample is
        // compared, when it has died away.
        FxTest::runEffect(fx, x, x, l, r);
        EXPECT_NEAR(l.back(), x.back(), 1e-4f) << mode;
    }
    // Shape 3 runs the saw inverted; 2 runs it plain.
    CFXModMaster a, b;
    set(a, M::kLfoShape, 2.0f);
    set(b, M::kLfoShape, 3.0f);
    // Both shapes use the same generator, so the inversion has to happen outside it and shows only
    // in getLfoValue().
    EXPECT_EQ(a.getModLFO().getShape(), DSP::Generators::CFastLFO::kSaw);
    EXPECT_EQ(b.getModLFO().getShape(), DSP::Generators::CFastLFO::kSaw);
    std::vector<float> z(440, 0.0f), l, r;
    FxTest::runEffect(a, z, z, l, r);
    FxTest::runEffect(b, z, z, l, r);
    EXPECT_NEAR(a.getLfoValue(), -b.getLfoValue(), 1e-7f);
    // Without this, two oscillators stuck at zero would pass the mirror check.
    EXPECT_NE(a.getLfoValue(), 0.0f);

    // Mix 0: the input, in every mode.
    for (int mode = 0; mode < 4; ++mode)
    {
        CFXModMaster fx;
        set(fx, M::kMode, float(mode));
        set(fx, M::kMix, 0.0f);
        std::vector<float> x = FxTest::noise(2000, 4), y = FxTest::noise(2000, 5);
        FxTest::runEffect(fx, x, y, l, r);
        // Compared without tolerance: at mix 0 the samples have to come through unchanged. The two
        // inputs differ, so swapped channels would show.
        EXPECT_EQ(l, x) << mode;
        EXPECT_EQ(r, y) << mode;
    }

    CFXModMaster fx;
    Arvo::CHostTimeInfo time;
    time.tempo = 133.0f;
    time.playing = true;
    FxTest::expectEdgesAndNoAllocation(fx, time);
    FxTest::expectExtremesStayInside(fx);

    for (int mode = 0; mode < 4; ++mode)
    {
        set(fx, M::kMode, float(mode));
        set(fx, M::kStrength, 1.0f);
        set(fx, M::kLfoToRate, 0.5f);
        // The loop keeps using the instance that went through the edge and extreme runs, setting
        // just three rows again for each mode.
        FxTest::expectSilenceAndNaNRecovery(fx, 15.0f);
    }
}
