// The modulation effects' blocks: the sine oscillator and the ring modulator against closed forms, the
// oscillator's sync mode and tempo, the vibrato's stereo steps against a model written from their
// description, and the plain delay buffer's cubic read against numpy's polynomial fit.
#include "effects/common/FastLFO.h"
#include "effects/common/RingMod.h"
#include "effects/common/SineOSC.h"
#include "effects/common/Vibrato.h"
#include "effects/common/Waveguide.h"
#include "tests/fxcommon/FxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using DSP::Generators::CSineOSC;

namespace
{
constexpr double kTwoPi = 6.283185307179586;
}

TEST(SineOSC, RotatesFromResetAndHoldsItsAmplitude)
{
    CSineOSC osc;
    osc.setSampleRate(48000.0);
    osc.setFrequency(1234.5);
    osc.reset();
    const double w = double(float(kTwoPi * 1234.5 / 48000.0));
    for (int n = 1; n <= 3; ++n)
        EXPECT_NEAR(osc.getSample_float(), std::sin(n * w), 2e-7) << n;
    // Far beyond: the rotation error stays bounded (the plain recursion drifts in amplitude).
    CSineOSC longRun;
    longRun.setFrequency(2000.0);
    longRun.reset();
    float peak = 0.0f;
    for (long i = 0; i < 10000000; ++i)
    {
        const float s = longRun.getSample_float();
        if (i > 10000000 - 2000) peak = std::max(peak, std::fabs(s));
    }
    EXPECT_NEAR(peak, 1.0f, 1e-4f);
    double dpeak = 0.0;
    for (long i = 0; i < 200000; ++i)
        dpeak = std::max(dpeak, std::fabs(longRun.getSample_double()));
    EXPECT_NEAR(dpeak, 1.0, 1e-4);

    // A frequency above half the rate less 10 Hz runs at that limit.
    osc.setFrequency(30000.0);
    EXPECT_DOUBLE_EQ(osc.getFrequency(), 23990.0);
}

TEST(SineOSC, StartOffsetAndCurrentPhase)
{
    CSineOSC osc;
    osc.setFrequency(441.0); // 100 samples per cycle
    osc.reset();
    osc.setStartOffset(0.25);
    EXPECT_TRUE(osc.isJumpPending());
    // The jump moves each coordinate through its arcsine: from (0, -1) a quarter turn is (1, 0).
    const double w = double(float(kTwoPi * 441.0 / 44100.0));
    EXPECT_NEAR(osc.getSample_float(), std::sin(kTwoPi * 0.25 + w), 1e-5);
    EXPECT_FALSE(osc.isJumpPending());
    // The same offset again installs the current state and leaves the flag as it was.
    osc.setStartOffset(0.25);
    EXPECT_FALSE(osc.isJumpPending());
    EXPECT_NEAR(osc.getSample_float(), std::sin(kTwoPi * 0.25 + 2 * w), 1e-5);

    // setCurrentPhase applies at once (relative to the last offset) and cancels a waiting jump.
    osc.setStartOffset(0.5);
    ASSERT_TRUE(osc.isJumpPending());
    osc.setCurrentPhase(0.625);
    EXPECT_FALSE(osc.isJumpPending());
    EXPECT_NEAR(osc.getStateX(), std::sin(kTwoPi * 0.125), 1e-6);
    EXPECT_NEAR(osc.getStateY(), -std::cos(kTwoPi * 0.125), 1e-6);
    EXPECT_NEAR(osc.getSample_float(), std::sin(kTwoPi * 0.125 + w), 1e-5);
    // The offset then counts from 0 again.
    osc.setCurrentPhase(0.0);
    EXPECT_EQ(osc.getStateX(), 0.0f);
    EXPECT_EQ(osc.getStateY(), -1.0f);
}

