// The Echora effect on the plug-in core: hooks, table and texts, the filter interlock, synced times,
// shift, kill, clamp, host tempo, state and block handling.
#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "core/plugin/BundleHooks.h"
#include "effects/delay/DelayEngine.h"
#include "effects/delay/FXDelay.h"
#include "widgets/editor/CFXGenericEditor.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/fxcommon/FxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
enum
{
    kTime,
    kSynced,
    kFeedback,
    kType,
    kLPF,
    kHPF,
    kMix,
    kMod,
    kGhost,
    kLofi,
    kKill,
    kShift
};

class Echora : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(FxTest::makeTempDir("echora").empty());
        fx.reset(static_cast<CFXDelay*>(createFXInstance()));
        ASSERT_NE(fx->getEngine(), nullptr);
    }
    Arvo::ParameterProperty* param(int row) { return fx->getParameterProperty(row); }
    float value(int row) { return param(row)->getCurrentValue(); }
    DSP::DELAY::CMultiTypeDelay& line() { return fx->getEngine()->getDelayLine(); }
    // Runs n frames of the given constant input through the effect.
    void run(long n, float left, float right, float tempo, std::vector<float>& outL, std::vector<float>& outR)
    {
        std::vector<float> inL(size_t(n), left), inR(size_t(n), right);
        outL.assign(size_t(n), 0.0f);
        outR.assign(size_t(n), 0.0f);
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        Arvo::CHostTimeInfo time;
        time.tempo = tempo;
        fx->process(in, out, time, n);
    }
    std::unique_ptr<CFXDelay> fx;
};
} // namespace

TEST_F(Echora, HooksTableAndTexts)
{
    EXPECT_STREQ(getPluginName(), "Echora");
    EXPECT_EQ(getPluginID(), 0x58656372); // 'Xecr'
    EXPECT_FALSE(getPluginHasSidechain());
    EXPECT_STREQ(fx->getEffectName(), "Delay");
    EXPECT_EQ(fx->getParameterCount(), 12);
    // One editor view for the effect's life, made when first asked for.
    ASSERT_NE(fx->getEditor(), nullptr);
    EXPECT_EQ(fx->getEditor(), fx->getEditor());
    EXPECT_STREQ(fx->getEditor()->getClassName(), "CFXDelayEditor");
    EXPECT_STREQ(param(kTime)->getID(), "#FX#kPad1FX0DelayTime");
    EXPECT_STREQ(param(kShift)->getID(), "#FX#kPad1FX0DelaySwing");
    EXPECT_FALSE(param(kTime)->isAutomateable());
    EXPECT_TRUE(param(kFeedback)->isAutomateable());
    EXPECT_EQ(fx->getPPSetup(12), nullptr);
    EXPECT_NE(fx->getModValuePRT(11), nullptr);
    EXPECT_EQ(fx->getModValuePRT(12), nullptr);

    // Defaults: the synced 1/8 at 120 bpm, ping-pong.
    EXPECT_EQ(value(kSynced), 2.0f);
    EXPECT_EQ(value(kType), 3.0f);
    EXPECT_TRUE(fx->getEngine()->isSynced());
    EXPECT_EQ(line().getDelayLength(), 11025);
    EXPECT_EQ(line().getType(), 3);

    char text[Arvo::kParameterTextSize];
    const char* types[] = {"Mono",      "Stereo",     "CrossOver",       "PingPong",
                           "Mono Left", "Mono Right", "PingPong Stereo", ""};
    for (int t = 0; t < 8; ++t)
    {
        Arvo::renderPropertyTextValue(param(kType), float(t), text, true, true, true);
        EXPECT_STREQ(text, types[t]);
    }
    Arvo::renderPropertyTextValue(param(kSynced), 8.0f, text, true, true, true);
    EXPECT_STREQ(text, "1/8D");
    EXPECT_STREQ(fx->getDelayPatternDescr()[8], "2-2+1ms");
}

TEST_F(Echora, FilterInterlock)
{
    param(kHPF)->setValue(1000.0f);
    param(kLPF)->setValue(1000.0f);
    EXPECT_FLOAT_EQ(value(kLPF), 1300.0f);
    EXPECT_FLOAT_EQ(line().getLowPassFrequency(), 1300.0f);
    param(kHPF)->setValue(2000.0f);
    EXPECT_FLOAT_EQ(value(kHPF), 1000.0f);
    EXPECT_FLOAT_EQ(line().getHighPassFrequency(), 1000.0f);
}

