// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/flanger/FXFlanger.h"

const char* getPluginName()
{
    return "Jetsweep";
}

int getPluginID()
{
    return ('X' << 24) | ('j' << 16) | ('s' << 8) | 'w';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXFlanger();
}
