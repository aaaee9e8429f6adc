// What a host's scan costs per bundle on a machine that has never run one: in a fresh process each,
// load the module, get the factory, create one instance, initialize and terminate it, unload. Then the
// first activation (setupProcessing and setActive at 44.1 kHz, 512 frames). The user's cache folder
// is an empty temporary one, so no stored FFT plans help. The reference beside every bundle is the
// pass-through test bundle: the shell's own share.
//   bench_vst3_load [--state FILE] [BUNDLE-NAME...]    (default: every bundle the build lists)
#include "tests/hosts/BundleList.h"
#include "tests/hosts/Vst3Host.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace ZhTest;

namespace
{
constexpr double kRate = 44100.0;
constexpr int32 kBlock = 512;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A state to restore into one more fresh instance, timed (with --state FILE): for the convolution
// bundle, a response whose first load on this machine plans its transforms.
std::vector<char> gState;

// In the child: prints "scan activation" in seconds, or exits non-zero.
int measure(const BundleEntry& bundle)
{
    char cid[16];
    std::memcpy(cid, "bAudTLLNWRPR", 12);
    std::memcpy(cid + 12, bundle.fourcc.data(), 4);
    const std::string binary = bundleBinary(bundlesDir() + "/" + bundle.name + ".vst3");

    const auto scanStart = std::chrono::steady_clock::now();
    {
        Module module;
        std::string error;
        if (!module.open(binary, RTLD_NOW | RTLD_LOCAL, error)) return 1;
        Plugin plugin;
        if (!plugin.create(module.factory, cid) || !plugin.initialize()) return 1;
    }
    const double scan = secondsSince(scanStart);

    Module module;
    std::string error;
    if (!module.open(binary, RTLD_NOW | RTLD_LOCAL, error)) return 1;
    HostApplication host;
    Plugin plugin;
    if (!plugin.create(module.factory, cid) || !plugin.initialize(&host)) return 1;
    const auto activationStart = std::chrono::steady_clock::now();
    if (!plugin.setup(kRate, kBlock) || plugin.component->setActive(1) != kResultOk) return 1;
    const double activation = secondsSince(activationStart);
    plugin.component->setActive(0);
    std::printf("%-10s scan %8.4f s   first activation %8.4f s", bundle.name.c_str(), scan, activation);
    if (!gState.empty())
    {
        Plugin restored;
        if (!restored.create(module.factory, cid) || !restored.initialize(&host)) return 1;
        MemoryStream stream(gState);
        const auto loadStart = std::chrono::steady_clock::now();
        const bool loaded = restored.component->setState(&stream) == kResultOk;
        std::printf("   state load %8.4f s%s", secondsSince(loadStart), loaded ? "" : " (refused)");
    }
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    char cache[] = "/tmp/zh-load-bench.XXXXXX";
    if (!mkdtemp(cache)) return 1;
    setenv("XDG_CACHE_HOME", cache, 1);

    std::vector<BundleEntry> bundles = builtBundles();
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i)
    {
        if (std::string(argv[i]) == "--state" && i + 1 < argc)
        {
            std::ifstream in(argv[++i], std::ios::binary);
            gState.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        else
            names.push_back(argv[i]);
    }
    if (!names.empty())
    {
        std::vector<BundleEntry> chosen;
        for (const BundleEntry& b : bundles)
            for (const std::string& n : names)
                if (b.name == n) chosen.push_back(b);
        bundles = chosen;
    }
    // The reference first, then each bundle, every one in a process of its own.
    int failures = 0;
    for (const BundleEntry& b : bundles)
    {
        const pid_t child = fork();
        if (child == 0) _exit(measure(b));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            std::printf("%-10s failed\n", b.name.c_str());
            ++failures;
        }
    }
    const std::string clear = std::string("rm -rf '") + cache + "'";
    if (std::system(clear.c_str()) != 0) return 1;
    return failures ? 1 : 0;
}
