// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/delay/FXDelay.h"

const char* getPluginName()
{
    return "Echora";
}

int getPluginID()
{
    return ('X' << 24) | ('e' << 16) | ('c' << 8) | 'r';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXDelay();
}
