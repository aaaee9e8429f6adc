// The editor side of our Audio Unit test host: the process's main event loop and class runtime, which
// units and views find by name, reading a unit's property for its view, and the steps by which a host
// gets an editor view (the Cocoa editor property, the named bundle, the named view-factory class).
#pragma once

#include "tests/hosts/AuHost.h"

#include "platform/au/CocoaView.h"
#include "platform/au/EventLoop.h"

#include <string>

namespace ZhTest
{
// The host's main event loop: fires the installed timers that fall due for ms milliseconds.
void runAuEventLoop(int ms);
std::size_t auEventLoopTimerCount();
// Classes registered under any name, and the one holding a name (null for none).
std::size_t auRuntimeClassCount();
const void* auRuntimeClass(const char* name);

// The Cocoa editor property decoded: the bundle folder's path and the factory class's name.
struct AuViewLocation
{
    std::string bundlePath;
    std::string className;
};
OSStatus readViewLocation(AuUnit& unit, AuViewLocation& out);
// The view-factory class as a host loads it: the bundle's object must already be loaded (by the unit),
// then the class comes from the runtime by name. Null with the reason in `error`.
const AUPlatform::AUCocoaUIBase* loadViewFactory(const AuViewLocation& location, std::string& error);
} // namespace ZhTest
