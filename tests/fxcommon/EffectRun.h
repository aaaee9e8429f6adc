#pragma once
// Helpers of the modulation effects' tests: seeded noise, running an effect over whole signals in
// blocks, and the checks every modulated effect must pass (no subnormal left after a long silence, a
// non-finite input flushed out).

#include "core/params/ParameterProperty.h"
#include "core/plugin/AudioBus.h"
#include "core/plugin/InsertFX.h"
#include "tests/dsp/NoAllocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace FxTest
{
inline std::vector<float> noise(size_t n, unsigned seed, float amplitude = 0.5f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

// Runs the signals through the effect in blocks; the host time moves on between blocks.
inline void runEffect(CInsertFX& fx, const std::vector<float>& inL, const std::vector<float>& inR,
                      std::vector<float>& outL, std::vector<float>& outR, size_t block = 512,
                      Arvo::CHostTimeInfo* hostTime = nullptr)
{
    Arvo::CHostTimeInfo local;
    local.tempo = 120.0f;
    Arvo::CHostTimeInfo& time = hostTime ? *hostTime : local;
    outL.assign(inL.size(), 0.0f);
    outR.assign(inR.size(), 0.0f);
    for (size_t at = 0; at < inL.size(); at += block)
    {
        const long n = static_cast<long>(std::min(block, inL.size() - at));
        float* in[2] = {const_cast<float*>(&inL[at]), const_cast<float*>(&inR[at])};
        float* out[2] = {&outL[at], &outR[at]};
        fx.process(in, out, time, n);
        time.samplePosition += static_cast<double>(n);
    }
}

inline bool hasSubnormal(const std::vector<float>& v)
{
    return std::any_of(v.begin(), v.end(), [](float x) { return std::fpclassify(x) == FP_SUBNORMAL; });
}

inline bool allFinite(const std::vector<float>& v)
{
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// A loud burst, then seconds of silence: the output must end silent-but-normal (zero or at least the
// smallest normal float), never subnormal, and a NaN burst must leave the effect producing finite sound.
inline void expectSilenceAndNaNRecovery(CInsertFX& fx, float seconds)
{
    const float rate = fx.getSampleRate();
    std::vector<float> burst = noise(static_cast<size_t>(rate * 0.2f), 77, 1.0f), outL, outR;
    runEffect(fx, burst, burst, outL, outR);
    const size_t blockCount = static_cast<size_t>(seconds * rate / 4096.0f);
    std::vector<float> silence(4096, 0.0f);
    for (size_t b = 0; b < blockCount; ++b)
    {
        runEffect(fx, silence, silence, outL, outR);
        ASSERT_FALSE(hasSubnormal(outL) || hasSubnormal(outR)) << "block " << b;
    }
    std::vector<float> bad(64, NAN);
    bad[10] = INFINITY;
    runEffect(fx, bad, bad, outL, outR);
    // After the line lengths have passed, finite input gives finite output again.
    const size_t flush = static_cast<size_t>(rate * 1.0f);
    std::vector<float> tone = noise(flush, 5);
    runEffect(fx, tone, tone, outL, outR);
    EXPECT_TRUE(std::isfinite(outL.back()) && std::isfinite(outR.back()));
    std::vector<float> tail = noise(4096, 6);
    runEffect(fx, tail, tail, outL, outR);
    EXPECT_TRUE(allFinite(outL) && allFinite(outR));
}
// At the lowest and highest rates a host may ask for, with every parameter at either end, the effect
// keeps its reads inside its lines (the sanitizer build checks each) and its output finite.
inline void expectExtremesStayInside(CInsertFX& fx)
{
    for (float rate : {8000.0f, 384000.0f})
    {
        fx.setSampleRate(rate);
        for (bool top : {true, false})
        {
            for (int row = 0; row < fx.getParameterCount(); ++row)
            {
                Arvo::ParameterProperty* p = fx.getParameterProperty(row);
                p->setValue(top ? p->getMax() : p->getMin());
            }
            const std::vector<float> x = noise(static_cast<size_t>(rate * 0.25f), 13, 1.0f);
            std::vector<float> l, r;
            runEffect(fx, x, x, l, r);
            EXPECT_TRUE(allFinite(l) && allFinite(r)) << rate << (top ? " top" : " bottom");
        }
    }
    for (int row = 0; row < fx.getParameterCount(); ++row)
        fx.getParameterProperty(row)->setValueToDefault();
    fx.setSampleRate(44100.0f);
}

// Zero frames change nothing; bypass passes the input; processing in place, with every parameter
// moved to its ends between blocks as the audio thread would (and back to its default), allocates
// nothing.
inline void expectEdgesAndNoAllocation(CInsertFX& fx, Arvo::CHostTimeInfo time = {})
{
    float a[1] = {7.0f}, b[1] = {8.0f}, c[1] = {-1.0f}, d[1] = {-1.0f};
    float* in[2] = {a, b};
    float* out[2] = {c, d};
    fx.process(in, out, time, 0);
    EXPECT_EQ(c[0], -1.0f);
    const bool bypassed = fx.getBypass();
    fx.setBypass(true);
    fx.process(in, out, time, 1);
    EXPECT_EQ(c[0], 7.0f);
    EXPECT_EQ(d[0], 8.0f);
    fx.setBypass(bypassed);

    std::vector<float> io = noise(2048, 9);
    float* inout[2] = {io.data(), io.data()};
    ZhTest::AllocationWatch watch;
    fx.process(inout, inout, time, 2048);
    for (int row = 0; row < fx.getParameterCount(); ++row)
    {
        Arvo::ParameterProperty* p = fx.getParameterProperty(row);
        p->setValue(p->getMax());
        fx.process(inout, inout, time, 256);
        p->setValue(p->getMin());
        fx.process(inout, inout, time, 256);
        p->setValueToDefault();
    }
    fx.processMidiNoteEvent(true, 60, 1.0f, 5);
    fx.process(inout, inout, time, 2048);
    EXPECT_EQ(watch.count(), 0);
}
} // namespace FxTest
