/*
 * Forwards class registration and lookup to the functions the host offers, and finds the file a
 * class object was loaded from; when a host function or an argument is null, the forwarding calls
 * do nothing and lookups yield null.
 */
#include "platform/au/ClassRuntime.h"

#include "platform/au/HostServices.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace AUPlatform
{
const void* registerClass(const char* name, const void* cls)
{
    auto reg = hostServices().classRegister;
    return reg != nullptr && name != nullptr && cls != nullptr ? reg(name, cls) : nullptr;
}

void unregisterClass(const void* cls)
{
    if (auto unreg = hostServices().classUnregister; unreg != nullptr && cls != nullptr) unreg(cls);
}

const void* lookUpClass(const char* name)
{
    auto lookUp = hostServices().classLookUp;
    return lookUp != nullptr && name != nullptr ? lookUp(name) : nullptr;
}

bool imageNameOfClass(const void* cls, std::string& path)
{
    Dl_info info{};
    if (cls == nullptr || dladdr(cls, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == 0)
        return false;
    // A module loaded by a relative path is named absolutely: hosts locate the bundle from it.
    char resolved[PATH_MAX];
    // If the path cannot be resolved, the name the loader gave is used as it is.
    path = realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
    return true;
}
} // namespace AUPlatform
