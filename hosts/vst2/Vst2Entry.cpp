// The exported entry points of a bundle's VST 2.4 side: VSTPluginMain, and main for older hosts.
#include "hosts/vst2/ArvoVST.h"

#include "core/threads/ThreadRole.h"

#include <new>

#define ZH_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
// Main thread. A host that answers 0 to the version query gets no plug-in; nothing is thrown to it.
Vst2::AEffect* makeEffect(Vst2::HostCallback host)
{
    ZH_MARK_MAIN_THREAD();
    if (host == nullptr) return nullptr;
    if (host(nullptr, Vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    try
    {
        return (new ArvoVST(host))->getAeffect();
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

ZH_EXPORT Vst2::AEffect* VSTPluginMain(Vst2::HostCallback host)
{
    return makeEffect(host);
}

// C++ reserves the name main for the program's own; the symbol gets it through its assembler name.
ZH_EXPORT Vst2::AEffect* legacyMain(Vst2::HostCallback host) __asm__("main");
Vst2::AEffect* legacyMain(Vst2::HostCallback host)
{
    return makeEffect(host);
}
