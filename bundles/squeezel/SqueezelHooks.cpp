// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/compressor/CompressorEffect.h"

const char* getPluginName()
{
    return "Squeezel";
}

int getPluginID()
{
    return ('X' << 24) | ('s' << 16) | ('q' << 8) | 'z';
}

// The one bundle whose effect listens to a side-chain input.
bool getPluginHasSidechain()
{
    return true;
}

CInsertFX* createFXInstance()
{
    return new CFXCompressor();
}