TEST(RingMod, GainSwingsGateFadesAndClamps)
{
    DSP::FX::CFXRingMod ring;
    ring.setSampleRate(48000.0f);
    ring.setParameter(DSP::FX::CFXRingMod::kFrequency, 500.0f);
    ring.setParameter(DSP::FX::CFXRingMod::kDepth, 1.0f);
    ring.reset();
    // gain = 1 - (sin(n w) + 1) / 2 * depth_n, depth_n = 1 - 0.995^n from 0.
    const double w = double(float(kTwoPi * 500.0 / 48000.0));
    double worst = 0.0;
    for (int n = 1; n <= 4000; ++n)
    {
        float inL = 0.8f, inR = -0.4f, outL = 0, outR = 0;
        ring.process(inL, inR, outL, outR);
        const double depth = 1.0 - std::pow(0.995, n);
        const double k = 1.0 - (std::sin(n * w) + 1.0) * 0.5 * depth;
        worst = std::max(worst, std::fabs(outL - 0.8 * k) + std::fabs(outR + 0.4 * k));
    }
    EXPECT_LT(worst, 2e-5);

    // Mono step: (1 - s depth) x, without the gate.
    DSP::FX::CFXRingMod mono;
    mono.setParameter(DSP::FX::CFXRingMod::kDepth, 0.5f);
    for (int n = 1; n <= 100; ++n)
    {
        float in = 1.0f, out = 0.0f;
        mono.process(in, out);
        const double depth = 0.5 * (1.0 - std::pow(0.995, n));
        EXPECT_NEAR(out, 1.0 - std::sin(n * double(float(kTwoPi * 2000.0 / 44100.0))) * depth, 2e-5) << n;
    }

    // At or below 0.0101 Hz the gate closes with 0.00011 per sample; the signal then passes unchanged.
    ring.setParameter(DSP::FX::CFXRingMod::kFrequency, 0.0101f);
    EXPECT_EQ(ring.getGateTarget(), 0.0f);
    for (int n = 0; n < 200000; ++n)
    {
        float a = 0.5f, b = 0.5f, c, d;
        ring.process(a, b, c, d);
    }
    EXPECT_NEAR(ring.getGate(), std::pow(1.0 - 0.00011, 200000), 1e-6);
    float a = 0.5f, b = 0.5f, c, d;
    ring.process(a, b, c, d);
    EXPECT_NEAR(c, 0.5f, 1e-6f);

    // Out-of-range values are held at the ends.
    ring.setParameter(DSP::FX::CFXRingMod::kFrequency, 1e9f);
    EXPECT_EQ(ring.getFrequency(), 16000.0f);
    ring.setParameter(DSP::FX::CFXRingMod::kFrequency, -5.0f);
    EXPECT_EQ(ring.getFrequency(), 0.01f);
    ring.setParameter(DSP::FX::CFXRingMod::kDepth, -7.0f);
    EXPECT_EQ(ring.getDepthTarget(), -1.0f);
    ring.setParameter(DSP::FX::CFXRingMod::kDepth, NAN);
    EXPECT_EQ(ring.getDepthTarget(), 0.0f);
    ring.setParameter(DSP::FX::CFXRingMod::kFrequency, NAN);
    EXPECT_EQ(ring.getFrequency(), 0.01f);
}

TEST(FastLFOSync, SyncModeAndTempo)
{
    DSP::Generators::CFastLFO lfo;
    lfo.setShape(DSP::Generators::CFastLFO::kSine);
    lfo.setFrequency(3.0);
    lfo.setTempo(90.0); // free running: no change
    EXPECT_EQ(lfo.getFrequency(), 3.0);
    lfo.syncMode(6); // one beat
    EXPECT_DOUBLE_EQ(lfo.getFrequency(), 1.5);
    lfo.setTempo(150.0);
    EXPECT_DOUBLE_EQ(lfo.getFrequency(), 2.5);
    lfo.syncMode(18); // twelve beats, dotted
    EXPECT_DOUBLE_EQ(lfo.getFrequency(), 2.5 / 12.0 * 2.0 / 3.0);
    lfo.syncMode(0); // keeps the last frequency
    EXPECT_DOUBLE_EQ(lfo.getFrequency(), 2.5 / 12.0 * 2.0 / 3.0);
    // The increments follow: the next value is one step on at the new rate.
    lfo.reset();
    lfo.syncMode(6);
    EXPECT_NEAR(lfo.getSample(), std::sin(kTwoPi * 2.5 / 44100.0), 1e-12);
}

