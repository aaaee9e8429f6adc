// The four bundle hooks of the pass-through test bundle.

#include "core/plugin/BundleHooks.h"
#include "tests/plugin/PassThroughFX.h"

const char* getPluginName()
{
    return "PassThrough";
}

int getPluginID()
{
    return ('X' << 24) | ('p' << 16) | ('t' << 8) | 'h';
}

bool getPluginHasSidechain()
{
    return CPassThroughFX::sHasSidechain.load(std::memory_order_relaxed);
}

CInsertFX* createFXInstance()
{
    return new CPassThroughFX();
}
