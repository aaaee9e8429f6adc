// Runs raw float audio through a bundle as our test host computes it, for comparison with real hosts.
// vst3_render BUNDLE.vst3 FOURCC RATE BLOCK IN.f32 OUT.f32 [PARAMETER-TITLE PLAIN-VALUE]
// IN is mono float32; it feeds both input channels; OUT is the left output channel.
#include "tests/hosts/Vst3Host.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace ZhTest;

// Starts one plug-in from the bundle, pushes the whole input through it block by block and writes
// the result in one go at the end. Input and output stay in memory, so OUT has as many samples as
// IN and the printed latency is not trimmed from it. Bad arguments exit with 2, later failures
// with 1.
int main(int argc, char** argv)
{
    if (argc != 7 && argc != 9)
    {
        std::fprintf(stderr, "usage: %s BUNDLE FOURCC RATE BLOCK IN.f32 OUT.f32 [TITLE PLAIN]\n", argv[0]);
        return 2;
    }
    if (std::strlen(argv[2]) != 4) return 2;
    const double rate = std::atof(argv[3]);
    const int block = std::atoi(argv[4]);
    // Written as a negation so that a NaN rate is refused too; text that is not a number reads as
    // 0 and fails here.
    if (!(rate > 0) || block <= 0 || block > 65536) return 2;
    std::ifstream inFile(argv[5], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(inFile)), std::istreambuf_iterator<char>());
    // Whole samples only: 10 bytes give 2 floats and the last 2 bytes are dropped.
    std::vector<float> input(bytes.size() / sizeof(float));
    std::memcpy(input.data(), bytes.data(), input.size() * sizeof(float));

    Module module;
    std::string error;
    if (!module.open(bundleBinary(argv[1]), RTLD_NOW | RTLD_LOCAL, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    char cid[16];
    std::memcpy(cid, "bAudTLLNWRPR", 12);
    // The four characters fill bytes 12 to 15 with no terminator, hence the exact length check
    // above.
    std::memcpy(cid + 12, argv[2], 4);
    HostApplication host;
    Plugin plugin;
    if (!plugin.create(module.factory, cid) || !plugin.initialize(&host) || !plugin.setup(rate, block) ||
        plugin.component->setActive(1) != kResultOk)
    {
        std::fprintf(stderr, "plug-in did not start\n");
        return 1;
    }
    ParameterChanges changes;
    if (argc == 9)
    {
        const ParamID id = plugin.findParameter(argv[7]);
        if (id == kNoParamId)
        {
            std::fprintf(stderr, "no parameter %s\n", argv[7]);
            return 1;
        }
        // VST3 parameter changes carry normalized values, so the controller converts the plain
        // one.
        changes.add(id, 0, plugin.controller->plainParamToNormalized(id, std::atof(argv[8])));
    }
    std::printf("latency %u\n", plugin.processor->getLatencySamples());
    std::vector<float> output(input.size(), 0.0f);
    // Scratch for the unused right channel, overwritten by each block.
    std::vector<float> right(block);
    for (std::size_t start = 0; start < input.size(); start += block)
    {
        // The last block may be short: 1000 samples at block 512 run as 512, then 488.
        const int n = static_cast<int>(std::min<std::size_t>(block, input.size() - start));
        float* in[2] = {input.data() + start, input.data() + start};
        float* out[2] = {output.data() + start, right.data()};
        if (plugin.processStereo(in, out, n, start == 0 ? &changes : nullptr) != kResultOk) return 1;
    }
    std::ofstream outFile(argv[6], std::ios::binary);
    outFile.write(reinterpret_cast<const char*>(output.data()), output.size() * sizeof(float));
    return outFile ? 0 : 1;
}
