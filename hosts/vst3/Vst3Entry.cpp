// The exported entry points of a bundle's VST 3 side: the only symbols the module shows.
#include "hosts/vst3/Vst3Factory.h"

#include <atomic>

#define ZH_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
// Hosts may nest ModuleEntry and ModuleExit; the hooks run on the outermost pair.
std::atomic<int> moduleCounter{0};

bool enterModule()
{
    if (moduleCounter.fetch_add(1) == 0) return Arvo::Vst3::InitModule();
    return true;
}

bool exitModule()
{
    int now = moduleCounter.load();
    do
    {
        if (now <= 0) return false; // an exit without an entry
    } while (!moduleCounter.compare_exchange_weak(now, now - 1));
    if (now == 1) return Arvo::Vst3::DeinitModule();
    return true;
}
} // namespace

ZH_EXPORT Steinberg::IPluginFactory* GetPluginFactory()
{
    return Arvo::Vst3::getFactory();
}

ZH_EXPORT bool ModuleEntry(void*)
{
    return enterModule();
}

ZH_EXPORT bool ModuleExit()
{
    return exitModule();
}

ZH_EXPORT bool bundleEntry(void*)
{
    return enterModule();
}

ZH_EXPORT bool bundleExit()
{
    return exitModule();
}
