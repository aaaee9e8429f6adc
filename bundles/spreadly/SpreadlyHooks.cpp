// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/stereomatrix/StereoMatrixEffect.h"

const char* getPluginName()
{
    return "Spreadly";
}

int getPluginID()
{
    return ('X' << 24) | ('s' << 16) | ('p' << 8) | 'd';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXStereoMatrix();
}
