// Random state streams fed to setState of the built test bundle through its exported entry points.
#include "tests/hosts/Vst3Host.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

using namespace ZhTest;

namespace
{
struct Fixture
{
    Module module;
    HostApplication host;
    Plugin plugin;
    MemoryStream good;
    Fixture()
    {
        std::string error;
        if (!module.open(bundleBinary(bundlesDir() + "/Testpass.vst3"), RTLD_NOW | RTLD_LOCAL, error))
            std::abort();
        char cid[16];
        std::memcpy(cid, "bAudTLLNWRPRXpth", 16);
        if (!plugin.create(module.factory, cid) || !plugin.initialize(&host)) std::abort();
        if (plugin.component->getState(&good) != kResultOk) std::abort();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture f;
    MemoryStream s(std::vector<char>(data, data + size));
    const tresult r = f.plugin.component->setState(&s);
    if (r != kResultOk && r != kResultFalse) std::abort();
    // Whatever came in, the plug-in still saves a state it reads back.
    MemoryStream out;
    if (f.plugin.component->getState(&out) != kResultOk) std::abort();
    out.position = 0;
    if (f.plugin.component->setState(&out) != kResultOk) std::abort();
    return 0;
}
