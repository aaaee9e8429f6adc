#pragma once
// The identity of the process's main bundle, the host application, as the support report shows
// it. Linux programs carry no Info keys, so whoever learns the host's name, maker or version (an
// adapter asking its host) sets it here; until then the executable's file name stands alone.

#include <string>

namespace Platform::OS
{

struct MainBundleIdentity
{
    bool available = true;    // false: the report says the host's details are not available
    std::string executable;   // empty: unknown
    std::string identifier;   // empty: unknown
    std::string shortVersion; // empty: unknown
};

// Any thread.
MainBundleIdentity mainBundleIdentity();
void setMainBundleIdentity(const MainBundleIdentity& identity);
// Back to the default: available, the executable's file name, nothing else known.
void resetMainBundleIdentity();

} // namespace Platform::OS
