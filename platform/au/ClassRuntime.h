// The process's class runtime as a bundle reaches it: classes by name, shared by every module of the
// process (the host offers it, see HostServices.h). The first class registered under a name keeps the
// name while it stays registered; a later module's class of the same name waits behind it and takes the
// name when the first is unregistered. A class is the address of its class object.
// Thread contract: the host's main thread.
#pragma once

#include <string>

namespace AUPlatform
{
// The class now holding the name: cls when it is the first, another module's class when that came first;
// null when the process has no class runtime.
const void* registerClass(const char* name, const void* cls);
void unregisterClass(const void* cls);
const void* lookUpClass(const char* name);
// The file path of the loaded image that defines the class object; false when no image holds it.
bool imageNameOfClass(const void* cls, std::string& path);
} // namespace AUPlatform
