// The Convolva effect on the plug-in core: threading preference, state chunk, bypass, rates and tail.
#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "core/prefs/Preferences.h"
#include "effects/convolution/FXImpulse.h"
#include "effects/convolution/ImpulsePreset.h"
#include "effects/convolution/ImpulseResponse.h"
#include "tests/convolution/TestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace
{
// The same length, seed and amplitude give the same samples on each run, so a failure repeats.
// Tests give left and right different seeds, so that swapped or mixed channels show up.
std::vector<float> noise(size_t n, unsigned seed, float amp = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amp, amp);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

// Each test gets a new temporary folder holding room.wav, a stereo response of 30000 frames at
// 44100 Hz. The expected lengths and times below (30000 samples, 680.27 ms) follow from these two
// numbers.
class Effect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = ConvTest::makeTempDir("effect");
        ASSERT_TRUE(
            ConvTest::writeFloatWav(dir + "/room.wav", noise(30000, 1, 0.5f), noise(30000, 2, 0.5f), 44100));
    }
    // Reads the value as the control holds it, in the control's own unit. The engine's copy, read
    // with getEngine()->getParameter, can be in another unit, so tests that care about both check
    // both.
    float value(CFXImpulse& fx, int row) { return fx.getParameterProperty(row)->getCurrentValue(); }
    std::string pref()
    {
        char buf[260];
        // The fallback text is neither TRUE nor FALSE, so a preference that was not written cannot
        // pass for a stored one.
        gRegistryHandler.getString("THREADING", buf, "<none>");
        return buf;
    }
    std::string dir;
};

TEST_F(Effect, HooksDescribeConvolva)
{
    EXPECT_STREQ(getPluginName(), "Convolva");
    EXPECT_EQ(getPluginID(), 0x5863766C); // 'Xcvl'
    EXPECT_FALSE(getPluginHasSidechain());
    // The caller owns the instance that createFXInstance returns; the unique_ptr deletes it.
    std::unique_ptr<CInsertFX> fx(createFXInstance());
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->getEffectName(), "Impulse");
    EXPECT_EQ(fx->getParameterCount(), 19);
    EXPECT_STREQ(fx->getParameterProperty(17)->getID(), "kMidBoost");
    EXPECT_EQ(fx->getParameterProperty(9)->getCurrentValue(), 0.0f); // the default, not the initial 0.1
}

TEST_F(Effect, ThreadingPreference)
{
    // stored is the text found at start, with null for no entry; on is the state the constructor
    // must derive from it; written is the text the constructor must leave behind.
    struct Case
    {
        const char* stored;
        bool on;
        const char* written;
    };
    // A missing entry means on. The comparison is case-sensitive: "true" counts as off and is
    // rewritten as FALSE, while "TRUE" stays on.
    for (const Case& c : {Case{nullptr, true, "TRUE"}, Case{"true", false, "FALSE"},
                          Case{"TRUE", true, "TRUE"}, Case{"FALSE", false, "FALSE"}})
    {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        dir = ConvTest::makeTempDir("effect-prefs"); // a fresh, empty preferences domain
        // The entry has to be there before the effect is built, because the constructor reads it
        // and writes back the normalised text.
        if (c.stored) gRegistryHandler.setString("THREADING", c.stored);
        CFXImpulse fx;
        EXPECT_EQ(fx.getThreadingState(), c.on);
        EXPECT_EQ(pref(), c.written);
        // The setter stores the choice at once. For the "true" row the state was off, so switching
        // it on must leave TRUE in the preferences.
        fx.setThreadingState(!c.on);
        EXPECT_EQ(fx.getThreadingState(), !c.on);
        EXPECT_EQ(pref(), c.on ? "FALSE" : "TRUE");
    }
}

TEST_F(Effect, StateChunkRoundTripAndBadChunks)
{
    CFXImpulse a;
    a.setSampleRate(44100);
    a.setBlockSize(512);
    ASSERT_TRUE(a.loadImpulseFromFile((dir + "/room.wav").c_str()));
    a.getParameterProperty(kImpPreDelay)->setValue(200.0f);
    a.getParameterProperty(kImpMidBoost)->setValue(-6.0f);
    char* chunk = nullptr;
    long size = 0;
    a.getDataChunk(&chunk, size);
    ASSERT_GT(size, 0);
    // The bytes are copied with their size, so the damaged variants below can be cut and altered
    // without touching what the first effect handed out.
    std::vector<char> saved(chunk, chunk + size);

    // This effect never opens room.wav: the 30000 samples it reports can only come from the chunk.
    CFXImpulse b;
    ASSERT_TRUE(b.setDataChunk(saved.data(), long(saved.size())));
    EXPECT_EQ(b.getEngine()->getSampleDataLength(), 30000u);
    EXPECT_EQ(value(b, kImpPreDelay), 200.0f);
    EXPECT_EQ(value(b, kImpMidBoost), -6.0f);
    // Restoring must reach the engine as well as the control, otherwise the display and the sound
    // would disagree.
    EXPECT_EQ(b.getEngine()->getParameter(kImpPreDelay), 200.0f);

    // Damaged chunks: false, every parameter and the response as they were.
    b.getParameterProperty(kImpDryWet)->setValue(0.8f);
    // One byte that is no chunk at all, and a good chunk cut in half.
    std::vector<std::vector<char>> bad = {{'x'},
                                          std::vector<char>(saved.begin(), saved.begin() + saved.size() / 2)};
    // The length stays right here and 16 bytes in the middle are altered, so a check of the size
    // alone would not notice.
    std::vector<char> flipped = saved;
    for (size_t i = saved.size() / 3; i < saved.size() / 3 + 16; ++i)
        flipped[i] ^= 0x5A;
    bad.push_back(flipped);
    bad.push_back({'I', 'M', 'P', '_', 1, 2, 3, 4});
    // All damaged chunks go to the same effect, one after another, so a change left by an early
    // one would also fail the later rounds. Dry/wet was set after the restore, so taking over
    // values from the chunk could show there.
    for (std::vector<char>& c : bad)
    {
        EXPECT_FALSE(b.setDataChunk(c.data(), long(c.size())));
        EXPECT_EQ(value(b, kImpDryWet), 0.8f);
        EXPECT_EQ(value(b, kImpPreDelay), 200.0f);
        EXPECT_EQ(b.getEngine()->getSampleDataLength(), 30000u);
    }
}