TEST_F(Echora, SyncedTimesShiftAndTempo)
{
    param(kSynced)->setValue(3.0f); // 1/4 at 120 bpm
    EXPECT_EQ(line().getDelayLength(), 22050);
    param(kShift)->setValue(1.0f);
    EXPECT_EQ(line().getDelayLength(), 33075); // 750 ms
    param(kShift)->setValue(0.0f);

    // The host tempo of a block retunes the synced time; a tempo of 0 (no transport) is ignored.
    std::vector<float> l, r;
    run(64, 0.0f, 0.0f, 60.0f, l, r);
    EXPECT_EQ(line().getDelayLength(), 44100);
    for (float none : {0.0f, 1.0f, -120.0f, NAN})
    {
        run(64, 0.0f, 0.0f, none, l, r);
        EXPECT_EQ(line().getDelayLength(), 44100) << none;
    }
    EXPECT_EQ(fx->getTempo(), 60.0f);

    // A free time: 100 ms with Shift -1 is 50 ms; the time parameter ends the sync.
    param(kTime)->setValue(100.0f);
    EXPECT_FALSE(fx->getEngine()->isSynced());
    EXPECT_EQ(line().getDelayLength(), 4410);
    param(kShift)->setValue(-1.0f);
    EXPECT_EQ(line().getDelayLength(), 2205);
    run(64, 0.0f, 0.0f, 140.0f, l, r);
    EXPECT_EQ(line().getDelayLength(), 2205);

    // The pattern type: synced index 14 plays pattern 11 on a sixteenth-note unit.
    param(kShift)->setValue(0.0f);
    param(kType)->setValue(7.0f);
    param(kSynced)->setValue(14.0f);
    const long unit = long(107.0f * 44.1f); // a sixteenth at 140 bpm is 107.14 ms, counted in whole ms
    EXPECT_EQ(line().getPatternTapA(), 5 * unit);
    EXPECT_EQ(line().getPatternTapB(), 5 * unit + 44);
    // A negative Shift can take the unit below zero (a sixteenth less half a dotted whole note): no taps,
    // silence, rather than rings of negative length.
    param(kSynced)->setValue(11.0f);
    param(kShift)->setValue(-1.0f);
    EXPECT_EQ(line().getPatternTapA(), 0);
    run(1024, 0.5f, 0.5f, 140.0f, l, r);
    EXPECT_TRUE(std::isfinite(l.back()));
    param(kShift)->setValue(0.0f);
    param(kSynced)->setValue(14.0f);
    // The unit follows a rate change.
    fx->setSampleRate(88200.0f);
    EXPECT_EQ(line().getPatternTapA(), 5 * long(107.0f * 88.2f));
}

TEST_F(Echora, ModulationDepthFollowsTheRate)
{
    param(kMod)->setValue(1.0f); // 0.12 of the vibrato's range
    EXPECT_FLOAT_EQ(line().getVibrato(0).getDepthTarget(), 15.5f);
    fx->setSampleRate(88200.0f);
    EXPECT_FLOAT_EQ(line().getVibrato(1).getDepthTarget(), 31.5f);
}

TEST_F(Echora, TempoRampNeverReplacesTheRings)
{
    param(kSynced)->setValue(11.0f); // 1/1D: 3 s at 120 bpm
    std::vector<float> l, r;
    long replacements = 0;
    long size = line().getBufferSize();
    for (int b = 0; b <= 100; ++b)
    {
        run(64, 0.0f, 0.0f, 120.0f - 0.6f * float(b), l, r);
        if (line().getBufferSize() != size) ++replacements;
        size = line().getBufferSize();
    }
    EXPECT_EQ(line().getDelayLength(), 264600); // 6 s at 60 bpm
    EXPECT_EQ(replacements, 0);
}

