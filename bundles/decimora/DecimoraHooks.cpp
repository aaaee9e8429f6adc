// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/bitcrusher/BitcrusherEffect.h"

const char* getPluginName()
{
    return "Decimora";
}

int getPluginID()
{
    return ('X' << 24) | ('d' << 16) | ('c' << 8) | 'm';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXBitcrusher();
}
