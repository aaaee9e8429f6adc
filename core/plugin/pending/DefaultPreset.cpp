/*
 * Stubs that report no content folder and no preset, whatever the arguments.
 */
#include "core/plugin/pending/DefaultPreset.h"

const char* getContentLocationRoot(const char*)
{
    return "";
}

namespace Pavo
{

bool CSinglePresetFile::loadFromFile(CInsertFX*, const char*)
{
    return false;
}

} // namespace Pavo
