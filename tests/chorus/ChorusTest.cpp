// The Shimmera chorus: its voices against a sample-by-sample simulation (numpy) at several rates and
// across a rate change, its table, targets and edges.
#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "effects/chorus/FXChorus.h"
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

using C = CFXChorus;

void set(CFXChorus& fx, int row, float value)
{
    fx.getParameterProperty(row)->setValue(value);
}
} // namespace

TEST(Chorus, HooksTableAndTargets)
{
    EXPECT_STREQ(getPluginName(), "Shimmera");
    EXPECT_EQ(getPluginID(), 0x5873686d); // 'Xshm'
    EXPECT_FALSE(getPluginHasSidechain());
    std::unique_ptr<CInsertFX> base(createFXInstance());
    auto& fx = static_cast<CFXChorus&>(*base);
    EXPECT_STREQ(fx.getEffectName(), "Chorus");
    EXPECT_EQ(fx.getParameterCount(), 6);
    // The editor is made once and kept.
    ASSERT_NE(fx.getEditor(), nullptr);
    EXPECT_EQ(fx.getEditor(), fx.getEditor());
    EXPECT_STREQ(fx.getEditor()->getClassName(), "CFXChorusEditor");
    EXPECT_STREQ(fx.getParameterProperty(C::kSpeed)->getID(), "#FX#kPad1FX0ChorusVSpeed");
    EXPECT_STREQ(fx.getParameterProperty(C::kSpeed)->getParamLongName(), "Chorus LFOSpeed");
    EXPECT_EQ(fx.getPPSetup(6), nullptr);
    EXPECT_EQ(fx.getModValuePRT(6), nullptr);
    // Defaults: 0.1 ms, two pairs, 3.5 ms offsets, 2 Hz, depth 0.3, mix 0.25.
    EXPECT_EQ(fx.getVoicePairs(), 2);
    EXPECT_FLOAT_EQ(fx.voice(0).timeTarget, 4.0f);     // int(4.41)
    EXPECT_FLOAT_EQ(fx.voice(3).offsetTarget, 463.0f); // int(3 x 154.35)
    EXPECT_NEAR(fx.voice(5).lfo.getFrequency(), 2.0, 1e-7);
    EXPECT_FLOAT_EQ(fx.voice(7).depthTarget, 0.3f);

    // A time of 0.01 ms at 44.1 kHz gives the floor of 0.1 samples.
    set(fx, C::kTime, 0.01f);
    EXPECT_FLOAT_EQ(fx.voice(0).timeTarget, 0.1f);
    // Offset 10 ms: voice pair 3 sits 2646 and 3087 samples late.
    set(fx, C::kOffset, 10.0f);
    EXPECT_EQ(fx.voice(0).offsetTarget, 0.0f);
    EXPECT_EQ(fx.voice(6).offsetTarget, 2646.0f);
    EXPECT_EQ(fx.voice(7).offsetTarget, 3087.0f);
    // The targets follow a rate change; the tail is 0.1 s.
    fx.setSampleRate(96000.0f);
    EXPECT_EQ(fx.voice(7).offsetTarget, 6720.0f);
    fx.reset();
    EXPECT_FALSE(fx.isActive()); // after a reset, inactive until a voice sounds
    std::vector<float> x = FxTest::noise(9600, 1), l, r;
    FxTest::runEffect(fx, x, x, l, r);
    EXPECT_TRUE(fx.isActive());
    // Up to 384 kHz the longest sweep still fits its line.
    fx.setSampleRate(384000.0f);
    EXPECT_GE(fx.voice(7).line->getCapacity(), int(0.086 * 384000));
}

