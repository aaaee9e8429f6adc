// The reverb: its decay control against the decay the model's loop gains give (energy decay curves, with
// the reverb model's reference script), the rows' mapping, hooks and tail, the model's output sample for
// sample at 44.1 kHz, and rates 48 and 96 kHz with a rate change mid-stream and non-finite input.
#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "effects/reverb/ReverbEffect.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"
#include "tests/ipp/TempHome.h"
#include "tests/reverbmodel/ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const ZhTest::TempHome gHome;

void set(CFXReverb& fx, int row, float value)
{
    fx.getParameterProperty(row)->setValue(value);
}

void run(CFXReverb& fx, std::vector<float>& l, std::vector<float>& r, long block)
{
    ZhTest::runInPlace(fx, l, r, block);
}

using ZhTest::firstAbove;
using ZhTest::noise;
} // namespace

// The time control sets the comb gain 0.7 + 0.28 * 5b / (4b + 1), b = 0.7 * time; the impulse response's
// decay curve gives the T60 of eight combs of that gain, with the damping's floor (0.08) in their loops,
// whose loops are 11 samples longer (the swept line at rest, read one late; modulation 0 keeps it there).
TEST(Reverb, DecayTimeFollowsTheTimeControl)
{
    ZhTest::PyCheck py;
    for (float time : {0.0f, 0.3f, 0.6f})
    {
        CFXReverb fx;
        fx.setBlockSize(512);
        set(fx, CFXReverb::kModulation, 0.0f);
        set(fx, CFXReverb::kDamp, 0.0f);
        set(fx, CFXReverb::kPreDelay, 0.0f);
        set(fx, CFXReverb::kMix, 1.0f);
        set(fx, CFXReverb::kTime, time);
        const float b = 0.7f * time;
        EXPECT_NEAR(fx.getModel().getRoomSize(), 0.7f + 0.28f * 5.0f * b / (4.0f * b + 1.0f), 1e-6f);
        std::vector<float> l(44100 * 3, 0.0f), r;
        l[0] = 1.0f;
        r = l;
        run(fx, l, r, 512);
        std::ostringstream line;
        line.precision(9);
        line << "decay time_" << time << " gain=" << fx.getModel().getRoomSize() << " loops=";
        for (int i = 0; i < CReverbModel::kNumCombs; ++i)
            line << (i ? "," : "") << CReverbModel::kCombLengths[i] + 11;
        line << " damp=" << fx.getModel().getDamp() << " tol=0.05 out=" << py.put(l);
        py.line(line.str());
    }
    std::string output;
    EXPECT_TRUE(py.run("reverb_model.py", std::string(ZH_SOURCE_DIR) + "/tests/reverbmodel", &output)) << output;
    std::printf("%s", output.c_str());
}

