/*
 * Host functions are looked up by name in the running process once, on the first call of
 * hostServices, and the resulting table of pointers is shared by all later callers. A name that is
 * not found leaves a null pointer, which the two notify functions test before calling.
 */
#include "platform/au/HostServices.h"

#include <dlfcn.h>

namespace AUPlatform
{
namespace
{
template <typename F> void find(F& out, const char* name)
{
    out = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

HostServices lookUp()
{
    HostServices s;
    find(s.setComponentInstanceStorage, "SetComponentInstanceStorage");
    find(s.eventListenerNotify, "AUEventListenerNotify");
    find(s.parameterListenerNotify, "AUParameterListenerNotify");
    find(s.audioUnitRender, "AudioUnitRender");
    find(s.audioUnitGetProperty, "AudioUnitGetProperty");
    find(s.getMainEventLoop, "GetMainEventLoop");
    find(s.installEventLoopTimer, "InstallEventLoopTimer");
    find(s.removeEventLoopTimer, "RemoveEventLoopTimer");
    find(s.classRegister, "ClassRuntimeRegister");
    find(s.classUnregister, "ClassRuntimeUnregister");
    find(s.classLookUp, "ClassRuntimeLookUp");
    return s;
}
} // namespace

const HostServices& hostServices()
{
    // Initialization of a local static is thread-safe and happens once, so a service that appears
    // in the process later is not picked up.
    static const HostServices services = lookUp();
    return services;
}

void notifyEvent(const AudioUnitEvent& event)
{
    if (auto notify = hostServices().eventListenerNotify) notify(nullptr, nullptr, &event);
}

void notifyParameterListeners(const AudioUnitParameter& parameter)
{
    if (auto notify = hostServices().parameterListenerNotify) notify(nullptr, nullptr, &parameter);
}
} // namespace AUPlatform
