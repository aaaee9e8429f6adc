// The four hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/convolution/FXImpulse.h"

const char* getPluginName()
{
    return "Convolva";
}

int getPluginID()
{
    return ('X' << 24) | ('c' << 16) | ('v' << 8) | 'l';
}

bool getPluginHasSidechain()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXImpulse();
}
