// A preset saved by one Echora instance and loaded by a second instance in another process: the
// same parameter values and, for the same input, the same output. The test binary runs itself as
// the second process.
#include "core/params/ParameterProperty.h"
#include "core/plugin/ArvoCallback.h"
#include "core/plugin/InsertFX.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "presets/SingleFXPresetInterface.h"
#include "tests/os/TempHome.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <spawn.h>
#include <sys/wait.h>

// Two instances of the effect, each in its own process, are compared through files. The first test
// sets parameters, saves a preset and records its values and output, then starts this binary again
// with a filter that picks the second test. That child inherits the environment, so it finds the
// preset in the same home, loads it, makes its own record and writes it to the path the first test
// put in an environment variable. The save and the variable must both come before the spawn, since
// the child sees only what exists by then.
extern char** environ;

namespace
{

// The value is the path of the result file, and its mere presence is what lets the child test run
// instead of skipping.
constexpr const char* kChildOutput = "ZH_PRESET_CHILD_OUTPUT";
constexpr int kFrames = 16384;
// kFrames has to stay a multiple of this: 16384 / 256 gives 64 full blocks, while a remainder
// would send the last block past the end of the buffers.
constexpr int kBlock = 256;
constexpr float kRate = 44100.0f;

struct Callback : Arvo::ArvoCallback
{
};

// One instance as a host drives it, and what it gives for the same noise.
struct Instance
{
    Instance()
    {
        shell.reset(static_cast<CVerdan_ArvoPlugin*>(createArvoInstance(&callback, 0)));
        shell->setSampleRate(kRate);
        shell->setBlockSize(kBlock);
        shell->resume();
        fx = shell->getEffect();
    }

    // Every parameter value, then every output sample of both channels.
    std::vector<float> valuesAndOutput()
    {
        // The record is the parameter values, then 16384 left samples, then 16384 right ones. The
        // comparison in the first test relies on this order.
        std::vector<float> result;
        for (int i = 0; i < fx->getPropertyManager()->getPropertyCount(); ++i)
            result.push_back(fx->getPropertyManager()->getProperty(i)->getCurrentValue());
        // The fixed seed gives both processes the same noise.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        std::vector<float> l(kFrames), r(kFrames);
        for (int i = 0; i < kFrames; ++i)
        {
            // A burst, then silence, so the repeats show in the output.
            l[static_cast<size_t>(i)] = i < kFrames / 8 ? noise(rng) : 0.0f;
            r[static_cast<size_t>(i)] = i < kFrames / 8 ? noise(rng) : 0.0f;
        }
        for (int done = 0; done < kFrames; done += kBlock)
        {
            // Inputs and outputs share the same memory, so processing is in place and l and r hold
            // the output once the loop ends.
            float* ins[2] = {l.data() + done, r.data() + done};
            float* outs[2] = {l.data() + done, r.data() + done};
            Arvo::AudioBusInformation bus(ins, 1, outs, 1, kBlock);
            bus.time.samplePosition = done;
            bus.time.tempo = 120;
            shell->processAudio(bus);
        }
        result.insert(result.end(), l.begin(), l.end());
        result.insert(result.end(), r.begin(), r.end());
        return result;
    }

    // Declared before the shell, which was given its address, so it is destroyed after it.
    Callback callback;
    std::unique_ptr<CVerdan_ArvoPlugin> shell;
    CInsertFX* fx = nullptr;
};

void set(CInsertFX* fx, const char* id, float value)
{
    Arvo::ParameterProperty* p = fx->getPropertyManager()->getProperty(id);
    // A fatal assertion leaves only this helper; the calling test records the failure and carries
    // on.
    ASSERT_NE(p, nullptr) << id;
    p->setValue(value);
}

class PresetCrossProcess : public TestSupport::TempHome
{
};

TEST_F(PresetCrossProcess, SavedInOneProcessSoundsTheSameInAnother)
{
    Instance first;
    set(first.fx, "#FX#kPad1FX0DelayTimeSynced", 1);
    set(first.fx, "#FX#kPad1FX0DelayType", 1);
    set(first.fx, "#FX#kPad1FX0DelayFeedback", 0.6f);
    set(first.fx, "#FX#kPad1FX0DelayLPF", 5000);
    set(first.fx, "#FX#kPad1FX0DelayMIX", 0.45f);
    set(first.fx, "#FX#kPad1FX0DelayLOFI", 0.3f);
    Pavo::CSingleFXPresetInterface store(first.fx, nullptr);
    ASSERT_TRUE(store.savePreset("Cross Process", true));
    const std::vector<float> expected = first.valuesAndOutput();

    const std::string output = root + "/second.bin";
    setEnv(kChildOutput, output.c_str());
    std::string filter = "--gtest_filter=PresetCrossProcessChild.SecondInstance";
    char* args[] = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A skipped child also exits with 0; the size check on the file below catches that case.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream in(output, std::ios::binary);
    // One float more than expected, so a file that is too long shows up as a larger count instead
    // of being cut to fit.
    std::vector<float> got(expected.size() + 1);
    in.read(reinterpret_cast<char*>(got.data()), static_cast<std::streamsize>(got.size() * sizeof(float)));
    ASSERT_EQ(static_cast<size_t>(in.gcount()), expected.size() * sizeof(float));
    got.pop_back();
    const size_t parameters = static_cast<size_t>(first.fx->getPropertyManager()->getPropertyCount());
    for (size_t i = 0; i < parameters; ++i)
        EXPECT_EQ(got[i], expected[i])
            << first.fx->getPropertyManager()->getProperty(static_cast<int>(i))->getID();
    EXPECT_TRUE(std::equal(got.begin() + parameters, got.end(), expected.begin() + parameters));
    float energy = 0;
    // The left channel from frame 4096 on: the burst ended at 2048, so any energy here comes from
    // the effect.
    for (size_t i = parameters + kFrames / 4; i < parameters + kFrames; ++i)
        energy += expected[i] * expected[i];
    EXPECT_GT(energy, 1.0f); // the repeats are there, so the comparison means something
}

// The second process: runs only when the first one starts it, in the first one's home.
TEST(PresetCrossProcessChild, SecondInstance)
{
    const char* output = std::getenv(kChildOutput);
    if (!output) GTEST_SKIP() << "started by SavedInOneProcessSoundsTheSameInAnother";
    Instance second;
    Pavo::CSingleFXPresetInterface store(second.fx, nullptr);
    store.refresh_list();
    ASSERT_EQ(store.getNumPresets(), 1);
    ASSERT_STREQ(store.getPresetName(0), "Cross Process");
    store.loadPreset(0);
    const std::vector<float> result = second.valuesAndOutput();
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(result.data()),
              static_cast<std::streamsize>(result.size() * sizeof(float)));
    ASSERT_TRUE(out.good());
}

} // namespace
