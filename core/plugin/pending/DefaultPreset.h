#pragma once
// The default-preset reader and the content root that the effect base calls when it sets up its
// default settings. The preset library replaces these declarations and DefaultPreset.cpp; until then
// no default preset exists and an effect starts from its parameter defaults.

class CInsertFX;

// Main thread; the text lives in one buffer shared by all calls.
const char* getContentLocationRoot(const char* effectName);

namespace Pavo
{

class CSinglePresetFile
{
public:
    // Main thread: true when the file could be opened (also when nothing was applied).
    bool loadFromFile(CInsertFX* effect, const char* path);
};

} // namespace Pavo
