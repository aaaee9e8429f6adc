// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/phaser/FXPhaser.h"

const char* getPluginName()
{
    return "Swirlet";
}

int getPluginID()
{
    return ('X' << 24) | ('s' << 16) | ('w' << 8) | 'l';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXPhaser();
}
