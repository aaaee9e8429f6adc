// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/mbdistortion/FXMBDistortion.h"

const char* getPluginName()
{
    return "Bandgrit";
}

int getPluginID()
{
    return ('X' << 24) | ('b' << 16) | ('g' << 8) | 'r';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXMBDistortion();
}
