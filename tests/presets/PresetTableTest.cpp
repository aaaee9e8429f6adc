// The factory preset tables and their compiler: the form other bundles write their presets in.
#include "tests/os/TempHome.h"
#include "tests/presets/PresetTestSupport.h"
#include "tools/presetc/PresetTable.h"

#include <gtest/gtest.h>

namespace
{

using PresetTest::NamedFX;

class PresetTableTest : public TestSupport::TempHome
{
};

TEST_F(PresetTableTest, CompiledTableIsACompletePresetOfTheEffect)
{
    const std::string table = root + "/Bright Lead.preset";
    TestSupport::writeFile(table, "# a comment line\n\n  Trim 1.5   # after a value\nTime\t20\n");
    NamedFX fx("Equalizer");
    fx.set(CPassThroughFX::kMode, 1.0f); // not in the table: back to its default
    std::string error;
    ASSERT_TRUE(PresetTable::compileTable(fx, table, root, error)) << error;
    const std::string facts = PresetTest::runPython({"read", root + "/Bright Lead.fxPreset"});
    EXPECT_NE(facts.find("effect=Equalizer\nname=Bright Lead\n"), std::string::npos) << facts;
    EXPECT_NE(facts.find("#FX#kPad1FX0Trim=1.5\n#FX#kPad1FX0Mode=0\n#FX#kPad1FX0Time=20\n"), std::string::npos)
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
        EXPECT_EQ(error, root + "/Bad.preset: " + c.error);
    }
    EXPECT_EQ(PresetTable::presetNameOf("/x/.hidden.preset"), "");
    EXPECT_EQ(PresetTable::presetNameOf("/x/A=B.preset"), "");
    EXPECT_EQ(PresetTable::presetNameOf("/x/Lead.txt"), "");
    EXPECT_EQ(PresetTable::presetNameOf("/x/Lead Synth.preset"), "Lead Synth");
}

} // namespace