// A state without "IMPULSE" keeps the response; one without "PP_DATA" leaves the parameters at default.
TEST_F(Effect, StateItemsAreOptional)
{
    CFXImpulse fx;
    ASSERT_TRUE(fx.loadImpulseFromFile((dir + "/room.wav").c_str()));
    fx.getParameterProperty(kImpPreDelay)->setValue(300.0f);
    char* params = nullptr;
    // Takes the parameters alone, with the pre-delay at 300, before the control is moved to 10.
    // Reading 300 after the restore therefore proves that the value came from the chunk.
    const long paramLength = fx.getPropertyManager()->getChunk(&params);
    ASSERT_GT(paramLength, 0);
    CSettingStore onlyParams;
    onlyParams.addData("PP_DATA", params, paramLength);
    char* chunk = nullptr;
    long size = 0;
    onlyParams.getSettings(&chunk, size);
    fx.getParameterProperty(kImpPreDelay)->setValue(10.0f);
    ASSERT_TRUE(fx.setDataChunk(chunk, size));
    EXPECT_EQ(value(fx, kImpPreDelay), 300.0f);
    EXPECT_EQ(fx.getEngine()->getSampleDataLength(), 30000u);

    // A well-formed state with only an unknown item is accepted. The pre-delay falls from 300 to
    // its default of 50 instead of staying, while the response is kept.
    CSettingStore nothing;
    nothing.addData("OTHER", "x", 1);
    nothing.getSettings(&chunk, size);
    ASSERT_TRUE(fx.setDataChunk(chunk, size));
    EXPECT_EQ(value(fx, kImpPreDelay), 50.0f);
    EXPECT_EQ(fx.getEngine()->getSampleDataLength(), 30000u);
}

// A bare blob with the pitch at +12 semitones and 0 dB impulse gain.
TEST_F(Effect, BareBlobRestoresRowsInTheirOwnUnits)
{
    CImpulsePreset p;
    // The parameter count and sample length are set before initialize, and values and samples are
    // stored only after it.
    p.setNumParameters(19);
    p.setSampleLength(2000);
    ASSERT_TRUE(p.initialize());
    // The blob holds pitch in octaves and gain as a linear factor, while the controls use
    // semitones and decibels: a stored pitch of 1 becomes 12 semitones, and a stored gain of 1
    // becomes 0 dB.
    for (int i = 0; i < 19; ++i)
        p.storeParameter(i, gImpulseParams[i].id,
                         i == kImpPitch ? 1.0f
                                        : (i == kImpImpulseGain ? 1.0f : gImpulseParams[i].defaultValue),
                         gImpulseParams[i].minimum, gImpulseParams[i].maximum);
    std::vector<float> l = noise(2000, 3), r = noise(2000, 4);
    float* data[2] = {l.data(), r.data()};
    p.storeSample(data);
    char* blob = nullptr;
    long length = 0;
    p.getPresetChunk(&blob, length);
    CFXImpulse fx;
    // The blob is passed directly, without the CSettingStore wrapping used in the test above, and
    // must still be recognised.
    ASSERT_TRUE(fx.setDataChunk(blob, length));
    EXPECT_FLOAT_EQ(value(fx, kImpPitch), 12.0f);
    EXPECT_FLOAT_EQ(value(fx, kImpImpulseGain), 0.0f);
    // One octave up is a factor of 2^1 = 2.
    EXPECT_FLOAT_EQ(fx.getEngine()->getImpulsePitchCoeff(), 2.0f);
    EXPECT_FLOAT_EQ(fx.getEngine()->getParameter(kImpImpulseGain), 1.0f);
}

