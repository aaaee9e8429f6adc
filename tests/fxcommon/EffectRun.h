#pragma once
// Helpers of the modulation effects' tests: seeded noise, running an effect over whole signals in
// blocks, and the checks every modulated effect must pass (no subnormal left after a long silence, a
// non-finite input flushed out).

#include "core/plugin/AudioBus.h"
#include "core/plugin/InsertFX.h"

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
} // namespace FxTest
