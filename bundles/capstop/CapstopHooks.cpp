// The hooks through which the framework learns which plug-in this bundle carries.
#include "core/plugin/BundleHooks.h"
#include "effects/limiter/LimiterEffect.h"

const char* getPluginName()
{
    return "Capstop";
}

int getPluginID()
{
    return ('X' << 24) | ('c' << 16) | ('p' << 8) | 's';
}

bool getPluginHasSidechain()
{
    return false;
}

// The effect is the limiter: the shell's own output limiter would only limit twice.
bool getPluginHasOutputLimiter()
{
    return false;
}

CInsertFX* createFXInstance()
{
    return new CFXLimiter();
}
