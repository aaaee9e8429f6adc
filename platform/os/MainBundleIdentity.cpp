/*
 * Keeps one process-wide bundle identity behind a lock, building the default on first read and
 * returning copies.
 */
#include "platform/os/MainBundleIdentity.h"

#include "platform/os/SystemInfo.h"

#include <mutex>
#include <optional>

namespace Platform::OS
{

namespace
{

std::mutex gIdentityLock;
std::optional<MainBundleIdentity> gIdentity;

MainBundleIdentity defaultIdentity()
{
    MainBundleIdentity identity;
    std::string path = executablePath();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, keeping the whole text.
    identity.executable = path.substr(path.find_last_of('/') + 1);
    return identity;
}

} // namespace

MainBundleIdentity mainBundleIdentity()
{
    std::lock_guard<std::mutex> hold(gIdentityLock);
    if (!gIdentity) gIdentity = defaultIdentity();
    return *gIdentity;
}

void setMainBundleIdentity(const MainBundleIdentity& identity)
{
    std::lock_guard<std::mutex> hold(gIdentityLock);
    gIdentity = identity;
}

void resetMainBundleIdentity()
{
    std::lock_guard<std::mutex> hold(gIdentityLock);
    // Emptied, so the next read builds the default again.
    gIdentity.reset();
}

} // namespace Platform::OS
