// The .fxPreset layout against our independent Python reader and writer, and the reader's handling
// of damaged and foreign files.
#include "presets/PresetFile.h"
#include "core/params/ParameterProperty.h"
#include "presets/SingleFXPresetInterface.h"
#include "tests/os/TempHome.h"
#include "tests/presets/PresetTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

using PresetTest::NamedFX;
using PresetTest::runPython;
using TestSupport::readFile;
using TestSupport::writeFile;

// Presets are written by the store or by a Python script and read back by CSinglePresetFile, with
// the header checked at fixed offsets: effect name at 0, preset name at 65, padding at 193, body
// length at 196 and body from 200. goodPreset supplies the complete file that the tests load or
// damage. Loading reports true once the file opens, even if nothing is applied, so the tests judge
// success by the effect's parameter values and not by the result alone.
class PresetFileTest : public TestSupport::TempHome
{
protected:
    std::string path(const std::string& name) { return root + "/" + name; }

    // A complete preset of this effect with trim 0.5 and time 300, as the store writes it.
    std::string goodPreset(NamedFX& fx)
    {
        fx.set(CPassThroughFX::kTrim, 0.5f);
        fx.set(CPassThroughFX::kTime, 300.0f);
        Pavo::CSingleFXPresetInterface store(&fx, nullptr);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(store.savePreset("Good", true));
        return readFile(std::string(store.getPresetFolder()) + "Good.fxPreset");
    }
};

TEST_F(PresetFileTest, WrittenFileHasTheLayoutTheIndependentReaderExpects)
{
    NamedFX fx("Equalizer");
    fx.set(CPassThroughFX::kTrim, 1.5f);
    fx.set(CPassThroughFX::kTime, 250.0f);
    Pavo::CSingleFXPresetInterface store(&fx, nullptr);
    // The %s in the name would come out changed if the name were ever used as a format string on
    // its way to the file.
    ASSERT_TRUE(store.savePreset("Lead 50%s", true));
    const std::string file = std::string(store.getPresetFolder()) + "Lead 50%s.fxPreset";
    const std::string bytes = readFile(file);
    // Guards the fixed offsets read below, and shows that a body follows the 200 bytes of header.
    ASSERT_GT(bytes.size(), 200u);

    EXPECT_EQ(std::string(bytes.data(), 9), "Equalizer");
    // The nine letters of the name leave 56 bytes of its 65-byte field, and these must be zero.
    EXPECT_EQ(bytes.substr(9, 65 - 9), std::string(56, '\0'));
    EXPECT_EQ(std::string(bytes.data() + 65), "Lead 50%s");
    EXPECT_EQ(bytes.substr(65 + 9, 128 - 9), std::string(119, '\0'));
    // The names end at 65 + 128 = 193; three zero bytes bring the length to offset 196, a multiple
    // of four.
    EXPECT_EQ(bytes.substr(193, 3), std::string(3, '\0'));
    int32_t length = 0;
    std::memcpy(&length, bytes.data() + 196, 4);
    EXPECT_EQ(static_cast<size_t>(length), bytes.size() - 200);

    const std::string facts = runPython({"read", file});
    EXPECT_NE(facts.find("effect=Equalizer\nname=Lead 50%s\npad=000000\n"), std::string::npos) << facts;
    EXPECT_NE(facts.find("#FX#kPad1FX0Trim=1.5\n"), std::string::npos) << facts;
    EXPECT_NE(facts.find("#FX#kPad1FX0Time=250\n"), std::string::npos) << facts;
    EXPECT_NE(facts.find("length=" + std::to_string(length) + "\nbody=" + std::to_string(length)),
              std::string::npos);
}

TEST_F(PresetFileTest, FileWrittenByTheIndependentWriterIsApplied)
{
    const std::string file = path("py.fxPreset");
    runPython({"write", file, "Equalizer", "Written by Python", "#FX#kPad1FX0Trim=0.25",
               "#FX#kPad1FX0Time=640", "#FX#kPad7FX3Mode=1"});
    NamedFX fx("Equalizer");
    Pavo::CSinglePresetFile preset;
    EXPECT_TRUE(preset.loadFromFile(&fx, file.c_str()));
    EXPECT_FLOAT_EQ(fx.value(CPassThroughFX::kTrim), 0.25f);
    EXPECT_FLOAT_EQ(fx.value(CPassThroughFX::kTime), 640.0f);
    // Stored under another slot and index, found under this effect's.
    EXPECT_FLOAT_EQ(fx.value(CPassThroughFX::kMode), 1.0f);
    EXPECT_STREQ(preset.presetName(), "Written by Python");
    EXPECT_FALSE(fx.isPresetLoading());
}

TEST_F(PresetFileTest, LongEffectNameIsStoredAsItsFirst64AndMatches)
{
    // Six characters more than the field can hold beside its terminator.
    const std::string longName(70, 'E');
    NamedFX fx(longName);
    const std::string bytes = goodPreset(fx);
    EXPECT_EQ(std::string(bytes.data()), longName.substr(0, 64));
    EXPECT_EQ(bytes[64], '\0');

    // Carries the full 70 characters, so a match has to compare the name as cut to 64.
    NamedFX other(longName);
    writeFile(path("long.fxPreset"), bytes);
    Pavo::CSinglePresetFile preset;
    EXPECT_TRUE(preset.loadFromFile(&other, path("long.fxPreset").c_str()));
    EXPECT_FLOAT_EQ(other.value(CPassThroughFX::kTime), 300.0f);
}

