// The oscillator against numpy closed forms, and its restart, jump and sync rules.
#include "effects/common/FastLFO.h"
#include "tests/fxcommon/FxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using DSP::Generators::CFastLFO;

namespace
{
struct ShapeCase
{
    const char* name;
    int shape;
    double frequency;
    double startPhase;
};

const ShapeCase kShapeCases[] = {
    {"sine", CFastLFO::kSine, 440.0, 0.0},
    {"sine", CFastLFO::kSine, 3.7, 0.25},
    {"sine", CFastLFO::kSine, 11.0, 0.6},
    {"triangle", CFastLFO::kTriangle, 3.7, 0.0},
    {"triangle", CFastLFO::kTriangle, 23.0, 0.25},
    {"triangle", CFastLFO::kTriangle, 23.0, 0.8},
    {"saw", CFastLFO::kSaw, 3.7, 0.0},
    {"saw", CFastLFO::kSaw, 3.7, 0.3},
    {"doublesine", CFastLFO::kDoubleSine, 7.3, 0.0},
    {"doublesine", CFastLFO::kDoubleSine, 7.3, 0.2},
    {"absdoublesine", CFastLFO::kAbsDoubleSine, 7.3, 0.0},
    {"absdoublesine", CFastLFO::kAbsDoubleSine, 7.3, 0.35},
    {"square", CFastLFO::kSquare, 13.1, 0.0},
    {"square", CFastLFO::kSquare, 13.1, 0.7},
    {"randomsquare", CFastLFO::kRandomSquare, 9.0, 0.0},
    {"randomtriangle", CFastLFO::kRandomTriangle, 9.0, 0.0},
};

CFastLFO makeLfo(int shape, double hz, double rate, double phase)
{
    CFastLFO lfo;
    lfo.setSampleRate(rate);
    lfo.setFrequency(hz);
    lfo.setStartPhase(phase);
    lfo.setShape(shape);
    return lfo;
}
} // namespace

TEST(FastLfo, ShapesMatchClosedForms)
{
    const std::string dir = FxTest::makeTempDir("lfo");
    ASSERT_FALSE(dir.empty());
    const double rate = 44100.0;
    const int count = 20000;
    for (const ShapeCase& c : kShapeCases)
    {
        SCOPED_TRACE(std::string(c.name) + " f=" + std::to_string(c.frequency) +
                     " p=" + std::to_string(c.startPhase));
        const std::string out = dir + "/" + c.name + ".f64";
        ASSERT_TRUE(FxTest::runPython(std::string(ZH_TEST_DIR) + "/lfo_reference.py",
                                      {c.name, std::to_string(c.frequency), std::to_string(rate),
                                       std::to_string(count), std::to_string(c.startPhase), out}));
        const std::vector<double> expected = FxTest::readDoubles(out);
        ASSERT_EQ(expected.size(), size_t(count));
        CFastLFO lfo = makeLfo(c.shape, c.frequency, rate, c.startPhase);
        double worst = 0.0;
        int compared = 0;
        for (int i = 0; i < count; ++i)
        {
            const double v = lfo.getSample();
            // The saw's wrap point is a matter of rounding: leave out samples within 1e-9 of it.
            const double cycles = c.startPhase + (i + 1) * c.frequency / rate;
            const double frac = cycles - std::floor(cycles);
            if (c.shape == CFastLFO::kSaw && (frac < 1e-9 || frac > 1 - 1e-9)) continue;
            worst = std::max(worst, std::fabs(v - expected[size_t(i)]));
            ++compared;
        }
        EXPECT_GT(compared, count - 5);
        // Jumps are computed through single-precision clamps.
        EXPECT_LT(worst, 2e-6);
    }
}

TEST(FastLfo, NoShapeGivesZeroAndSameShapeDoesNotRestart)
{
    CFastLFO lfo;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lfo.getSample(), 0.0);
    lfo.setShape(99);
    EXPECT_EQ(lfo.getSample(), 0.0);

    CFastLFO sine = makeLfo(CFastLFO::kSine, 100.0, 1000.0, 0.0);
    const double w = 2 * M_PI * 100.0 / 1000.0;
    EXPECT_NEAR(sine.getSample(), std::sin(w), 1e-12);
    EXPECT_NEAR(sine.getSample(), std::sin(2 * w), 1e-12);
    sine.setShape(CFastLFO::kSine);
    EXPECT_NEAR(sine.getSample(), std::sin(3 * w), 1e-12);
    // The same start phase again changes nothing on a running sine.
    sine.setStartPhase(0.0);
    EXPECT_NEAR(sine.getSample(), std::sin(4 * w), 1e-12);
    // A frequency change keeps the waveform running from where it is.
    sine.setFrequency(50.0);
    EXPECT_NEAR(sine.getSample(), std::sin(4 * w + w / 2), 1e-12);
    // A rate change restarts at the start phase.
    sine.setSampleRate(2000.0);
    EXPECT_NEAR(sine.getSample(), std::sin(2 * M_PI * 50.0 / 2000.0), 1e-12);
}