TEST(Chorus, VoicesMatchTheSimulation)
{
    const struct
    {
        const char* name;
        float rate;
        int stages;
        float time, offset, speed, depth, mix, newRate;
    } cases[] = {
        {"one_pair", 44100, 1, 1.0f, 3.0f, 2.5f, 0.51f, 0.6f, 0},
        {"four_pairs", 48000, 4, 5.0f, 10.0f, 1.0f, 0.6f, 1.0f, 0},
        {"dry", 96000, 2, 0.3f, 2.0f, 7.0f, 0.2f, 0.0f, 0},
        {"rate_change", 44100, 3, 2.0f, 4.0f, 3.0f, 0.4f, 0.5f, 96000},
    };
    ZhTest::PyCheck py;
    for (const auto& c : cases)
    {
        CFXChorus fx;
        fx.setSampleRate(c.rate);
        set(fx, C::kTime, c.time);
        set(fx, C::kStages, float(c.stages));
        set(fx, C::kOffset, c.offset);
        set(fx, C::kSpeed, c.speed);
        set(fx, C::kDepth, c.depth);
        set(fx, C::kMix, c.mix);
        fx.reset();
        std::ostringstream line;
        line.precision(17);
        line << "case " << c.name;
        // The offsets and depths still glide from where the defaults left them.
        line << " rate=" << c.rate << " time0=" << fx.voice(0).time << " depth0=" << fx.voice(0).depth
             << " mix0=" << fx.getMix() << " off0=";
        for (int v = 0; v < C::kVoices; ++v)
            line << (v ? "," : "") << fx.voice(v).offset;
        auto segment = [&](unsigned seed)
        {
            const size_t n = 6000;
            std::vector<float> inL = FxTest::noise(n, seed), inR = FxTest::noise(n, seed + 1), outL, outR;
            line << " pairs=" << fx.getVoicePairs() << " speed=" << fx.voice(0).lfo.getFrequency()
                 << " tt=" << fx.voice(0).timeTarget << " dt=" << fx.voice(0).depthTarget << " mixt=" << c.mix
                 << " ot=";
            for (int v = 0; v < C::kVoices; ++v)
                line << (v ? "," : "") << fx.voice(v).offsetTarget;
            FxTest::runEffect(fx, inL, inR, outL, outR, 400);
            line << " inL=" << py.put(inL) << " inR=" << py.put(inR) << " outL=" << py.put(outL)
                 << " outR=" << py.put(outR);
        };
        segment(51);
        if (c.newRate > 0)
        {
            fx.setSampleRate(c.newRate);
            line << " rate=" << c.newRate;
            segment(61);
        }
        py.line(line.str());
    }
    std::string output;
    EXPECT_TRUE(py.run("chorus_model.py", ZH_TEST_DIR, &output)) << output;
    std::printf("%s", output.c_str());
}

TEST(Chorus, StagesMixAndEdges)
{
    CFXChorus fx;
    set(fx, C::kStages, 1.0f);
    set(fx, C::kMix, 1.0f);
    fx.reset();
    std::vector<float> x = FxTest::noise(3000, 2), l, r;
    FxTest::runEffect(fx, x, x, l, r);
    // One pair: voices 0 and 1 only; the others' lines stay empty.
    EXPECT_NE(fx.voice(1).lastOutput, 0.0f);
    EXPECT_EQ(fx.voice(2).lastOutput, 0.0f);
    set(fx, C::kStages, 4.0f);
    FxTest::runEffect(fx, x, x, l, r);
    EXPECT_NE(fx.voice(7).lastOutput, 0.0f);
    // Mix 0: the dry signal exactly.
    set(fx, C::kMix, 0.0f);
    fx.reset();
    FxTest::runEffect(fx, x, x, l, r);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(l[i], x[i]) << i;

    FxTest::expectEdgesAndNoAllocation(fx);
    FxTest::expectExtremesStayInside(fx);

    set(fx, C::kMix, 0.7f);
    set(fx, C::kDepth, 0.6f);
    set(fx, C::kSpeed, 10.0f);
    FxTest::expectSilenceAndNaNRecovery(fx, 60.0f);
    EXPECT_TRUE(fx.isActive());
    // Once the lines have emptied and 0.1 s more has passed, the effect is inactive.
    std::vector<float> silence(size_t(0.5f * fx.getSampleRate()), 0.0f);
    FxTest::runEffect(fx, silence, silence, l, r);
    EXPECT_FALSE(fx.isActive());
}