TEST(VibratoStereo, StepsMatchTheModel)
{
    const struct
    {
        const char* mode;
        float rate, speed, depth;
    } cases[] = {{"smooth", 44100, 5.0f, 0.6f},
                 {"nasty", 48000, 3.0f, 0.8f},
                 {"nasty", 96000, 9000.0f, 0.4f},
                 {"smooth", 96000, 0.01f, 1.0f}};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    for (const auto& c : cases)
    {
        auto v = std::make_unique<DSP::FX::CVibrato>();
        v->setSampleRate(c.rate);
        v->setParameter(DSP::FX::CVibrato::kSpeed, c.speed);
        v->setParameter(DSP::FX::CVibrato::kDepth, c.depth);
        v->reset();
        const size_t n = 6000;
        std::vector<double> inL(n), inR(n), outL(n), outR(n);
        for (size_t i = 0; i < n; ++i)
        {
            inL[i] = u(rng);
            inR[i] = u(rng);
            float l, r;
            if (std::string(c.mode) == "smooth")
                v->processSample(float(inL[i]), float(inR[i]), &l, &r);
            else
                v->processSample_nasty(float(inL[i]), float(inR[i]), &l, &r);
            outL[i] = l;
            outR[i] = r;
        }
        const std::string dir = FxTest::makeTempDir("vibstereo");
        ASSERT_TRUE(FxTest::writeDoubles(dir + "/inL", inL) && FxTest::writeDoubles(dir + "/inR", inR) &&
                    FxTest::writeDoubles(dir + "/outL", outL) && FxTest::writeDoubles(dir + "/outR", outR));
        EXPECT_TRUE(FxTest::runPython(
            std::string(ZH_TEST_DIR) + "/vibrato_stereo_model.py",
            {c.mode, std::to_string(c.rate), std::to_string(c.speed), std::to_string(c.depth), dir}))
            << c.mode << " " << c.rate;
    }
    // With no modulation both channels come out by the same delay; a non-finite input is dropped.
    auto v = std::make_unique<DSP::FX::CVibrato>();
    v->setParameter(DSP::FX::CVibrato::kDepth, 0.0f);
    float l = 0, r = 0;
    v->processSample(NAN, INFINITY, &l, &r);
    for (int i = 0; i < 10; ++i)
        v->processSample(float(i), float(-i), &l, &r);
    EXPECT_EQ(l, 8.0f);
    EXPECT_EQ(r, -8.0f);
    v->resetLFO();
}