TEST(Reverb, HooksRowsAndMapping)
{
    EXPECT_STREQ(getPluginName(), "Grimehall");
    EXPECT_EQ(getPluginID(), 0x58677268); // 'Xgrh'
    EXPECT_FALSE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> base(createFXInstance());
    auto& fx = static_cast<CFXReverb&>(*base);
    EXPECT_STREQ(fx.getEffectName(), "Grimehall");
    EXPECT_EQ(fx.getParameterCount(), 7);
    // The editor view: made once, the same view for every later request.
    Pavo::CFXGenericEditor* editor = fx.getEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(fx.getEditor(), editor);
    EXPECT_STREQ(editor->getClassName(), "CFXReverbEditor");
    EXPECT_STREQ(fx.getParameterProperty(1)->getID(), "#FX#kPad1FX0Rev.PreDly");
    EXPECT_EQ(fx.getModValuePRT(6), fx.getModValuePRT(0) + 6);
    EXPECT_EQ(fx.getModValuePRT(7), nullptr);

    // Defaults: time 0.8, 0.8 ms, damp 0.6, no colour, modulation 0.83, width 1, mix 0.2.
    const CReverbModel& m = fx.getModel();
    EXPECT_NEAR(m.getRoomSize(), 0.7f + 0.28f * CFXReverb::roomSetting(0.8f), 1e-6f);
    EXPECT_FLOAT_EQ(m.getTargetPreDelay(), 35.0f);
    EXPECT_FLOAT_EQ(m.getDamp(), 0.4f * 0.8f);
    EXPECT_FLOAT_EQ(m.getModDepth(), 0.83f);
    EXPECT_FLOAT_EQ(m.getDry(), 1.0f);
    EXPECT_FLOAT_EQ(m.getWet(), 0.4f);
    EXPECT_EQ(m.getComb(0, 3).getOffset(), 90625);
    EXPECT_EQ(m.getAllPass(1, 2).getOffset(), 60417);

    set(fx, CFXReverb::kTime, 1.0f);
    EXPECT_NEAR(m.getRoomSize(), 0.958f, 1e-3f);
    set(fx, CFXReverb::kPreDelay, 100.0f);
    EXPECT_FLOAT_EQ(m.getTargetPreDelay(), 4410.0f);
    fx.setSampleRate(96000.0f); // counted at the internal rate whatever the host's
    EXPECT_FLOAT_EQ(m.getTargetPreDelay(), 4410.0f);
    set(fx, CFXReverb::kWidth, 2.0f);
    set(fx, CFXReverb::kMix, 0.5f);
    EXPECT_FLOAT_EQ(m.getWet1(), 1.5f);
    EXPECT_FLOAT_EQ(m.getWet2(), -0.5f);
    set(fx, CFXReverb::kColour, 0.5f);
    EXPECT_FLOAT_EQ(m.getHighPassCoefficient(), 0.25f);

    // Modulation 0: the swept lines rest at their shortest once updated (10 samples combs, 2 all-passes).
    set(fx, CFXReverb::kModulation, 0.0f);
    std::vector<float> l = noise(4096, 1), r = noise(4096, 2);
    run(fx, l, r, 512);
    EXPECT_DOUBLE_EQ(m.getComb(0, 5).getExtraDelay(), 10.0);
    EXPECT_DOUBLE_EQ(m.getAllPass(1, 3).getExtraDelay(), 2.0);

    // reset empties the room but does not end the tail.
    EXPECT_TRUE(fx.isActive());
    fx.reset();
    EXPECT_TRUE(fx.isActive());
    fx.resetTail();
    EXPECT_FALSE(fx.isActive());
}

// When the host transport starts, the room starts empty and its sweeps start again: two instances with
// different pasts render the same passage the same, sample for sample (48 kHz: the converters too).
TEST(Reverb, TransportStartRendersThePassageTheSame)
{
    CFXReverb first, second;
    Arvo::CHostTimeInfo stopped, playing;
    playing.playing = true;
    const size_t pasts[2] = {512 * 94, 512 * 7};
    CFXReverb* fx[2] = {&first, &second};
    for (int k = 0; k < 2; ++k)
    {
        fx[k]->setSampleRate(48000.0f);
        fx[k]->setBlockSize(512);
        std::vector<float> l = noise(pasts[k], 1 + k), r = noise(pasts[k], 3 + k);
        for (size_t at = 0; at < l.size(); at += 512)
        {
            float* ch[2] = {&l[at], &r[at]};
            fx[k]->process(ch, ch, k ? playing : stopped, 512); // the second was playing, then stopped
        }
        if (k) fx[k]->process(nullptr, nullptr, stopped, 0);
        float silence[512] = {}, silenceR[512] = {};
        float* quiet[2] = {silence, silenceR};
        fx[k]->process(quiet, quiet, stopped, 512);
    }
    std::vector<float> a = noise(24576, 5), b = noise(24576, 6), c = a, d = b;
    for (size_t at = 0; at < a.size(); at += 512)
    {
        float* x[2] = {&a[at], &b[at]};
        float* y[2] = {&c[at], &d[at]};
        first.process(x, x, playing, 512);
        second.process(y, y, playing, 512);
    }
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
}