TEST_F(Effect, BypassAndBlockLengths)
{
    CFXImpulse fx;
    fx.setSampleRate(44100);
    fx.setBlockSize(256);
    // The internal length is the host block converted to 44100 Hz, plus 11. At 44100 that is 256 +
    // 11 = 267; at 48000, 512 x 44100 / 48000 = 470.4, cut to 470, gives 481.
    EXPECT_EQ(fx.getInternalBlockLength(), 256 + 11);
    fx.setSampleRate(48000);
    fx.setBlockSize(512);
    EXPECT_EQ(fx.getInternalBlockLength(), 481);
    ASSERT_TRUE(fx.loadImpulseFromFile((dir + "/room.wav").c_str()));
    fx.setBypass(true);
    std::vector<float> l = noise(512, 5), r = noise(512, 6), ol(512), orr(512);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    Arvo::CHostTimeInfo time;
    // With bypass on, the output must equal the input bit for bit, even at 48000 Hz with a
    // response loaded, where rate conversion would alter the samples.
    fx.process(in, out, time, 512);
    EXPECT_EQ(ol, l);
    EXPECT_EQ(orr, r);
}

// Half a host second of silent output with silent input stops the engine; sound starts it again.
TEST_F(Effect, TailEndsAfterHalfASecondOfSilence)
{
    CFXImpulse fx;
    fx.setSampleRate(44100);
    fx.setBlockSize(1024);
    ASSERT_TRUE(fx.loadImpulseFromFile((dir + "/room.wav").c_str()));
    std::vector<float> sound = noise(1024, 7), quiet(1024, 0.0f), ol(1024), orr(1024);
    Arvo::CHostTimeInfo time;
    float* out[2] = {ol.data(), orr.data()};
    float* loud[2] = {sound.data(), sound.data()};
    float* silent[2] = {quiet.data(), quiet.data()};
    fx.process(loud, out, time, 1024);
    EXPECT_TRUE(fx.isActive());
    int blocks = 0;
    // The limit of 200 blocks turns an engine that never stops into a failed check instead of an
    // endless loop. The expected end lies near block 50.
    while (fx.isActive() && blocks < 200)
    {
        fx.process(silent, out, time, 1024);
        ++blocks;
    }
    EXPECT_FALSE(fx.isActive());
    // 30000 samples of response, then 22050 silent ones: the engine ran through both.
    EXPECT_GE(blocks * 1024, 30000 + 22050 - 1024);
    // A stopped effect must still deliver silence when it is called again with silent input.
    fx.process(silent, out, time, 1024);
    for (float v : ol)
        ASSERT_LE(std::fabs(v), 1e-10f);
    fx.process(loud, out, time, 1024);
    EXPECT_TRUE(fx.isActive());
}

TEST_F(Effect, ValueTexts)
{
    char text[256];
    CFXImpulse::renderStereoWidth(1.0f, text, true);
    EXPECT_STREQ(text, "100.00%");
    CFXImpulse fx;
    // The millisecond part of the text depends on the length of the loaded response, so one has to
    // be loaded first.
    ASSERT_TRUE(fx.loadImpulseFromFile((dir + "/room.wav").c_str()));
    // Attack time 10% of 30000 samples at pitch factor 1: 3000 / 44100 s = 68.03 ms.
    CFXImpulse::renderReleaseTime(fx.getParameterProperty(kImpEnvAttackTime), text, true, &fx, 0.1f);
    EXPECT_STREQ(text, "10.00%(@68.03ms)");
    CFXImpulse::renderReleaseTime(fx.getParameterProperty(kImpEnvReleaseTime), text, true, &fx, 1.0f);
    EXPECT_STREQ(text, "100.00%(@680.27ms)");
}

// Blocks of every length up to the announced one, at host rates that make the effect convert, with a
// reset between them as a host's flush does. Each block gets buffers of exactly its length, so a single
// sample written past the block is caught by the sanitizer build.
TEST_F(Effect, ConvertingBlocksOfAnyLengthStayInBounds)
{
    for (float rate : {48000.0f, 96000.0f, 22050.0f, 44100.0f})
    {
        CFXImpulse fx;
        fx.setSampleRate(rate);
        fx.setBlockSize(1024);
        Arvo::CHostTimeInfo time;
        // The fixed seed makes the sequence of lengths the same on each run.
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> len(1, 1024);
        for (int i = 0; i < 400; ++i)
        {
            // Three kinds of block take turns: the full 1024, one slightly short (897 to 1024),
            // and one of any length from 1 to 1024. None exceeds the announced size.
            const long n = i % 3 == 0 ? 1024 : i % 3 == 1 ? 1024 - len(rng) % 128 : len(rng);
            std::vector<float> l = noise(size_t(n), unsigned(i)), r = noise(size_t(n), unsigned(i) + 1);
            auto ol = std::make_unique<float[]>(size_t(n)), orr = std::make_unique<float[]>(size_t(n));
            float* in[2] = {l.data(), r.data()};
            float* out[2] = {ol.get(), orr.get()};
            fx.process(in, out, time, n);
            // Resets follow blocks 0, 97, 194, 291 and 388. As 97 is not a multiple of 3, they
            // fall after each of the three kinds of block.
            if (i % 97 == 0) fx.reset();
        }
    }
}
} // namespace
