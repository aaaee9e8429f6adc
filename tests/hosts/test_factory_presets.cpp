// Every built bundle's factory presets as a host hears them: each one, placed as the effect's default
// preset in a private content folder, makes the bundle start from it; on a noise burst the output is
// finite and audible, and the "Default Preset" sounds exactly like the effect with no preset at all.

#include "tests/hosts/BundleList.h"
#include "tests/os/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <random>
#include <string>
#include <vector>

using namespace ZhTest;

namespace
{
constexpr double kRate = 44100.0;
constexpr int32 kBlock = 512;
constexpr int kBurst = 11025;  // a quarter second of noise
constexpr int kLength = 33075; // then half a second of silence

std::vector<std::string> presetFiles(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(dir))
        {
            const std::string name = e->d_name;
            if (name.size() > 9 && name.compare(name.size() - 9, 9, ".fxPreset") == 0) names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Both output channels, one after the other, of a fresh instance fed the same noise burst.
std::vector<float> render(const BundleEntry& bundle, std::string& error)
{
    RunningPlugin p(bundle, kRate, kBlock);
    if (!p.ok) return error = p.error, std::vector<float>();
    std::minstd_rand rng(7);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> input(kLength, 0.0f), left(kLength), right(kLength);
    for (int i = 0; i < kBurst; ++i)
        input[i] = noise(rng);
    for (int start = 0; start < kLength; start += kBlock)
    {
        const int32 n = std::min(kBlock, kLength - start);
        float* in[2] = {input.data() + start, input.data() + start};
        float* out[2] = {left.data() + start, right.data() + start};
        if (p.plugin.processStereo(in, out, n) != kResultOk) return error = "process failed", std::vector<float>();
    }
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

class FactoryPresetSound : public TestSupport::TempHome
{
};

TEST_F(FactoryPresetSound, EveryPresetIsFiniteAndAudibleAndTheDefaultIsTheDefaults)
{
    int presets = 0;
    for (const BundleEntry& bundle : builtBundles())
    {
        SCOPED_TRACE(bundle.name);
        const std::string folder = bundlesDir() + "/" + bundle.name + "-presets/";
        const std::vector<std::string> files = presetFiles(folder);
        if (files.empty()) continue;
        const std::string header = TestSupport::readFile(folder + files[0]);
        ASSERT_GE(header.size(), 65u);
        const std::string effect = header.substr(0, header.find('\0'));
        std::string content = home;
        for (const std::string part : {".local", "share", "Tollan", "Zuvo Holm", effect.c_str()})
        {
            content += "/" + part;
            ASSERT_TRUE(mkdir(content.c_str(), 0700) == 0 || TestSupport::isDir(content)) << content;
        }
        const std::string installed = content + "/Default Preset.fxPreset";

        std::string error;
        const std::vector<float> plain = render(bundle, error);
        ASSERT_FALSE(plain.empty()) << error;
        for (const std::string& file : files)
        {
            SCOPED_TRACE(file);
            TestSupport::writeFile(installed, TestSupport::readFile(folder + file));
            const std::vector<float> out = render(bundle, error);
            ASSERT_EQ(out.size(), plain.size()) << error;
            double energy = 0.0;
            bool finite = true;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBurst; ++i)
                {
                    const float v = out[c * kLength + i];
                    finite = finite && std::isfinite(v);
                    energy += static_cast<double>(v) * v;
                }
            for (float v : out)
                finite = finite && std::isfinite(v);
            EXPECT_TRUE(finite);
            EXPECT_GT(std::sqrt(energy / (2.0 * kBurst)), 0.01);
            if (file == "Default Preset.fxPreset")
            {
                EXPECT_TRUE(out == plain) << "it does not sound like the effect without a preset";
            }
            ++presets;
        }
        std::remove(installed.c_str());
    }
    EXPECT_GT(presets, 0);
}

} // namespace