TEST(Waveguide, CubicReadMatchesTheHermitePolynomial)
{
    DSP::DELAY::cwaveguide line;
    ASSERT_TRUE(line.allocate(1000));
    EXPECT_EQ(line.getLength(), 1000);
    std::vector<double> written;
    for (int i = 0; i < 1500; ++i)
    {
        const double x = std::sin(0.05 * i) + 0.3 * std::cos(0.31 * i);
        written.push_back(x);
        line.write(float(x));
    }
    // Hermite through four neighbours, computed independently from the written history.
    // Offset k from the write position: k < 0 was written -k steps ago; k >= 0 is what the ring still
    // holds from 1000 - k steps ago.
    const auto at = [&](long k)
    {
        const long back = k < 0 ? -k : 1000 - k;
        return double(float(written[written.size() - size_t(back)]));
    };
    for (float d : {1.0f, 1.5f, 2.25f, 37.7f, 500.0f, 996.9f})
    {
        const double r = -double(d);
        const long i = long(std::floor(r));
        const double t = r - double(i);
        const double ym1 = at(i - 1), y0 = at(i), y1 = at(i + 1), y2 = at(i + 2);
        const double c1 = 0.5 * (y1 - ym1), c2 = ym1 - 2.5 * y0 + 2 * y1 - 0.5 * y2;
        const double c3 = 1.5 * (y0 - y1) + 0.5 * (y2 - ym1);
        EXPECT_NEAR(line.read(d), y0 + t * (c1 + t * (c2 + t * c3)), 1e-5) << d;
    }
    // Out-of-range and non-finite delays stay inside the ring; non-finite samples are stored as 0.
    EXPECT_TRUE(std::isfinite(line.read(NAN)));
    EXPECT_TRUE(std::isfinite(line.read(1e9f)));
    EXPECT_TRUE(std::isfinite(line.read(-5.0f)));
    line.write(NAN);
    EXPECT_EQ(line.read(1.0f), 0.0f);
    line.reset();
    EXPECT_EQ(line.getPosition(), 0);
    EXPECT_EQ(line.read(10.0f), 0.0f);
    DSP::DELAY::cwaveguide none;
    EXPECT_FALSE(none.allocate(-3));
    EXPECT_EQ(none.read(5.0f), 0.0f);
    none.write(1.0f);
}

TEST(FastLFOSync, RestartAtAHostPosition)
{
    // The waveform where it would be after running the samples from its start phase, for a sine and a
    // triangle with start phases of their own; a later reset returns to the start phase.
    for (int shape : {int(DSP::Generators::CFastLFO::kSine), int(DSP::Generators::CFastLFO::kTriangle)})
    {
        DSP::Generators::CFastLFO lfo;
        lfo.setShape(shape);
        lfo.setFrequency(3.0);
        lfo.setStartPhase(0.3);
        for (double position : {0.0, 1000.0, -1024.0, 123456.0})
        {
            lfo.restartAtPosition(position);
            double phase = 0.3 + (position + 1.0) * 3.0 / 44100.0;
            phase -= std::floor(phase);
            const double expected = shape == DSP::Generators::CFastLFO::kSine
                                        ? std::sin(kTwoPi * phase)
                                        : 2.0 / M_PI * std::asin(std::sin(kTwoPi * phase));
            EXPECT_NEAR(lfo.getSample(), expected, 2e-6) << shape << " " << position;
            EXPECT_DOUBLE_EQ(lfo.getStartPhase(), 0.3);
        }
        lfo.reset();
        const double expected = shape == DSP::Generators::CFastLFO::kSine
                                    ? std::sin(kTwoPi * (0.3 + 3.0 / 44100.0))
                                    : 2.0 / M_PI * std::asin(std::sin(kTwoPi * (0.3 + 3.0 / 44100.0)));
        EXPECT_NEAR(lfo.getSample(), expected, 2e-6);
    }
    // The ring modulator's carrier likewise, from phase 0.
    DSP::FX::CFXRingMod ring;
    ring.setParameter(DSP::FX::CFXRingMod::kFrequency, 1000.0f);
    ring.setParameter(DSP::FX::CFXRingMod::kDepth, 1.0f);
    ring.restartCarrierAtPosition(44.1 * 10.25); // a quarter cycle on
    for (int i = 0; i < 2000; ++i)
    {
        float a = 0, b = 0, c, d;
        ring.process(a, b, c, d); // lets the depth settle
    }
    ring.restartCarrierAtPosition(44.1 * 10.25);
    float a = 1.0f, b = 1.0f, c = 0, d = 0;
    ring.process(a, b, c, d);
    const double s = std::sin(kTwoPi * 0.25 + kTwoPi * 1000.0 / 44100.0);
    EXPECT_NEAR(c, 1.0 - (s + 1.0) * 0.5 * ring.getDepth(), 1e-4);
}
