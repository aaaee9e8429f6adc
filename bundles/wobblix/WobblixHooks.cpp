// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/modulation/FXModMaster.h"

const char* getPluginName()
{
    return "Wobblix";
}

int getPluginID()
{
    return ('X' << 24) | ('w' << 16) | ('b' << 8) | 'x';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXModMaster();
}
