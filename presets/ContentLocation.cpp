#include "presets/ContentLocation.h"

#include "core/files/Paths.h"
#include "core/prefs/Preferences.h"
#include "core/text/Format.h"

#include <string>

namespace
{

constexpr const char* kContentLocationKey = "ContentLocation_";
constexpr const char* kContentSubpath = "Tollan/Zuvo Holm/";

std::string keyFor(const char* effectName)
{
    return std::string(kContentLocationKey) + (effectName ? effectName : "");
}

void slashesForward(char* text)
{
    for (; *text; ++text)
        if (*text == '\\') *text = '/';
}

} // namespace

const char* getContentLocationRoot(const char* effectName)
{
    // One buffer per thread rather than one per bundle: two hosts' threads creating instances at
    // once must not overwrite each other's root half-way.
    thread_local char root[Core::Prefs::kValueBufferSize];
    const std::string key = keyFor(effectName);
    if (gRegistryHandler.getString(key.c_str(), root, "") && root[0]) return root;

    const std::string subpath = std::string(kContentSubpath) + (effectName ? effectName : "");
    // A default that does not fit what the preference reader gives back would be stored and then
    // never found again: it stays empty instead.
    if (!getOSPath(root, kOSPathAppSupport, subpath.c_str()))
    {
        root[0] = 0;
        return root;
    }
    slashesForward(root);
    gRegistryHandler.setString(key.c_str(), root);
    return root;
}

bool setContentLocationRoot(const char* effectName, const char* path)
{
    if (!path || !path[0]) return false;
    if (std::string(path).size() >= Core::Prefs::kValueBufferSize) return false;
    return gRegistryHandler.setString(keyFor(effectName).c_str(), path);
}
