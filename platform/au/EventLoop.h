// The host's main event loop as the platform offers it to plug-ins: timers that fire on the host's main
// thread. Times are in seconds, as the platform counts them.
#pragma once

#include "platform/au/ComponentManager.h"

struct OpaqueEventLoopRef;
struct OpaqueEventLoopTimerRef;
using EventLoopRef = OpaqueEventLoopRef*;
using EventLoopTimerRef = OpaqueEventLoopTimerRef*;
using EventTimerInterval = double;
using EventLoopTimerProc = void (*)(EventLoopTimerRef timer, void* userData);

using GetMainEventLoopProc = EventLoopRef (*)();
using InstallEventLoopTimerProc = OSStatus (*)(EventLoopRef loop, EventTimerInterval fireDelay,
                                               EventTimerInterval interval, EventLoopTimerProc proc, void* userData,
                                               EventLoopTimerRef* outTimer);
using RemoveEventLoopTimerProc = OSStatus (*)(EventLoopTimerRef timer);
