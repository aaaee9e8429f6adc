// The bundle's Component Manager entry function, named after the bundle: compiled into each bundle with
// ZH_BUNDLE_UPPER_NAME set to its name in capitals. Nothing thrown inside escapes it.
#include "hosts/au/ArvoAU.h"

#include "core/threads/ThreadRole.h"
#include "platform/au/HostServices.h"

#include <new>

#ifndef ZH_BUNDLE_UPPER_NAME
#error "ZH_BUNDLE_UPPER_NAME names the bundle"
#endif
#define ZH_AU_JOIN2(a, b) a##b
#define ZH_AU_JOIN(a, b) ZH_AU_JOIN2(a, b)
#define ZH_AU_ENTRY ZH_AU_JOIN(ZUVO_HOLM_, ZH_BUNDLE_UPPER_NAME)

namespace
{
ComponentResult openInstance(const ComponentParameters* params)
{
    ZH_MARK_MAIN_THREAD();
    const auto self = reinterpret_cast<ComponentInstance>(params->params[0]);
    auto setStorage = AUPlatform::hostServices().setComponentInstanceStorage;
    if (setStorage == nullptr) return badComponentInstance;
    auto* unit = new ArvoAU(self);
    unit->PostConstructor();
    setStorage(self, unit);
    return noErr;
}
} // namespace

// Main thread for every selector but render and MIDI (render thread).
extern "C" __attribute__((visibility("default"))) ComponentResult ZH_AU_ENTRY(ComponentParameters* params,
                                                                              Handle storage)
{
    if (params == nullptr) return paramErr;
    auto* unit = static_cast<ArvoAU*>(storage);
    try
    {
        switch (params->what)
        {
        case kComponentOpenSelect:
            return openInstance(params);
        case kComponentCloseSelect:
            delete unit;
            return noErr;
        default:
            return AUPlatform::MusicDeviceEntryDispatch(params, unit);
        }
    }
    catch (const std::bad_alloc&)
    {
        return memFullErr;
    }
    catch (OSStatus code)
    {
        return code;
    }
    catch (short code)
    {
        return code;
    }
    catch (...)
    {
        return -1;
    }
}
