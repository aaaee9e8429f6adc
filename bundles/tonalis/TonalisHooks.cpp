// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/equalizer/FXEqualizer.h"

const char* getPluginName()
{
    return "Tonalis";
}

int getPluginID()
{
    return ('X' << 24) | ('t' << 16) | ('n' << 8) | 'l';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXEqualizer();
}