TEST_F(Echora, KillClampMixAndBypass)
{
    param(kTime)->setValue(1.0f); // 44 samples
    param(kType)->setValue(0.0f);
    param(kFeedback)->setValue(1.0f);
    param(kMix)->setValue(1.0f);
    param(kLPF)->setValue(22050.0f);
    std::vector<float> l, r;
    run(4096, 0.5f, 0.5f, 120.0f, l, r);
    EXPECT_GT(std::fabs(l.back()), 0.1f);

    // Reset Feedback: the repeats stop at once and the wet signal is the dry input.
    param(kKill)->setValue(1.0f);
    param(kMix)->setValue(0.3f);
    for (int i = 0; i < 4; ++i)
        run(4096, 0.25f, -0.5f, 120.0f, l, r);
    // Mix 0.3: wet x 0.6 + dry x 1, both the dry input.
    EXPECT_NEAR(l.back(), 1.6f * 0.25f, 1e-5f);
    EXPECT_NEAR(r.back(), 1.6f * -0.5f, 1e-5f);
    param(kKill)->setValue(0.0f);

    // A runaway loop is clamped to +-100 before the mix (wet only here).
    param(kMix)->setValue(1.0f);
    for (int i = 0; i < 8; ++i)
        run(4096, 1000.0f, -1000.0f, 120.0f, l, r);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_LE(std::fabs(l[i]), 100.0f);
        ASSERT_LE(std::fabs(r[i]), 100.0f);
    }

    fx->setBypass(true);
    EXPECT_FALSE(fx->isActive());
    run(256, 0.125f, 0.25f, 120.0f, l, r);
    EXPECT_EQ(l[100], 0.125f);
    EXPECT_EQ(r[100], 0.25f);
    fx->setBypass(false);
    EXPECT_TRUE(fx->isActive());
}

TEST_F(Echora, LongAndInPlaceBlocksAllocateNothing)
{
    param(kTime)->setValue(10.0f);
    param(kType)->setValue(1.0f);
    param(kFeedback)->setValue(0.0f);
    param(kMix)->setValue(0.5f); // both at unity
    fx->setBlockSize(256);
    std::vector<float> settle, settleR;
    run(4096, 0.0f, 0.0f, 120.0f, settle, settleR); // lets the mix glide from wet to its setting
    // 3000 frames in one call, processed in place: dry plus one repeat 442 frames later.
    std::vector<float> l(3000, 0.0f), r(3000, 0.0f);
    l[0] = 1.0f;
    r[1000] = 1.0f;
    float* io[2] = {l.data(), r.data()};
    Arvo::CHostTimeInfo time;
    time.tempo = 120.0f;
    ZhTest::AllocationWatch watch;
    fx->process(io, io, time, 3000);
    EXPECT_EQ(watch.count(), 0);
    EXPECT_NEAR(l[0], 1.0f, 1e-6f);
    EXPECT_NEAR(l[442], 1.0f, 0.01f);
    EXPECT_NEAR(r[1000], 1.0f, 1e-6f);
    EXPECT_NEAR(r[1442], 1.0f, 0.01f);
}

TEST_F(Echora, StateRoundTrip)
{
    param(kTime)->setValue(321.0f);
    param(kType)->setValue(5.0f);
    param(kFeedback)->setValue(0.7f);
    char* data = nullptr;
    long size = 0;
    fx->getDataChunk(&data, size);
    ASSERT_GT(size, 0);
    std::vector<char> saved(data, data + size);

    std::unique_ptr<CFXDelay> other(static_cast<CFXDelay*>(createFXInstance()));
    ASSERT_TRUE(other->setDataChunk(saved.data(), long(saved.size())));
    EXPECT_FLOAT_EQ(other->getParameterProperty(kTime)->getCurrentValue(), 321.0f);
    EXPECT_EQ(other->getEngine()->getDelayLine().getType(), 5);
    EXPECT_FLOAT_EQ(other->getParameterProperty(kFeedback)->getCurrentValue(), 0.7f);
    // The rows are restored in order, so the synced row has the last word (the editor offers no free time).
    EXPECT_EQ(other->getEngine()->getDelayLine().getDelayLength(), 11025);

    // A damaged chunk leaves a working effect.
    std::vector<char> junk(saved.size(), 'x');
    other->setDataChunk(junk.data(), long(junk.size()));
    std::vector<float> l, r;
    float in[2][64] = {};
    float outBuf[2][64];
    float* ip[2] = {in[0], in[1]};
    float* op[2] = {outBuf[0], outBuf[1]};
    Arvo::CHostTimeInfo time;
    other->process(ip, op, time, 64);
    EXPECT_TRUE(std::isfinite(outBuf[0][10]));
}
