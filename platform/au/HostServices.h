// The services a host process offers every Audio Unit in it: the Component Manager's instance storage,
// the parameter and event notifications, and rendering another unit (for connections). On the platform
// they are system libraries shared by host and plug-ins; here the host process provides them under
// their names, and each bundle finds them once. Where the host lacks one, opening fails cleanly
// (storage) or nothing is sent (the others).
#pragma once

#include "platform/au/AudioUnitTypes.h"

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
};

// Any thread; looked up on the first call (at the first open, on the host's main thread).
const HostServices& hostServices();

// Main thread: the platform's event-listener and parameter-listener notifications.
void notifyEvent(const AudioUnitEvent& event);
void notifyParameterListeners(const AudioUnitParameter& parameter);
} // namespace AUPlatform
