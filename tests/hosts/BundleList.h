// The bundles this build made (bundles.txt: name and four-character id per line), and one running
// instance of each through our VST 3 test host.
#pragma once

#include "tests/hosts/Vst3Host.h"

#include <ostream>
#include <string>
#include <vector>

namespace ZhTest
{

struct BundleEntry
{
    std::string name;
    std::string fourcc;
};

// Test names and messages show the bundle's name.
inline void PrintTo(const BundleEntry& e, std::ostream* os)
{
    *os << e.name;
}

std::vector<BundleEntry> builtBundles();

// A loaded, initialised, set up and active instance; `ok` tells whether it got that far.
class RunningPlugin
{
public:
    RunningPlugin(const BundleEntry& bundle, double rate, int32 maxBlock);
    ~RunningPlugin();
    RunningPlugin(const RunningPlugin&) = delete;
    RunningPlugin& operator=(const RunningPlugin&) = delete;

    // The automatable parameters the controller publishes (program change and MIDI controllers left
    // out); the bypass parameter, if any, separately.
    std::vector<ParamID> automatable;
    ParamID bypass = kNoParamId;

    std::vector<char> saveState();
    bool loadState(const std::vector<char>& state);

    Module module;
    HostApplication host;
    Plugin plugin;
    bool ok = false;
    std::string error;
};

} // namespace ZhTest