// Host samples that are no signal (non-finite, or beyond +40 dBFS, as the shell's clamp leaves garbage)
// go in as zeros: the output is the same, sample for sample, as for zeros in their place, dry path included.
TEST(Reverb, AbsurdHostSamplesGoInAsZeros)
{
    CFXReverb bad, clean;
    for (CFXReverb* fx : {&bad, &clean})
    {
        fx->setSampleRate(48000.0f);
        fx->setBlockSize(512);
    }
    std::vector<float> l = noise(512 * 20, 7), r = noise(512 * 20, 8), cl = l, cr = r;
    const float absurd[] = {1000.0f, -1000.0f, 100.5f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), -3e38f};
    for (size_t k = 0; k < std::size(absurd); ++k)
    {
        l[600 + 700 * k] = absurd[k];
        r[900 + 700 * k] = absurd[k];
        cl[600 + 700 * k] = 0.0f;
        cr[900 + 700 * k] = 0.0f;
    }
    l[5000] = cl[5000] = 99.0f; // loud, but a signal
    run(bad, l, r, 512);
    run(clean, cl, cr, 512);
    EXPECT_EQ(l, cl);
    EXPECT_EQ(r, cr);
}

// At 44.1 kHz the converters copy: the effect's output is the model's, sample for sample. At 48 and 96 kHz
// and after a rate change mid-stream the pre-delay holds in host time, nothing is allocated while
// processing, and NaN or infinite host samples leave finite output one block later.
TEST(Reverb, RatesAndBadInput)
{
    {
        CFXReverb fx;
        fx.setBlockSize(1024);
        CReverbModel ref(44100, CReverbModel::kModulated);
        ref.setModOffset(CFXReverb::kModOffset);
        ref.setroomsize(CFXReverb::roomSetting(0.8f));
        ref.setPreDelaySamples(35);
        ref.setdamp(0.8f);
        ref.setModDepth(0.83f);
        ref.setwidth(1.0f);
        ref.setdry(1.0f);
        ref.setwet(0.4f);
        ref.mute();
        std::vector<float> l = noise(20000, 3), r = noise(20000, 4), el(20000), er(20000);
        ref.processreplace(l.data(), r.data(), el.data(), er.data(), 20000);
        run(fx, l, r, 1000);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ(l[i], el[i]) << i;
            ASSERT_EQ(r[i], er[i]) << i;
        }
    }

    CFXReverb fx;
    set(fx, CFXReverb::kMix, 1.0f);
    set(fx, CFXReverb::kModulation, 0.0f); // the combs' swept lines rest at 10 samples
    set(fx, CFXReverb::kPreDelay, 50.0f);  // 2205 samples at 44.1 kHz
    for (float rate : {48000.0f, 96000.0f, 44100.0f, 48000.0f})
    {
        fx.setSampleRate(rate);
        fx.setBlockSize(256);
        fx.reset();
        const long onset = 2205 + 1 + 10 + 1 + 1116;
        std::vector<float> l(static_cast<size_t>((onset + 3000) * rate / 44100.0f), 0.0f), r;
        l[0] = 1.0f;
        r = l;
        {
            ZhTest::AllocationWatch watch;
            run(fx, l, r, 256);
            EXPECT_EQ(watch.count(), 0) << rate;
        }
        // The converters add a few samples of delay.
        EXPECT_NEAR(static_cast<double>(firstAbove(l, 1e-6f)), onset * rate / 44100.0, 16.0) << rate;
    }

    fx.setSampleRate(96000.0f);
    fx.setBlockSize(512);
    std::vector<float> l = noise(1024, 5), r = noise(1024, 6);
    l[10] = std::numeric_limits<float>::quiet_NaN();
    r[700] = -std::numeric_limits<float>::infinity();
    run(fx, l, r, 1024); // longer than announced: served in pieces
    std::vector<float> after = noise(4096, 7), afterR = noise(4096, 8);
    run(fx, after, afterR, 512);
    for (size_t i = 512; i < after.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(after[i])) << i;
        ASSERT_TRUE(std::isfinite(afterR[i])) << i;
    }
}
