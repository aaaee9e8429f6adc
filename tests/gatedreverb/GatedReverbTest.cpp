// The gated reverb: the room opens at 0.9 of the chosen note value (plus the shortest comb) at the host
// tempo and closes once its output stayed silent for the pre-delay plus 100 samples; the rows' mapping,
// texts and hooks; rates 44.1, 48 and 96 kHz with a rate change mid-stream, over-long host blocks and
// non-finite input.
#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "effects/gatedreverb/GatedReverbEffect.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/ipp/TempHome.h"
#include "tests/reverbmodel/ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
const ZhTest::TempHome gHome;

constexpr int kShortestComb = 1116;

void set(CFXGatedReverb& fx, int row, float value)
{
    fx.getParameterProperty(row)->setValue(value);
}

// Processes the input in host blocks at a host tempo; the effect's output in place of the input.
void run(CFXGatedReverb& fx, std::vector<float>& l, std::vector<float>& r, long block, float tempo = 0.0f)
{
    Arvo::CHostTimeInfo time;
    time.tempo = tempo;
    ZhTest::runInPlace(fx, l, r, block, time);
}

using ZhTest::firstAbove;
using ZhTest::noise;
} // namespace

// Pre-delay samples = trunc(60000 / tempo * quarters * 0.9 * 44.1): the closed form per note value, and the
// wet signal's first sample at pre-delay + 1 (the line reads one late) + the shortest comb.
TEST(GatedReverb, OpensAtTheTempoSyncedTime)
{
    const double quarters[12] = {0.125,        0.25,         0.5,         1.0,        0.1875,     0.375,
                                 0.75,         1.5,          0.125 * 2 / 3.0, 0.25 * 2 / 3.0, 0.5 * 2 / 3.0,
                                 2 / 3.0};
    for (float tempo : {120.0f, 90.0f, 174.0f, 60.0f})
        for (int index = 0; index < 12; ++index)
        {
            const long expected = static_cast<long>(60000.0 / tempo * quarters[index] * 0.9 * 44100 * 0.001);
            ASSERT_EQ(CFXGatedReverb::preDelaySamples(index, tempo), expected) << tempo << " " << index;
        }
    EXPECT_EQ(CFXGatedReverb::preDelaySamples(2, 120.0f), 9922);
    EXPECT_EQ(CFXGatedReverb::preDelaySamples(3, 0.0f), 2381400); // a tempo of 0 counts as 1 bpm
    EXPECT_EQ(CFXGatedReverb::preDelaySamples(12, 120.0f), 3969);  // outside the table: 100 ms

    const struct
    {
        float row, hostTempo;
        long preDelay;
    } cases[] = {
        {2.0f, 120.0f, 9922},  // "1/8" at 120
        {1.99f, 120.0f, 9922}, // the rounding guard picks "1/8" too
        {0.0f, 120.0f, 2480},  // "1/32"
        {7.0f, 174.0f, 20529}, // "1/4D" at 174
        {10.0f, 90.0f, 8819},  // "1/8T" at 90: 8820 less the rounding of the triplet
        {3.0f, 0.0f, 19845},   // no host tempo: the last one (120) stays
        {3.0f, 5.0f, 19845},   // below 10 bpm a host has no transport
    };
    for (const auto& c : cases)
    {
        CFXGatedReverb fx;
        set(fx, CFXGatedReverb::kMix, 1.0f);
        set(fx, CFXGatedReverb::kTime, c.row);
        std::vector<float> l(static_cast<size_t>(c.preDelay + 4000), 0.0f), r;
        l[0] = 1.0f;
        r = l;
        run(fx, l, r, 512, c.hostTempo);
        EXPECT_EQ(fx.getModel().getTargetPreDelay(), static_cast<float>(c.preDelay)) << c.row;
        EXPECT_EQ(firstAbove(l, 1e-9f), c.preDelay + 1 + kShortestComb) << c.row << " at " << c.hostTempo;
    }
}

