// zh_presetc_<Bundle>: compiles the bundle's preset tables into ".fxPreset" files with the bundle's
// own effect (linked in through its createFXInstance hook).
//
//   zh_presetc_Echora --output DIR TABLE.preset...
//
// Each table gives a fresh effect; any error stops the build with the table, line and reason.

#include "core/plugin/BundleHooks.h"
#include "core/plugin/InsertFX.h"
#include "tools/presetc/PresetTable.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string output;
    std::vector<std::string> tables;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--output" && i + 1 < argc)
            output = argv[++i];
        else
            tables.push_back(arg);
    }
    if (output.empty())
    {
        std::fprintf(stderr, "usage: %s --output DIR TABLE.preset...\n", argc > 0 ? argv[0] : "zh_presetc");
        return 2;
    }
    for (const std::string& table : tables)
    {
        std::unique_ptr<CInsertFX> fx(createFXInstance());
        std::string error;
        if (!fx || !PresetTable::compileTable(*fx, table, output, error))
        {
            std::fprintf(stderr, "zh_presetc: %s\n", fx ? error.c_str() : "the bundle made no effect");
            return 1;
        }
    }
    return 0;
}
