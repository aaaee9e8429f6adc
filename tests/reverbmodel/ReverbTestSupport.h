#pragma once
// What the reverb model's and the two reverbs' tests share: seeded noise, the first sample above a level,
// and an effect run in place over a signal in host blocks.

#include "core/plugin/AudioBus.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace ZhTest
{

inline std::vector<float> noise(size_t n, unsigned seed, float level = 0.5f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-level, level);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

// -1 when no sample rises above the level.
inline long firstAbove(const std::vector<float>& v, float level)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (std::fabs(v[i]) > level) return static_cast<long>(i);
    return -1;
}

// The effect's output in place of the input, block by block.
template <class Effect>
void runInPlace(Effect& fx, std::vector<float>& l, std::vector<float>& r, long block,
                Arvo::CHostTimeInfo time = Arvo::CHostTimeInfo())
{
    for (size_t at = 0; at < l.size(); at += static_cast<size_t>(block))
    {
        const long n = std::min<long>(block, static_cast<long>(l.size() - at));
        float* ch[2] = {&l[at], &r[at]};
        fx.process(ch, ch, time, n);
    }
}

} // namespace ZhTest
