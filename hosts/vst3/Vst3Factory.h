// What the module entry exposes of the factory, for the entry points and tests.
#pragma once

#include "platform/vst3/PluginFactoryBase.h"

namespace Arvo::Vst3
{
constexpr int kMaxClasses = 10;
constexpr const char* kClassIdPrefix = "bAudTLLNWRPR";

// The class id: the 12 prefix bytes, then the four-character plug-in id most significant byte first.
void makeClassId(long long pluginId, char out[16]);

// Main thread (any thread on the first call: concurrent first calls build one factory).
Steinberg::IPluginFactory* getFactory();

// The module hooks behind bundleEntry and bundleExit; both answer true.
bool InitModule();
bool DeinitModule();
} // namespace Arvo::Vst3
