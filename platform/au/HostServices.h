// The services a host process offers every Audio Unit in it: the Component Manager's instance storage,
// the parameter and event notifications, rendering another unit (for connections), reading a unit's
// property (for its editor view), the main event loop's timers and the process's class runtime. On the platform
// they are system libraries shared by host and plug-ins; here the host process provides them under
// their names, and each bundle finds them once. Where the host lacks one, opening fails cleanly
// (storage) or nothing is sent (the others).
#pragma once

#include "platform/au/AudioUnitTypes.h"
#include "platform/au/EventLoop.h"

namespace AUPlatform
{
struct HostServices
{
    void (*setComponentInstanceStorage)(ComponentInstance instance, Handle storage) = nullptr;
    OSStatus (*eventListenerNotify)(void* sendingListener, void* sendingObject, const AudioUnitEvent* event) = nullptr;
    OSStatus (*parameterListenerNotify)(void* sendingListener, void* sendingObject,
                                        const AudioUnitParameter* parameter) = nullptr;
    OSStatus (*audioUnitRender)(AudioUnit unit, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time,
                                std::uint32_t bus, std::uint32_t frames, AudioBufferList* data) = nullptr;
    OSStatus (*audioUnitGetProperty)(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, void* data, std::uint32_t* size) = nullptr;
    GetMainEventLoopProc getMainEventLoop = nullptr;
    InstallEventLoopTimerProc installEventLoopTimer = nullptr;
    RemoveEventLoopTimerProc removeEventLoopTimer = nullptr;
    // The class runtime: one class per name in the process, the first registered keeps it (see
    // ClassRuntime.h).
    const void* (*classRegister)(const char* name, const void* cls) = nullptr;
    void (*classUnregister)(const void* cls) = nullptr;
    const void* (*classLookUp)(const char* name) = nullptr;
};

// Any thread; looked up on the first call (at the first open, on the host's main thread).
const HostServices& hostServices();

// Main thread: the platform's event-listener and parameter-listener notifications.
void notifyEvent(const AudioUnitEvent& event);
void notifyParameterListeners(const AudioUnitParameter& parameter);
} // namespace AUPlatform
