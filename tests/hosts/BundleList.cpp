/*
 * Reads the list of built bundles and brings one of them up as a running VST 3 instance. The
 * RunningPlugin constructor goes through loading, creation, setup, sorting of the parameters and
 * activation, and stops at the first of these steps that fails, with ok false and a reason in
 * error. Saving and loading state need an instance that was created.
 */
#include "tests/hosts/BundleList.h"

#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace ZhTest
{

std::vector<BundleEntry> builtBundles()
{
    std::vector<BundleEntry> list;
    std::ifstream file(bundlesDir() + "/bundles.txt");
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream fields(line);
        BundleEntry e;
        if (fields >> e.name >> e.fourcc && e.fourcc.size() == 4) list.push_back(e);
    }
    return list;
}

RunningPlugin::RunningPlugin(const BundleEntry& bundle, double rate, int32 maxBlock)
{
    if (!module.open(bundleBinary(bundlesDir() + "/" + bundle.name + ".vst3"), RTLD_NOW | RTLD_LOCAL, error))
        return;
    // The class id is 16 raw bytes without a terminator: 12 fixed ones, then the bundle's four.
    // builtBundles keeps just the entries whose id has four characters, which fills it exactly.
    char cid[16];
    std::memcpy(cid, "bAudTLLNWRPR", 12);
    std::memcpy(cid + 12, bundle.fourcc.data(), 4);
    if (!plugin.create(module.factory, cid) || !plugin.initialize(&host) || !plugin.setup(rate, maxBlock))
    {
        error = "the plug-in did not start";
        return;
    }
    const int32 n = plugin.controller->getParameterCount();
    for (int32 i = 0; i < n; ++i)
    {
        ParameterInfo info{};
        if (plugin.controller->getParameterInfo(i, info) != kResultOk) continue;
        // Bypass is tested first, so a bypass parameter that can be automated stays out of
        // automatable.
        if ((info.flags & ParameterInfo::kIsBypass) != 0)
            bypass = info.id;
        else if ((info.flags & ParameterInfo::kCanAutomate) != 0 &&
                 (info.flags & ParameterInfo::kIsProgramChange) == 0)
            automatable.push_back(info.id);
    }
    ok = plugin.component->setActive(1) == kResultOk;
    if (!ok) error = "setActive refused";
}

RunningPlugin::~RunningPlugin()
{
    if (ok) plugin.component->setActive(0);
}

std::vector<char> RunningPlugin::saveState()
{
    MemoryStream stream;
    if (plugin.component->getState(&stream) != kResultOk) return {};
    return stream.data;
}

bool RunningPlugin::loadState(const std::vector<char>& state)
{
    MemoryStream stream(state);
    return plugin.component->setState(&stream) == kResultOk;
}

} // namespace ZhTest
