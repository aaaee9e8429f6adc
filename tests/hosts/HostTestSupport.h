// What the test hosts' tests share: host channel buffers and the pass-through bundle's trim curve.
#pragma once

#include <vector>

namespace ZhTest
{
// Two channels of n samples and the pointer array a host hands the plug-in.
struct Stereo
{
    explicit Stereo(int n, float value = 0.0f) : left(n, value), right(n, value) {}
    std::vector<float> left, right;
    float* ptrs[2] = {nullptr, nullptr};
    float** get()
    {
        ptrs[0] = left.data();
        ptrs[1] = right.data();
        return ptrs;
    }
};

// The pass-through trim runs linearly over 0..2.
inline float normalizedTrim(float plain)
{
    return plain / 2.0f;
}
} // namespace ZhTest