TEST(FastLfo, StartPhaseRules)
{
    // 0.25 on a reset sine: the next value is sin(2 pi (0.25 + f / fs)).
    CFastLFO sine = makeLfo(CFastLFO::kSine, 10.0, 1000.0, 0.0);
    sine.setStartPhase(0.25);
    EXPECT_NEAR(sine.getSample(), std::sin(2 * M_PI * (0.25 + 0.01)), 1e-6);

    // The same phase again on a running triangle jumps back to it.
    CFastLFO tri = makeLfo(CFastLFO::kTriangle, 10.0, 1000.0, 0.5);
    const double first = tri.getSample();
    EXPECT_NEAR(first, -0.04, 1e-12); // starts at 0 and falls
    for (int i = 0; i < 7; ++i)
        tri.getSample();
    tri.setStartPhase(0.5);
    EXPECT_NEAR(tri.getSample(), first, 1e-12);
    CFastLFO rising = makeLfo(CFastLFO::kTriangle, 10.0, 1000.0, 1.0);
    EXPECT_NEAR(rising.getSample(), 0.04, 1e-12);

    // Square: +1 until the accumulator reaches 0.5 exactly, at once on a phase change.
    CFastLFO square = makeLfo(CFastLFO::kSquare, 125.0, 1000.0, 0.0);
    const double expected[] = {1, 1, 1, -1, -1, -1, -1, 1};
    for (double e : expected)
        EXPECT_EQ(square.getSample(), e);
    square.setStartPhase(0.375);
    EXPECT_EQ(square.getSample(), -1.0);
}

TEST(FastLfo, RandomValuesAreReproducibleAndInRange)
{
    CFastLFO a = makeLfo(CFastLFO::kRandomSquare, 1000.0, 4000.0, 0.0);
    CFastLFO b = makeLfo(CFastLFO::kRandomSquare, 1000.0, 4000.0, 0.0);
    for (int i = 0; i < 50000; ++i)
    {
        const double v = a.getSample();
        ASSERT_EQ(v, b.getSample());
        ASSERT_GE(v, -1.0);
        ASSERT_LT(v, 1.0);
    }
    // Reset and shape changes do not re-seed the generator.
    const uint32_t state = a.data.randomState;
    a.reset();
    a.setShape(CFastLFO::kRandomTriangle);
    EXPECT_EQ(a.data.randomState, state);
}

TEST(FastLfo, ResyncOnlyWhileSynced)
{
    CFastLFO lfo = makeLfo(CFastLFO::kSaw, 100.0, 1000.0, 0.0);
    lfo.getSample();
    lfo.getSample();
    lfo.resync();
    EXPECT_NEAR(lfo.getSample(), 1 - 2 * 0.3, 1e-12);
    lfo.data.syncMode = 3;
    lfo.resync();
    EXPECT_NEAR(lfo.getSample(), 1 - 2 * 0.1, 1e-12);
}

TEST(FastLfo, SyncConversionTable)
{
    // At 120 bpm: two beats per second.
    const double plain[8] = {2.0 / 16, 2.0 / 12, 2.0 / 8, 2.0 / 4, 1.0, 2.0, 4.0, 8.0};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_DOUBLE_EQ(CFastLFO::convert_sync_to_frequency(i + 1, 120.0), plain[i]) << i + 1;
        EXPECT_DOUBLE_EQ(CFastLFO::convert_sync_to_frequency(i + 9, 120.0), plain[i] * 1.5) << i + 9;
        EXPECT_NEAR(CFastLFO::convert_sync_to_frequency(i + 17, 120.0), plain[i] * 2.0 / 3.0, 1e-12)
            << i + 17;
    }
    EXPECT_EQ(CFastLFO::convert_sync_to_frequency(6, 120.0), 2.0);
    EXPECT_EQ(CFastLFO::convert_sync_to_frequency(0, 120.0), 1.0);
    EXPECT_EQ(CFastLFO::convert_sync_to_frequency(25, 120.0), 1.0);
}
