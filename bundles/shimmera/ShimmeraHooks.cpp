// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/chorus/FXChorus.h"

const char* getPluginName()
{
    return "Shimmera";
}

int getPluginID()
{
    return ('X' << 24) | ('s' << 16) | ('h' << 8) | 'm';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXChorus();
}
