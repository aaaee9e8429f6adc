// What the test hosts' tests share: host channel buffers and the pass-through bundle's trim curve.
#pragma once

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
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

// The symbols a shared object defines and exports (code and data), as nm lists them.
inline std::set<std::string> exportedSymbols(const std::string& binary)
{
    std::set<std::string> symbols;
    const std::string command = "nm -D --defined-only " + binary + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
    {
        char address[64], type[8], name[400];
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3 && std::strchr("TtWwDdBbRr", type[0]))
            symbols.insert(name);
    }
    pclose(pipe);
    return symbols;
}

// The pass-through trim runs linearly over 0..2.
inline float normalizedTrim(float plain)
{
    return plain / 2.0f;
}
} // namespace ZhTest
