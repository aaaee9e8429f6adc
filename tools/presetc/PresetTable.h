#pragma once
// Factory presets as source: one small text table per preset, compiled at build time into a
// ".fxPreset" file by the bundle's own effect, so the file holds exactly the chunk the effect
// itself would save.
//
// Table form (UTF-8, one file per preset, the file name without ".preset" is the preset's name):
//   # a comment, alone on its line or after a value
//   DelayFeedback  0.35
// Each line names one parameter by its id without the effect's slot prefix "#FX#kPad1FX0" (or by
// its whole id when it has no such prefix; ids hold no "#") and gives its plain value in the
// parameter's own units, within its range. Parameters not listed keep their defaults.

#include <string>
#include <vector>

class CInsertFX;

namespace PresetTable
{

struct Setting
{
    std::string key;
    double value = 0;
    int line = 0;
};

// Splits text into settings; false with a "line N: why" text in error for anything malformed
// (a line without a value, a value that is no finite number, extra words, a key given twice).
bool parseTable(const std::string& text, std::vector<Setting>& settings, std::string& error);

// Sets every parameter of fx to its default and then each setting; false (error tells which) for a
// key the effect does not have or a value outside the parameter's range.
bool applyTable(CInsertFX& fx, const std::vector<Setting>& settings, std::string& error);

// Reads the table at tablePath, applies it to fx and writes outputFolder/<name>.fxPreset; false with
// the reason in error.
bool compileTable(CInsertFX& fx, const std::string& tablePath, const std::string& outputFolder,
                  std::string& error);

// The preset name of a table file: its file name without ".preset"; empty when the path has no
// such name or the name is no safe preset file name (or holds '=' or ';', which the build's lists use).
std::string presetNameOf(const std::string& tablePath);

} // namespace PresetTable
