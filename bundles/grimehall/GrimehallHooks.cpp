// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/reverb/ReverbEffect.h"

const char* getPluginName()
{
    return "Grimehall";
}

int getPluginID()
{
    return ('X' << 24) | ('g' << 16) | ('r' << 8) | 'h';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXReverb();
}