// Every damaged or foreign file opens (true) and applies nothing; the settings stay as they were.
TEST_F(PresetFileTest, DamagedOrForeignFilesApplyNothing)
{
    NamedFX source("Equalizer");
    const std::string good = goodPreset(source);
    auto withLength = [&](int32_t length)
    {
        std::string bytes = good;
        std::memcpy(bytes.data() + 196, &length, 4);
        return bytes;
    };
    std::string foreign = good;
    // Six bytes replace "Equali"; the copied terminator ends the name at "Delay" although "zer" is
    // still behind it.
    std::memcpy(foreign.data(), "Delay\0", 6);
    std::string noTerminators = good.substr(0, 200);
    // Fills both name fields and the padding, leaving no terminator before the length at 196.
    std::memset(noTerminators.data(), 'A', 196);
    std::string garbageBody = good;
    for (size_t i = 200; i < garbageBody.size(); ++i)
        garbageBody[i] = static_cast<char>(i * 7);
    const int32_t body = static_cast<int32_t>(good.size() - 200);

    struct Case
    {
        const char* what;
        std::string bytes;
        // Null skips the name check for that case.
        const char* name; // what the header names, as the store shows it
    } cases[] = {
        {"empty file", "", ""},
        {"199 bytes", good.substr(0, 199), "Good"},
        {"another effect's", foreign, "Good"},
        {"body cut short", good.substr(0, good.size() - 5), "Good"},
        {"header only", good.substr(0, 200), "Good"},
        {"negative length", withLength(-1), "Good"},
        {"zero length", withLength(0), "Good"},
        {"length past the file", withLength(body + 1), "Good"},
        {"huge length", withLength(0x7FFFFFFF), "Good"},
        {"unterminated names", noTerminators, nullptr},
        {"body that is no chunk", garbageBody, "Good"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NamedFX fx("Equalizer");
        // Neither value is the one in the good preset (0.5 and 300), so even a partly applied file
        // would show.
        fx.set(CPassThroughFX::kTrim, 1.75f);
        fx.set(CPassThroughFX::kTime, 42.0f);
        writeFile(path("bad.fxPreset"), c.bytes);
        Pavo::CSinglePresetFile preset;
        EXPECT_TRUE(preset.loadFromFile(&fx, path("bad.fxPreset").c_str()));
        EXPECT_FLOAT_EQ(fx.value(CPassThroughFX::kTrim), 1.75f);
        EXPECT_FLOAT_EQ(fx.value(CPassThroughFX::kTime), 42.0f);
        EXPECT_FALSE(fx.isPresetLoading());
        if (c.name)
        {
            EXPECT_STREQ(preset.presetName(), c.name);
        }
        // A length below the field size proves that the name was terminated inside its field, also
        // when the file had no terminator.
        EXPECT_LT(std::strlen(preset.header().effectName), Pavo::kPresetEffectNameSize);
        EXPECT_LT(std::strlen(preset.presetName()), Pavo::kPresetNameSize);
    }

    // Trailing bytes after a complete body are ignored, the preset applies.
    NamedFX fx("Equalizer");
    writeFile(path("trailing.fxPreset"), good + "tail");
    Pavo::CSinglePresetFile preset;
    EXPECT_TRUE(preset.loadFromFile(&fx, path("trailing.fxPreset").c_str()));
    EXPECT_FLOAT_EQ(fx.value(CPassThroughFX::kTime), 300.0f);
}

TEST_F(PresetFileTest, MissingFileOrNoEffectReportsFalse)
{
    NamedFX fx;
    Pavo::CSinglePresetFile preset;
    EXPECT_FALSE(preset.loadFromFile(&fx, path("none.fxPreset").c_str()));
    // The file exists here, so the null effect alone is what makes the load fail.
    writeFile(path("x.fxPreset"), "x");
    EXPECT_FALSE(preset.loadFromFile(nullptr, path("x.fxPreset").c_str()));
    EXPECT_FALSE(preset.loadFromFile(&fx, nullptr));
}

// The default preset in the content root: applied at set-up, the shell's own parameters untouched.
TEST_F(PresetFileTest, DefaultSettingsLoadTheDefaultPresetOrTheDefaults)
{
    NamedFX fx("Equalizer");
    fx.set(CPassThroughFX::kTime, 77.0f);
    fx.loadDefaultSettings();
    // No default preset has been saved yet, so the time returns to the parameter's own default of
    // 100.
    EXPECT_FLOAT_EQ(fx.value(CPassThroughFX::kTime), 100.0f);

    Arvo::ParameterPropertySetup gain = {"_kInputGain", "In", "In", 0, 2, 1, 1, true, 0, 3, 99};
    // Added to the effect's own manager, so it is present both when the preset is saved and when
    // it is loaded.
    Arvo::ParameterProperty* shellGain = fx.getPropertyManager()->CreateProperty(&gain);
    fx.set(CPassThroughFX::kTime, 300.0f);
    shellGain->setValue(0.5f);
    {
        Pavo::CSingleFXPresetInterface store(&fx, nullptr);
        ASSERT_TRUE(store.savePreset("Default Preset", true));
    }
    fx.set(CPassThroughFX::kTime, 10.0f);
    // Differs from the 0.5 at the time of saving; had the preset carried the gain, loading would
    // bring 0.5 back.
    shellGain->setValue(1.5f);
    fx.loadDefaultSettings();
    EXPECT_FLOAT_EQ(fx.value(CPassThroughFX::kTime), 300.0f);
    EXPECT_FLOAT_EQ(shellGain->getCurrentValue(), 1.5f);
}

} // namespace
