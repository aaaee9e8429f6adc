// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/distortion/DistortionEffect.h"

const char* getPluginName()
{
    return "Crunchel";
}

int getPluginID()
{
    return ('X' << 24) | ('c' << 16) | ('r' << 8) | 'n';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXDistortion();
}
