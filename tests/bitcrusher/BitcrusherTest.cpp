// The bitcrusher: engine and effect against a float32 model of the description (numpy) with closed forms
// for the quantisation steps and the hold lengths, the edges the description lists, the rows and hooks.
#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "effects/bitcrusher/BitcrusherEffect.h"
#include "effects/bitcrusher/BitcrusherEngine.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"
#include "tests/ipp/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const ZhTest::TempHome gHome;

// Noise of up to 0.6 plus a slow sine of up to 0.4 stays within full scale. The same seed gives
// the same signal again, which lets separate instances be fed alike.
std::vector<float> signal(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = 0.6f * d(rng) + 0.4f * std::sin(0.01f * static_cast<float>(i));
    return v;
}

void set(CFXBitcrusher& fx, int row, float value)
{
    fx.getParameterProperty(row)->setValue(value);
}

// Feeds the whole signal through in host-sized blocks. The last block takes what is left: 12000
// samples at 512 are 23 full blocks and one of 224. All four vectors need the length of inL, and a
// block of 0 would loop for ever.
void run(CFXBitcrusher& fx, std::vector<float>& inL, std::vector<float>& inR, std::vector<float>& outL,
         std::vector<float>& outR, size_t block)
{
    Arvo::CHostTimeInfo time;
    for (size_t at = 0; at < inL.size(); at += block)
    {
        const long n = static_cast<long>(std::min(block, inL.size() - at));
        float* in[2] = {&inL[at], &inR[at]};
        float* out[2] = {&outL[at], &outR[at]};
        fx.process(in, out, time, n);
    }
}
} // namespace

