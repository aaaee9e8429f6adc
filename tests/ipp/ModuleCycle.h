#pragma once
// One cycle of what a host or plug-in scanner does with the convolution bundle: load it, run an
// instance, unload it.

#include "tests/hosts/Vst3Host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ZhTest
{
// One load, an instance that processes a few blocks of a click, and the unload. Returns the output's
// energy, or -1 when the cycle failed. With a state (a VST 3 stream of the bundle's), the instance
// restores it first: a response in it makes the convolver plan its transforms.
inline double runConvolvaOnce(const std::vector<char>& state = {})
{
    double energy = -1.0;
    {
        Module module;
        std::string error;
        if (!module.open(bundleBinary(bundlesDir() + "/Convolva.vst3"), RTLD_NOW | RTLD_LOCAL, error))
        {
            ADD_FAILURE() << error;
            return energy;
        }
        char cid[16];
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, "Xcvl", 4);
        HostApplication host;
        Plugin plugin;
        MemoryStream stream(state);
        if (!plugin.create(module.factory, cid) || !plugin.initialize(&host) ||
            (!state.empty() && plugin.component->setState(&stream) != kResultOk) ||
            !plugin.setup(48000.0, 256) || plugin.component->setActive(1) != kResultOk)
        {
            ADD_FAILURE() << "the plug-in did not start";
            return energy;
        }
        std::vector<float> in(256, 0.0f), left(256), right(256);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {left.data(), right.data()};
        energy = 0.0;
        for (int block = 0; block < 40; ++block)
        {
            in[0] = block == 0 ? 1.0f : 0.0f;
            EXPECT_EQ(plugin.processStereo(ins, outs, 256), kResultOk);
            for (float v : left)
                energy += static_cast<double>(v) * v;
        }
        plugin.component->setActive(0);
    }
    return energy;
}

// The state convolva_state.py writes: a short decaying response and no parameter records.
inline std::vector<char> convolvaStateWithResponse()
{
    const std::string out = std::string(ZH_BINARY_DIR) + "/convolva_state.bin";
    const std::string script = std::string(ZH_SOURCE_DIR) + "/tests/ipp/convolva_state.py";
    const pid_t child = fork();
    if (child == 0)
    {
        execl(ZH_PYTHON, ZH_PYTHON, script.c_str(), out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::ifstream in(out, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool libraryLoaded(const char* library)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}
} // namespace ZhTest