// After a hit the room stays active while it waits for its first echo and while it rings, and closes once
// its output stayed silent for the pre-delay, the way to the first echo and 100 samples; reset closes it.
TEST(GatedReverb, ClosesAfterThePreDelayOfSilence)
{
    for (float row : {0.0f, 2.0f, 7.0f})
    {
        CFXGatedReverb fx;
        set(fx, CFXGatedReverb::kMix, 1.0f);
        set(fx, CFXGatedReverb::kTime, row);
        const long threshold = CFXGatedReverb::preDelaySamples(static_cast<long>(row), 120.0f) + 1 + kShortestComb + 100;
        EXPECT_EQ(fx.getModel().getTailThreshold(), threshold);
        std::vector<float> l(64, 0.0f), r(64, 0.0f);
        l[0] = r[0] = 0.5f;
        Arvo::CHostTimeInfo time;
        float* ch[2] = {l.data(), r.data()};
        fx.process(ch, ch, time, 64);
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        long blocks = 0;
        while (fx.isActive() && blocks < 100000)
        {
            std::fill(l.begin(), l.end(), 0.0f); // in place: the last output must not go back in
            std::fill(r.begin(), r.end(), 0.0f);
            fx.process(ch, ch, time, 64);
            ++blocks;
        }
        EXPECT_FALSE(fx.isActive());
        // It closed in the block where the silence count reached the threshold.
        EXPECT_GE(fx.getModel().getSilenceCounter(), threshold);
        EXPECT_LT(fx.getModel().getSilenceCounter(), threshold + 64);
        // ... which, after a hit, cannot come before the room has answered and died away.
        EXPECT_GT(blocks * 64, threshold + kShortestComb);
    }
    CFXGatedReverb fx;
    std::vector<float> l = noise(2048, 1), r = noise(2048, 2);
    run(fx, l, r, 512);
    EXPECT_TRUE(fx.isActive());
    fx.reset();
    EXPECT_FALSE(fx.isActive());
    fx.resetTail();
    EXPECT_FALSE(fx.isActive());
}

// When the host transport starts the room starts empty: a fresh instance's output, whatever rang before.
TEST(GatedReverb, TransportStartRendersLikeAFreshInstance)
{
    CFXGatedReverb used, fresh;
    used.setBlockSize(512);
    fresh.setBlockSize(512);
    Arvo::CHostTimeInfo stopped, playing;
    playing.playing = true;
    stopped.tempo = playing.tempo = 120.0f;
    std::vector<float> l = noise(8192, 1), r = noise(8192, 2);
    run(used, l, r, 512);
    std::vector<float> a = noise(16384, 3), b = noise(16384, 4), c = a, d = b;
    for (size_t at = 0; at < a.size(); at += 512)
    {
        float* x[2] = {&a[at], &b[at]};
        float* y[2] = {&c[at], &d[at]};
        used.process(x, x, playing, 512);
        fresh.process(y, y, playing, 512);
    }
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
}

