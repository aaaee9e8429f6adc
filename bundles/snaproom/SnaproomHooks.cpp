// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/gatedreverb/GatedReverbEffect.h"

const char* getPluginName()
{
    return "Snaproom";
}

int getPluginID()
{
    return ('X' << 24) | ('s' << 16) | ('n' << 8) | 'p';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXGatedReverb();
}