TEST(Bitcrusher, MatchesTheModelAndClosedForms)
{
    // Block sizes from 64 to 4096 put the block edges at different places in a hold, so a hold
    // that did not carry over from one process call to the next would miss the model.
    const struct
    {
        const char* name;
        float bits, rate, mix, fs;
        size_t block;
    } cases[] = {
        {"transparent", 1.0f, 44100.0f, 1.0f, 44100.0f, 512},
        {"two_levels_100hz", 0.0f, 100.0f, 1.0f, 44100.0f, 512},
        {"mid", 0.5f, 24000.0f, 0.7f, 48000.0f, 300},
        {"fine_steps_88k", 0.9f, 8000.0f, 1.0f, 88200.0f, 64},
        {"every_second_88k", 0.2f, 44100.0f, 1.0f, 88200.0f, 1000},
        {"dry_96k", 0.3f, 3000.0f, 0.0f, 96000.0f, 128},
        {"coarse_192k", 0.05f, 150.0f, 1.0f, 192000.0f, 4096},
    };
    ZhTest::PyCheck py;
    for (const auto& c : cases)
    {
        CFXBitcrusher fx;
        fx.setSampleRate(c.fs);
        set(fx, CFXBitcrusher::kBits, c.bits);
        set(fx, CFXBitcrusher::kRate, c.rate);
        set(fx, CFXBitcrusher::kMix, c.mix);
        std::vector<float> inL = signal(12000, 1), inR = signal(12000, 2), outL(12000), outR(12000);
        run(fx, inL, inR, outL, outR, c.block);
        // The values the effect reads back from its properties (the normalised round trip).
        const float bits = fx.getParameterProperty(0)->getCurrentValue();
        const float rate = fx.getParameterProperty(1)->getCurrentValue();
        const float mix = fx.getParameterProperty(2)->getCurrentValue();
        std::ostringstream line;
        // Nine significant digits bring a float32 back exactly, so the model computes with the
        // very values the effect had.
        line.precision(9);
        line << "case " << c.name << " bits=" << bits << " rate=" << rate << " mix=" << mix << " fs=" << c.fs
             << " inL=" << py.put(inL) << " inR=" << py.put(inR) << " outL=" << py.put(outL)
             << " outR=" << py.put(outR);
        py.line(line.str());
        if (c.bits == 1.0f && c.rate == 44100.0f && c.fs == 44100.0f)
        {
            EXPECT_EQ(outL, inL); // transparent
        }
        if (c.mix == 0.0f)
        {
            EXPECT_EQ(outR, inR);
        }
    }
    std::string output;
    // The script runs once, after every case has been written, and its report is printed on
    // success too.
    EXPECT_TRUE(py.run("crusher_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

// The description's own figures: levels 16002 and 2 at the bit ends, hold increments 1 and about 0.01015,
// two levels quantise 0.7 to 0.5 and -0.7 to -0.5 (toward zero), rate 44100 at 88.2 kHz holds two samples.
TEST(Bitcrusher, EngineFiguresAndEdges)
{
    // The engine without the effect around it. Settings carry over from step to step, so the order
    // of the calls matters.
    libFX::libFXBitcrusher e;
    e.setSampleRate(44100.0f);
    e.setParameter(libFX::libFXBitcrusher::kBits, 1.0f);
    EXPECT_FLOAT_EQ(e.getLevels(), 16002.0f);
    e.setParameter(libFX::libFXBitcrusher::kBits, 0.0f);
    EXPECT_FLOAT_EQ(e.getLevels(), 2.0f);
    e.setParameter(libFX::libFXBitcrusher::kRate, 44100.0f);
    EXPECT_FLOAT_EQ(e.getHoldIncrement(), 1.0f);
    e.setParameter(libFX::libFXBitcrusher::kRate, 100.0f);
    // With a = 1 - 100 / 44100 = 0.99773 the increment is (1 - 15a / (14a + 1)) * 0.99 + 0.01,
    // which is 0.00015 + 0.01.
    EXPECT_NEAR(e.getHoldIncrement(), 0.01015f, 1e-5f);
    e.setParameter(libFX::libFXBitcrusher::kRate, 1e9f); // clamped to the row's range
    EXPECT_FLOAT_EQ(e.getHoldIncrement(), 1.0f);
    // Not a number ends at the bottom of the range, with the increment of 100 Hz.
    e.setParameter(libFX::libFXBitcrusher::kRate, std::nanf(""));
    EXPECT_NEAR(e.getHoldIncrement(), 0.01015f, 1e-5f);
    e.setParameter(7, 0.5f); // ignored

    // Back to an increment of 1, so each input sample is taken and only the quantiser shows. The
    // bits are still 0: two levels make steps of 0.5, so 0.7 becomes 0.5, 0.4 and -0.49 become 0,
    // and full scale stays as it is.
    e.setParameter(libFX::libFXBitcrusher::kRate, 44100.0f);
    float l[4] = {0.7f, -0.7f, 0.4f, -0.49f}, r[4] = {0.99f, 1.0f, -1.0f, 0.0f}, ol[4], orr[4];
    float* in[2] = {l, r};
    float* out[2] = {ol, orr};
    e.process(in, out, 4, 0.0);
    EXPECT_FLOAT_EQ(ol[0], 0.5f);
    EXPECT_FLOAT_EQ(ol[1], -0.5f);
    EXPECT_FLOAT_EQ(ol[2], 0.0f);
    EXPECT_FLOAT_EQ(ol[3], 0.0f);
    EXPECT_FLOAT_EQ(orr[1], 1.0f);
    EXPECT_FLOAT_EQ(orr[2], -1.0f);

    e.setSampleRate(88200.0f);
    EXPECT_FLOAT_EQ(e.getRateRatio(), 0.5f);
    e.setParameter(libFX::libFXBitcrusher::kBits, 1.0f);
    // Clears the held sample and the phase. Each sample then adds 1 * 0.5, so the first output is
    // the cleared 0, the second sample reaches 1 and is taken, the third repeats it, and so on in
    // pairs.
    e.reset();
    float ramp[8] = {1, 2, 3, 4, 5, 6, 7, 8}, rampR[8] = {1, 2, 3, 4, 5, 6, 7, 8}, o8[8], o8r[8];
    float* in8[2] = {ramp, rampR};
    float* out8[2] = {o8, o8r};
    e.process(in8, out8, 8, 0.0);
    const float held[8] = {0, 2, 2, 4, 4, 6, 6, 8};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(o8[i], held[i]) << i;

    // Zero frames and null channels do nothing; bypass copies; the held sample survives a rate change.
    e.process(in8, out8, 0, 0.0);
    e.process(nullptr, out8, 8, 0.0);
    e.setSampleRate(44100.0f);
    // At about 0.01 per sample a new value is nearly a hundred samples away, so both outputs still
    // show the 8 taken last.
    e.setParameter(libFX::libFXBitcrusher::kRate, 100.0f);
    float zero[2] = {0.0f, 0.0f}, zeroR[2] = {0.0f, 0.0f}, o2[2], o2r[2];
    float* in2[2] = {zero, zeroR};
    float* out2[2] = {o2, o2r};
    e.process(in2, out2, 2, 0.0);
    EXPECT_FLOAT_EQ(o2[0], 8.0f);
    e.setBypass(true);
    e.process(in8, out8, 8, 0.0);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(o8[i], ramp[i]);
}

// When the host transport starts the hold starts afresh: the output is a fresh instance's, whatever played
// while the transport stood.
TEST(Bitcrusher, TransportStartRendersLikeAFreshInstance)
{
    CFXBitcrusher used, fresh;
    for (CFXBitcrusher* fx : {&used, &fresh})
    {
        set(*fx, CFXBitcrusher::kBits, 0.3f);
        set(*fx, CFXBitcrusher::kRate, 3000.0f);
    }
    Arvo::CHostTimeInfo stopped, playing;
    playing.playing = true;
    std::vector<float> l = signal(1000, 1), r = signal(1000, 2), ol(1000), orr(1000);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    // Leaves this instance with a held sample and a phase the fresh one lacks, which the start of
    // the transport has to discard.
    used.process(in, out, stopped, 777);
    std::vector<float> a(1000), b(1000), c(1000), d(1000);
    float* x[2] = {a.data(), b.data()};
    float* y[2] = {c.data(), d.data()};
    used.process(in, x, playing, 1000);
    fresh.process(in, y, playing, 1000);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
    used.process(in, x, playing, 1000); // still playing: the hold runs on
    fresh.process(in, y, stopped, 1000);
    // Overwrites the stopped render in c, so the comparison sets a hold that ran on against one
    // that started again on the same input.
    fresh.process(in, y, playing, 1000); // started again
    EXPECT_NE(a, c);
}

TEST(Bitcrusher, HooksRowsAndNoAllocation)
{
    EXPECT_STREQ(getPluginName(), "Decimora");
    EXPECT_EQ(getPluginID(), 0x5864636D); // 'Xdcm'
    EXPECT_FALSE(getPluginHasSidechain());
    // The caller owns the new effect, so the pointer deletes it, and the cast below holds because
    // this bundle makes the bitcrusher.
    std::unique_ptr<CInsertFX> base(createFXInstance());
    auto& fx = static_cast<CFXBitcrusher&>(*base);
    EXPECT_STREQ(fx.getEffectName(), "BitCrusher");
    EXPECT_EQ(fx.getParameterCount(), 3);
    // The editor view: made once, the same view for every later request.
    Pavo::CFXGenericEditor* editor = fx.getEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(fx.getEditor(), editor);
    EXPECT_STREQ(editor->getClassName(), "CFXBitcrusherEditor");
    EXPECT_TRUE(fx.isActive());
    EXPECT_STREQ(fx.getParameterProperty(1)->getID(), "#FX#kPad1FX0CrusherRate");
    EXPECT_FLOAT_EQ(fx.getParameterProperty(1)->getCurrentValue(), 24000.0f);
    EXPECT_EQ(fx.getModValuePRT(2), fx.getModValuePRT(0) + 2);
    EXPECT_EQ(fx.getModValuePRT(3), nullptr);
    // Defaults reach the engine: full bits, 24000 Hz, full mix.
    const libFX::libFXBitcrusher& e = *fx.getEngine();
    EXPECT_FLOAT_EQ(e.getLevels(), 16002.0f);
    const float a = 1.0f - 24000.0f / 44100.0f;
    // a is 0.45578, which gives about 0.083: a new input sample roughly every 12 samples at 44.1
    // kHz.
    EXPECT_FLOAT_EQ(e.getHoldIncrement(), (1.0f - 15.0f * a / (14.0f * a + 1.0f)) * 0.99f + 0.01f);

    std::vector<float> l = signal(512, 3), r = signal(512, 4);
    Arvo::CHostTimeInfo time;
    float* ch[2] = {l.data(), r.data()};
    // Counting starts after the buffers exist, so only the property changes and process calls are
    // measured. Processing runs in place, with ch as both input and output.
    ZhTest::AllocationWatch watch;
    for (float bits : {0.0f, 0.5f, 1.0f})
    {
        fx.getParameterProperty(CFXBitcrusher::kBits)->setValue(bits);
        fx.process(ch, ch, time, 512);
    }
    EXPECT_EQ(watch.count(), 0);
}