TEST(GatedReverb, HooksRowsAndTexts)
{
    EXPECT_STREQ(getPluginName(), "Snaproom");
    EXPECT_EQ(getPluginID(), 0x58736E70); // 'Xsnp'
    EXPECT_FALSE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> base(createFXInstance());
    auto& fx = static_cast<CFXGatedReverb&>(*base);
    EXPECT_STREQ(fx.getEffectName(), "Gated Reverb");
    EXPECT_EQ(fx.getParameterCount(), 4);
    // The editor view: made once, the same view for every later request.
    Pavo::CFXGenericEditor* editor = fx.getEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(fx.getEditor(), editor);
    EXPECT_STREQ(editor->getClassName(), "CFXGatedReverbEditor");
    EXPECT_EQ(fx.getLatencySamples(), 0);
    EXPECT_STREQ(fx.getParameterProperty(0)->getID(), "#FX#kPad1FX0GatedRevTime");
    EXPECT_STREQ(fx.getParameterProperty(3)->getID(), "#FX#kPad1FX0ReverbMix");
    EXPECT_EQ(fx.getModValuePRT(3), fx.getModValuePRT(0) + 3);
    EXPECT_EQ(fx.getModValuePRT(4), nullptr);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(fx.getParameterProperty(row)->isAutomateable());

    // Defaults: "1/8", damp 0.01, no colour, mix 0.3 (full dry, wet 0.6), the room's decay 0.644.
    const CReverbModel& m = fx.getModel();
    EXPECT_EQ(fx.getSyncIndex(), 2);
    EXPECT_FLOAT_EQ(m.getDamp(), 0.4f * 0.01f * 2.4f);
    EXPECT_FLOAT_EQ(m.getHighPassCoefficient(), 0.0f);
    EXPECT_FLOAT_EQ(m.getDry(), 1.0f);
    EXPECT_FLOAT_EQ(m.getWet(), 0.6f);
    EXPECT_FLOAT_EQ(m.getRoomSize(), 0.644f);
    EXPECT_FLOAT_EQ(m.getModDepth(), 0.0f);

    const struct
    {
        float mix, dry, wet;
    } mixes[] = {{0.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f}, {0.8f, 0.4f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    for (const auto& c : mixes)
    {
        set(fx, CFXGatedReverb::kMix, c.mix);
        EXPECT_NEAR(m.getDry(), c.dry, 1e-6f) << c.mix;
        EXPECT_NEAR(m.getWet(), c.wet, 1e-6f) << c.mix;
    }
    set(fx, CFXGatedReverb::kDamp, 1.0f);
    EXPECT_FLOAT_EQ(m.getDamp(), 0.96f);
    set(fx, CFXGatedReverb::kColour, 0.5f);
    EXPECT_FLOAT_EQ(m.getHighPassCoefficient(), 0.25f);

    char text[Arvo::kParameterTextSize];
    const std::pair<float, const char*> texts[] = {{0.0f, "1/32"}, {1.99f, "1/8"}, {4.0f, "1/32D"},
                                                   {7.5f, "1/4D"}, {11.0f, "1/4T"}, {11.98f, ""},
                                                   {-0.5f, "1/32"}, {-3.0f, ""},  {1e30f, ""}};
    for (const auto& [value, expected] : texts)
    {
        CFXGatedReverb::renderBeat(value, text, true);
        EXPECT_STREQ(text, expected) << value;
    }
    fx.getParameterProperty(0)->getStringFromValue(6.0f, text, 0); // the row carries the hook
    EXPECT_STREQ(text, "1/8D");
}

// At 44.1 kHz the converters copy: the effect's output is the model's, sample for sample. At 48 and 96 kHz,
// and after a rate change mid-stream, the room still answers at its pre-delay (in host samples, within the
// converters' few samples of delay), nothing is allocated while processing, and blocks longer than announced
// and non-finite input are survived.
TEST(GatedReverb, RatesBlocksAndBadInput)
{
    {
        CFXGatedReverb fx;
        set(fx, CFXGatedReverb::kMix, 0.4f);
        fx.setBlockSize(1024); // as the shell does before processing: the pre-delay takes its target
        CReverbModel ref(44100, CReverbModel::kPlain);
        ref.setroomsize(-0.2f);
        ref.setdamp(0.01f * 2.4f);
        ref.setwet(0.8f);
        ref.setdry(1.0f);
        ref.setModDepth(0.0f);
        ref.setPreDelaySamples(9922);
        ref.mute();
        std::vector<float> l = noise(20000, 3), r = noise(20000, 4), el(20000), er(20000);
        ref.processreplace(l.data(), r.data(), el.data(), er.data(), 20000);
        run(fx, l, r, 700);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ(l[i], el[i]) << i;
            ASSERT_EQ(r[i], er[i]) << i;
        }
    }

    CFXGatedReverb fx;
    set(fx, CFXGatedReverb::kMix, 1.0f);
    set(fx, CFXGatedReverb::kTime, 1.0f); // "1/16" at 120: 4961 samples at 44.1 kHz
    for (float rate : {48000.0f, 96000.0f, 44100.0f, 96000.0f})
    {
        fx.setSampleRate(rate); // the shell stops processing around it
        fx.setBlockSize(512);
        EXPECT_EQ(fx.getInternalBlock(), static_cast<long>(512.0f * (44100.0f / rate) + 1.0f) + 10);
        fx.reset();
        const long onset = 4961 + 1 + kShortestComb;
        const size_t frames = static_cast<size_t>((onset + 3000) * rate / 44100.0f);
        std::vector<float> l(frames, 0.0f), r;
        l[0] = 1.0f;
        r = l;
        {
            ZhTest::AllocationWatch watch;
            run(fx, l, r, 512);
            EXPECT_EQ(watch.count(), 0) << rate;
        }
        const double expected = onset * rate / 44100.0;
        EXPECT_NEAR(static_cast<double>(firstAbove(l, 1e-6f)), expected, 16.0) << rate;
    }

    // A host block four times the announced one, and NaN and infinities from the host at 96 kHz (where the
    // input converters filter): finite output again within a block.
    std::vector<float> l = noise(2048, 5), r = noise(2048, 6);
    l[100] = std::numeric_limits<float>::quiet_NaN();
    r[1500] = std::numeric_limits<float>::infinity();
    run(fx, l, r, 2048);
    std::vector<float> after = noise(4096, 7), afterR = noise(4096, 8);
    run(fx, after, afterR, 512);
    for (size_t i = 512; i < after.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(after[i])) << i;
        ASSERT_TRUE(std::isfinite(afterR[i])) << i;
    }

    // Bypass copies the input; zero frames and null channels do nothing.
    fx.setBypass(true);
    std::vector<float> in = noise(256, 9), out(256), inR = in, outR(256);
    float* i2[2] = {in.data(), inR.data()};
    float* o2[2] = {out.data(), outR.data()};
    Arvo::CHostTimeInfo time;
    fx.process(i2, o2, time, 256);
    EXPECT_EQ(out, in);
    fx.process(i2, o2, time, 0);
    fx.process(nullptr, o2, time, 256);
}
