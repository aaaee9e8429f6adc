// The factory preset tables and their compiler: the form other bundles write their presets in.
#include "tools/presetc/PresetTable.h"
#include "tests/os/TempHome.h"
#include "tests/presets/PresetTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <dirent.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace
{

using PresetTest::NamedFX;

// Supplies `root`, the folder in which the tests below write their tables and find the compiled
// results.
class PresetTableTest : public TestSupport::TempHome
{
};

TEST_F(PresetTableTest, CompiledTableIsACompletePresetOfTheEffect)
{
    // One small table covers the layout rules: a comment line, a blank line, leading spaces, a
    // comment after a value, and a tab as separator.
    const std::string table = root + "/Bright Lead.preset";
    TestSupport::writeFile(table, "# a comment line\n\n  Trim 1.5   # after a value\nTime\t20\n");
    NamedFX fx("Equalizer");
    fx.set(CPassThroughFX::kMode, 1.0f); // not in the table: back to its default
    std::string error;
    ASSERT_TRUE(PresetTable::compileTable(fx, table, root, error)) << error;
    const std::string facts = PresetTest::runPython({"read", root + "/Bright Lead.fxPreset"});
    EXPECT_NE(facts.find("effect=Equalizer\nname=Bright Lead\n"), std::string::npos) << facts;
    // Mode stands between the two settings although the table leaves it out, and with 0 rather
    // than the 1 set above. A compiled preset thus never depends on the state the effect was in.
    EXPECT_NE(facts.find("#FX#kPad1FX0Trim=1.5\n#FX#kPad1FX0Mode=0\n#FX#kPad1FX0Time=20\n"),
              std::string::npos)
        << facts;
}

TEST_F(PresetTableTest, MistakesStopTheBuildWithTheLineAndReason)
{
    struct Case
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"Trim", "line 1: 'Trim' has no value"},
        {"Trim 1 2", "line 1: unexpected '2'"},
        {"\nTrim loud", "line 2: 'loud' is not a number"},
        {"Trim nan", "line 1: 'nan' is not a number"},
        {"Trim 1\nTrim 1", "line 2: 'Trim' given twice"},
        {"Tirm 1", "line 1: no parameter 'Tirm' in Equalizer"},
        {"Time 1001", "line 1: 'Time' 1001 lies outside 1 to 1000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TestSupport::writeFile(root + "/Bad.preset", c.text);
        NamedFX fx("Equalizer");
        std::string error;
        EXPECT_FALSE(PresetTable::compileTable(fx, root + "/Bad.preset", root, error));
        // The message starts with the table's full path, so a failed build points at the file as
        // well as the line.
        EXPECT_EQ(error, root + "/Bad.preset: " + c.error);
    }
    EXPECT_EQ(PresetTable::presetNameOf("/x/.hidden.preset"), "");
    EXPECT_EQ(PresetTable::presetNameOf("/x/A=B.preset"), "");
    EXPECT_EQ(PresetTable::presetNameOf("/x/Lead.txt"), "");
    EXPECT_EQ(PresetTable::presetNameOf("/x/Lead Synth.preset"), "Lead Synth");
}

} // namespace

namespace
{

std::vector<std::string> namesIn(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> names;
    // A folder that can't be opened gives an empty list, not an error.
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(dir))
        {
            const std::string name = e->d_name;
            // The strict comparison skips a file named just like the suffix and keeps the
            // subtraction from wrapping on shorter names. "Lead.preset" has 11 characters against
            // 7, so the first 4 are kept.
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name.substr(0, name.size() - suffix.size()));
        }
        closedir(dir);
    }
    // readdir promises no order, and the caller compares two of these lists for equality.
    std::sort(names.begin(), names.end());
    return names;
}

// The lines "id=value" the independent reader prints, by id.
std::map<std::string, double> recordsOf(const std::string& facts)
{
    std::map<std::string, double> records;
    std::istringstream lines(facts);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t eq = line.find('=');
        // Keeps parameter records and drops header lines such as "name=". "#FX#kPad1FX0Trim=1.5"
        // is stored as 1.5 under "#FX#kPad1FX0Trim". Having found '=', the line can't be empty, so
        // line[0] is valid.
        if (eq != std::string::npos && (line[0] == '#' || line[0] == 'k'))
            records[line.substr(0, eq)] = std::strtod(line.c_str() + eq + 1, nullptr);
    }
    return records;
}

} // namespace

// Every bundle's compiled factory presets, read back by the independent reader, hold their tables;
// every bundle but Convolva and Tonalis carries a default preset.
TEST(FactoryPresets, CompiledPresetsHoldTheirTables)
{
    const std::string sources = std::string(ZH_SOURCE_DIR) + "/bundles/";
    int bundles = 0;
    for (const std::string bundle :
         {"bandgrit", "capstop", "convolva", "crunchel", "decimora", "echora", "grimehall", "jetsweep",
          "shimmera", "snaproom", "spreadly", "squeezel", "swirlet", "tonalis", "wobblix"})
    {
        SCOPED_TRACE(bundle);
        std::string name = bundle;
        // Source folders are lower case but built ones start with a capital: "echora" is read from
        // "Echora-presets". The cast matters because toupper is undefined for negative char
        // values.
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        const std::string tables = sources + bundle + "/presets/";
        const std::string built = std::string(ZH_BINARY_DIR) + "/bundles/" + name + "-presets/";
        const std::vector<std::string> presets = namesIn(tables, ".preset");
        // Equal lists mean that no table lacks its compiled file and no compiled file outlives its
        // table.
        EXPECT_EQ(namesIn(built, ".fxPreset"), presets);
        const bool hasDefault = std::count(presets.begin(), presets.end(), "Default Preset") == 1;
        EXPECT_EQ(hasDefault, name != "Convolva" && name != "Tonalis");
        // The default preset isn't counted: five tables including it count as four. Subtracting
        // can't wrap, since hasDefault needs at least one entry.
        EXPECT_GE(presets.size() - (hasDefault ? 1 : 0), 3u);
        EXPECT_LE(presets.size() - (hasDefault ? 1 : 0), 6u);
        for (const std::string& preset : presets)
        {
            SCOPED_TRACE(preset);
            std::vector<PresetTable::Setting> settings;
            std::string error;
            ASSERT_TRUE(
                PresetTable::parseTable(TestSupport::readFile(tables + preset + ".preset"), settings, error));
            const std::string facts = PresetTest::runPython({"read", built + preset + ".fxPreset"});
            EXPECT_NE(facts.find("\nname=" + preset + "\npad=000000\n"), std::string::npos) << facts;
            const std::map<std::string, double> records = recordsOf(facts);
            for (const PresetTable::Setting& s : settings)
            {
                // A table key is tried first as a parameter of the effect, then as a record name
                // of its own, which recordsOf keeps when it begins with 'k'.
                auto found = records.find("#FX#kPad1FX0" + s.key);
                if (found == records.end()) found = records.find(s.key);
                ASSERT_NE(found, records.end()) << s.key;
                // The tolerance is absolute up to a magnitude of 1 and relative above it: 0.00001
                // for 0.5, but 0.01 for 1000.
                EXPECT_NEAR(found->second, s.value, 1e-5 * std::max(1.0, std::fabs(s.value))) << s.key;
            }
        }
        ++bundles;
    }
    // Has to change together with the list of bundles above.
    EXPECT_EQ(bundles, 15);
}
