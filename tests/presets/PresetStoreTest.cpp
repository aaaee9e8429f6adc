// The preset store in a home of its own: listing, saving, questions, renames, deletes, the default
// preset, the factory restore and the content root.
#include "core/params/ParameterProperty.h"
#include "core/params/ParameterUnitType.h"
#include "presets/ContentLocation.h"
#include "presets/SingleFXPresetInterface.h"
#include "gui/file/CPavoraFileType.h"
#include "gui/text/CTextEdit.h"
#include "tests/os/TempHome.h"
#include "tests/presets/PresetTestSupport.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace
{

using PresetTest::NamedFX;
using PresetTest::ScriptedAlerts;
using TestSupport::isDir;
using TestSupport::readFile;
using TestSupport::writeFile;

// Each test drives a CSingleFXPresetInterface on an effect in a temporary home and checks three
// things: the files on disk, the list the store gives and the questions it asks. The fixture
// builds the effect, then the name property, then the store, and ties the property to the store's
// own name buffer. ScriptedAlerts answers the store's questions and records them, so a test can
// also prove that none was asked. This helper gives a folder's real content, sorted because
// readdir promises no order; a folder that can't be opened looks the same as an empty one.
std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PresetStoreTest : public TestSupport::TempHome
{
protected:
    void SetUp() override
    {
        // Has to come first: the store works out its folder from the home that this sets up.
        TempHome::SetUp();
        fx = std::make_unique<NamedFX>("Equalizer");
        makeStore();
    }

    // As the effect editor wires it: a text property whose storage is the store's header name field.
    void makeStore()
    {
        // The old store goes before the name property it was given is replaced.
        store.reset();
        nameProperty = std::make_unique<Arvo::ParameterProperty>();
        nameProperty->setUnitType(Arvo::kUnitText);
        store = std::make_unique<Pavo::CSingleFXPresetInterface>(fx.get(), nameProperty.get());
        // Possible only once the store exists, because the buffer belongs to it. The property has
        // to be pointed anew whenever the store is rebuilt.
        nameProperty->setDataPointer(store->presetFile().presetName(), Pavo::kPresetNameSize);
        folder = store->getPresetFolder();
    }

    std::string preset(const std::string& relative) { return folder + relative; }
    void touch(const std::string& relative) { writeFile(preset(relative), "x"); }

    // Refreshes first, then gives each entry as "category|name", with "-" for a preset outside any
    // category, as in "Bass|Sub Drop" and "-|A".
    std::vector<std::string> listed()
    {
        store->refresh_list();
        std::vector<std::string> out;
        for (int i = 0; i < store->getNumPresets(); ++i)
        {
            const auto* info = store->getPresetInfo(i);
            out.push_back(std::string(info->category ? info->category : "-") + "|" + info->name);
        }
        return out;
    }

    // Searches the list as the store holds it now, without a refresh, and gives -1 if the name
    // isn't there. Of equal names in different categories it finds the first.
    int indexOf(const std::string& name)
    {
        for (int i = 0; i < store->getNumPresets(); ++i)
            if (name == store->getPresetName(i)) return i;
        return -1;
    }

    std::unique_ptr<NamedFX> fx;
    std::unique_ptr<Arvo::ParameterProperty> nameProperty;
    // Declared after the effect and the property whose pointers it was given, so it is destroyed
    // before both.
    std::unique_ptr<Pavo::CSingleFXPresetInterface> store;
    std::string folder;
};

TEST_F(PresetStoreTest, FolderIsTheEffectsContentRoot)
{
    EXPECT_EQ(folder, home + "/.local/share/Tollan/Zuvo Holm/Equalizer/");
    EXPECT_TRUE(isDir(folder));
    EXPECT_STREQ(store->getPresetType()->getExtension(0), "fxPreset");
    EXPECT_EQ(store->getInterfaceFlags(), 26);
    NamedFX refusing("Equalizer", false);
    // The same effect name, but it can't restore presets: 26 falls to 24, so the bit worth 2
    // depends on that answer.
    EXPECT_EQ(Pavo::CSingleFXPresetInterface(&refusing, nullptr).getInterfaceFlags(), 24);
    EXPECT_STREQ(store->getNameEditPresetName(), "NewPreset");
}

TEST_F(PresetStoreTest, NameFieldGivesTheNewPresetsName)
{
    auto* field = new Pavo::CTextEdit(Pavo::CRect(0, 0, 100, 20));
    field->setText("Warm Room");
    store->setNameEditField(field);
    EXPECT_STREQ(store->getNameEditPresetName(), "Warm Room");
    // Detached before forget gives up the test's reference, so the store isn't left with a pointer
    // to a field that may be gone.
    store->setNameEditField(nullptr);
    field->forget();
    EXPECT_STREQ(store->getNameEditPresetName(), "NewPreset");
}

TEST_F(PresetStoreTest, ListsByNameBytewiseWithOneLevelOfCategories)
{
    EXPECT_EQ(store->getNumPresets(), 0);
    store->refresh_list();
    EXPECT_EQ(store->getNumPresets(), 0);
    // With an empty list even index 0 is out of range, and the answer is null.
    EXPECT_EQ(store->getPresetInfo(0), nullptr);
    EXPECT_EQ(store->getPresetName(0), nullptr);

    // "Deep" comes before "Deep/Sub" because mkdir doesn't create missing parents.
    for (const char* category : {"Zeta", "Bass", "Deep", "Deep/Sub"})
        mkdir(preset(category).c_str(), 0777);
    // Made in an order that is neither the listing's nor the alphabet's.
    for (const char* f : {"b.fxPreset", "Zeta/x.fxPreset", "a.fxPreset", "Bass/default preset.fxPreset",
                          "A.fxPreset", "Default Preset.fxPreset", "DEFAULT PRESET.fxPreset", "A.FXPRESET",
                          "A.fxPreset.fxPreset", "A.fxPreset.bak", ".hidden.fxPreset", "Deep/Sub/y.fxPreset",
                          "Bass/Sub Drop.fxPreset", "50%s Off.fxPreset", "\xC3\xA9t\xC3\xA9.fxPreset"})
        touch(f);

    // Of the 15 files 8 are listed. The order is that of the relative paths compared by bytes, so
    // "Bass/Sub Drop" and "Zeta/x" fall between "A" and "a". Left out are hidden files, other or
    // doubled extensions, anything two levels down, and the default preset in the top folder in
    // either case; inside a category that name is an ordinary preset.
    const std::vector<std::string> expected = {"-|50%s Off", "-|A", "Bass|Sub Drop", "Bass|default preset",
                                               "Zeta|x",     "-|a", "-|b",           "-|\xC3\xA9t\xC3\xA9"};
    EXPECT_EQ(listed(), expected);
    const auto* info = store->getPresetInfo(2);
    EXPECT_EQ(std::string(info->path), folder + "Bass/Sub Drop.fxPreset");
    EXPECT_EQ(info->unused, nullptr);
    EXPECT_EQ(store->getPresetInfo(0)->category, nullptr);
}

TEST_F(PresetStoreTest, SaveCompletesTheNameAndRefusesNamesThatLeaveTheFolder)
{
    ScriptedAlerts alerts;
    EXPECT_TRUE(store->savePreset("Lead", true));
    EXPECT_TRUE(store->savePreset("Lead.fxPreset", true));
    EXPECT_TRUE(store->savePreset("Lead.FXPRESET", true));
    // Three saves make two files: "Lead" and "Lead.fxPreset" name the same one, while the
    // extension in capitals doesn't count as the extension and gets the real one added.
    EXPECT_EQ(folderNames(folder), (std::vector<std::string>{"Lead.FXPRESET.fxPreset", "Lead.fxPreset"}));
    EXPECT_STREQ(store->presetFile().presetName(), "Lead.FXPRESET");

    const std::string outside = root + "/outside";
    mkdir(outside.c_str(), 0777);
    EXPECT_TRUE(store->savePreset((outside + "/Elsewhere").c_str(), false)); // a path the user chose
    EXPECT_TRUE(readFile(outside + "/Elsewhere.fxPreset").size() > 200);

    // With true the text is a typed name, which may not hold a separator, a leading dot or a
    // control character, be empty, or exceed 127 characters; the last entry is one too long for
    // the 128-byte field with its terminator.
    for (const std::string& bad :
         {std::string("../Escape"), std::string("a/b"), std::string(".."), std::string(".hidden"),
          std::string("Tab\tName"), std::string("Back\\slash"), std::string(""), std::string(128, 'n')})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(store->savePreset(bad.c_str(), true));
    }
    // A full path may lie outside the preset folder, as above, but not climb there through "..".
    EXPECT_FALSE(store->savePreset((folder + "../Escape").c_str(), false));
    EXPECT_FALSE(store->savePreset(("/" + std::string(1100, 'p')).c_str(), false));
    EXPECT_TRUE(store->savePreset(std::string(127, 'n').c_str(), true));
    // Nothing escaped, no temporary stayed behind, and a refused save kept the current name.
    EXPECT_EQ(folderNames(folder).size(), 3u);
    // The parent folder is where "../Escape" would have landed.
    EXPECT_EQ(folderNames(folder + ".."), (std::vector<std::string>{"Equalizer"}));
    EXPECT_EQ(folderNames(outside), (std::vector<std::string>{"Elsewhere.fxPreset"}));
    EXPECT_EQ(std::string(store->presetFile().presetName()), std::string(127, 'n'));
    // savePreset overwrote "Lead" without a question; asking is the separate job of
    // doAskOverwriteFile.
    EXPECT_TRUE(alerts.asked.empty());
}

TEST_F(PresetStoreTest, SaveWithoutAChunkWritesNothing)
{
    class Silent : public NamedFX
    {
        void getDataChunk(char** out, long& size) override
        {
            *out = nullptr;
            size = 0;
        }
    } silent;
    // The default name of NamedFX is "Equalizer" too, so this store shares the folder checked
    // below.
    Pavo::CSingleFXPresetInterface quiet(&silent, nullptr);
    EXPECT_FALSE(quiet.savePreset("Nothing", true));
    EXPECT_TRUE(folderNames(folder).empty());
}

TEST_F(PresetStoreTest, OverwriteQuestionOnlyForAnExistingFile)
{
    ScriptedAlerts alerts({"Cancel", "Ok"});
    // Without such a file there is nothing to ask, and the answer is true at once.
    EXPECT_TRUE(store->doAskOverwriteFile("Lead", true));
    EXPECT_TRUE(alerts.asked.empty());
    ASSERT_TRUE(store->savePreset("Lead", true));
    // Takes the scripted Cancel, which means don't save; the next call takes the Ok.
    EXPECT_FALSE(store->doAskOverwriteFile("Lead", true));
    // The same file whether the name carries the extension or not.
    EXPECT_TRUE(store->doAskOverwriteFile("Lead.fxPreset", true));
    ASSERT_EQ(alerts.asked.size(), 2u);
    EXPECT_EQ(alerts.asked[0].title, "Preset Exists");
    EXPECT_EQ(alerts.asked[0].message,
              "File \"Lead\" alread Exists, overwrite ?\n(" + folder + "Lead.fxPreset)");
    EXPECT_EQ(alerts.asked[1].message, alerts.asked[0].message);
    EXPECT_EQ(alerts.unexpected, 0);
}

TEST_F(PresetStoreTest, DeleteAsksAndAlwaysLeavesNoPresetCurrent)
{
    ScriptedAlerts alerts({"Cancel", "Ok"});
    // The percent sign must reach the question's text unchanged.
    ASSERT_TRUE(store->savePreset("A 100%", true));
    ASSERT_TRUE(store->savePreset("B", true));
    store->setIndexToFile("B.fxPreset", true);
    EXPECT_EQ(store->getCurrentIndex(), 1);

    // Indexes outside the list, here -1 and 7 with two presets, ask nothing and leave the current
    // index alone.
    store->deletePreset(-1);
    store->deletePreset(7);
    EXPECT_TRUE(alerts.asked.empty());
    EXPECT_EQ(store->getCurrentIndex(), 1);

    // Takes the Cancel: both files stay, yet the current index drops to -1, although the current
    // preset was B and not the one asked about.
    store->deletePreset(0);
    EXPECT_EQ(store->getCurrentIndex(), -1);
    EXPECT_EQ(store->getNumPresets(), 2);
    ASSERT_EQ(alerts.asked.size(), 1u);
    EXPECT_EQ(alerts.asked[0].title, "Warning!");
    EXPECT_EQ(alerts.asked[0].message,
              "Do you really want to delete \"A 100%\" ?\n(" + folder + "A 100%.fxPreset)");

    store->deletePreset(0);
    EXPECT_EQ(store->getNumPresets(), 1);
    EXPECT_STREQ(store->getPresetName(0), "B");
    EXPECT_EQ(alerts.unexpected, 0);
}

TEST_F(PresetStoreTest, RenameKeepsTheFileCurrentAndNeverReplacesWithoutConsent)
{
    ScriptedAlerts alerts;
    mkdir(preset("Keys").c_str(), 0777);
    ASSERT_TRUE(store->savePreset("Keys/Old", true) == false); // a typed name never names a folder
    // Old is saved with 111 and Taken with 222, so the value loaded at the end tells whose content
    // survived.
    fx->set(CPassThroughFX::kTime, 111.0f);
    ASSERT_TRUE(store->savePreset((folder + "Keys/Old").c_str(), false));
    fx->set(CPassThroughFX::kTime, 222.0f);
    ASSERT_TRUE(store->savePreset((folder + "Keys/Taken").c_str(), false));
    const std::string taken = readFile(preset("Keys/Taken.fxPreset"));

    store->setIndexToFile((folder + "Keys/Old.fxPreset").c_str(), false);
    // Only the file name is given; the preset stays in its category's folder and the current index
    // follows it to its new place in the list.
    store->renameCurrentPreset("New");
    EXPECT_FALSE(fileExists(preset("Keys/Old.fxPreset").c_str()));
    ASSERT_EQ(store->getCurrentIndex(), indexOf("New"));
    EXPECT_STREQ(store->getPresetInfo(store->getCurrentIndex())->category, "Keys");

    // Onto an existing preset: asked; Cancel keeps both files and the current preset.
    alerts.script({"Cancel"});
    store->renameCurrentPreset("Taken");
    EXPECT_EQ(alerts.asked.size(), 1u);
    EXPECT_EQ(readFile(preset("Keys/Taken.fxPreset")), taken);
    EXPECT_STREQ(store->getPresetName(store->getCurrentIndex()), "New");

    // Names that would move the file elsewhere are refused without a question.
    for (const char* bad : {"../Out", "a/b", "..", ".hidden", "Line\nBreak"})
        store->renameCurrentPreset(bad);
    // Still the one question from the Cancel above.
    EXPECT_EQ(alerts.asked.size(), 1u);
    EXPECT_EQ(folderNames(preset("Keys")), (std::vector<std::string>{"New.fxPreset", "Taken.fxPreset"}));

    alerts.script({"Ok"});
    store->renameCurrentPreset("Taken");
    EXPECT_EQ(folderNames(preset("Keys")), (std::vector<std::string>{"Taken.fxPreset"}));
    EXPECT_STREQ(store->getPresetName(store->getCurrentIndex()), "Taken");
    store->loadPreset(store->getCurrentIndex());
    // 111 is the value saved as Old, so the renamed file replaced the content of Taken, which held
    // 222.
    EXPECT_FLOAT_EQ(fx->value(CPassThroughFX::kTime), 111.0f);
    EXPECT_EQ(alerts.unexpected, 0);
}

TEST_F(PresetStoreTest, LoadAppliesThePresetAndNamesIt)
{
    fx->set(CPassThroughFX::kTrim, 0.75f);
    ASSERT_TRUE(store->savePreset("Warm", true));
    fx->set(CPassThroughFX::kTrim, 1.0f);
    // A different name, so that "Warm" below can only come from the load.
    store->setPresetName("Something");
    store->refresh_list();
    store->loadPreset(0);
    EXPECT_FLOAT_EQ(fx->value(CPassThroughFX::kTrim), 0.75f);
    EXPECT_STREQ(store->presetFile().presetName(), "Warm");
    EXPECT_EQ(store->getCurrentIndex(), 0);

    // Another effect's file applies nothing but names itself; a missing one leaves the name empty.
    NamedFX delay("Delay");
    Pavo::CSingleFXPresetInterface delayStore(&delay, nullptr);
    // The full path puts a file made by the Delay effect into the Equalizer's folder, where it is
    // listed like any other.
    ASSERT_TRUE(delayStore.savePreset((folder + "From Delay").c_str(), false));
    fx->set(CPassThroughFX::kTrim, 1.25f);
    store->refresh_list();
    store->loadPreset(indexOf("From Delay"));
    EXPECT_FLOAT_EQ(fx->value(CPassThroughFX::kTrim), 1.25f);
    EXPECT_STREQ(store->presetFile().presetName(), "From Delay");
    // Removed without a refresh, so the list still holds the entry and the load meets a missing
    // file.
    std::remove(preset("Warm.fxPreset").c_str());
    store->loadPreset(indexOf("Warm"));
    EXPECT_STREQ(store->presetFile().presetName(), "");

    store->loadPreset(-1);
    EXPECT_EQ(store->getCurrentIndex(), -1);
    // The index is kept as given, with no check against the two presets listed, so a current index
    // alone doesn't show that a preset exists.
    store->loadPreset(99);
    EXPECT_EQ(store->getCurrentIndex(), 99);
}

TEST_F(PresetStoreTest, NameIsCutAndTheCurrentIndexMovesOnlyOnAMatch)
{
    store->setPresetName(std::string(200, 'x').c_str());
    // 127 characters and the terminator fill the 128-byte name field.
    EXPECT_EQ(std::string(store->presetFile().presetName()), std::string(127, 'x'));
    store->setPresetName("50%s");
    EXPECT_STREQ(store->presetFile().presetName(), "50%s");

    ASSERT_TRUE(store->savePreset("One", true));
    store->setIndexToFile("One.fxPreset", true);
    EXPECT_EQ(store->getCurrentIndex(), 0);
    // A file that isn't found leaves the index where it was; only null clears it.
    store->setIndexToFile("Missing.fxPreset", true);
    EXPECT_EQ(store->getCurrentIndex(), 0);
    store->setIndexToFile(nullptr, true);
    EXPECT_EQ(store->getCurrentIndex(), -1);

    store->setIndexToFile("One.fxPreset", true);
    fx->set(CPassThroughFX::kTime, 5.0f);
    // No default preset file exists here, so the parameters return to their defaults, the time
    // from 5 to 100, and the name reads "Default Preset" all the same.
    store->loadDefaultPreset();
    EXPECT_EQ(store->getCurrentIndex(), -1);
    EXPECT_STREQ(store->presetFile().presetName(), "Default Preset");
    EXPECT_FLOAT_EQ(fx->value(CPassThroughFX::kTime), 100.0f);
}

// The test binary's own resource store carries two factory presets and one image (tests/presets).
TEST_F(PresetStoreTest, FactoryRestoreWritesEveryPresetByteForByteAndMakesNoFolders)
{
    ScriptedAlerts alerts({"Cancel"});
    store->restoreFactory();
    EXPECT_TRUE(folderNames(folder).empty());
    ASSERT_EQ(alerts.asked.size(), 1u);
    EXPECT_EQ(alerts.asked[0].title, "Warning");
    EXPECT_EQ(alerts.asked[0].message, "This will overwrite all presets with the same name! Are you sure?");

    // One file shares its name with a factory preset and must be replaced; the other doesn't and
    // must be left as it is.
    writeFile(preset("Bright Lead.fxPreset"), "old");
    touch("Mine.fxPreset");
    alerts.script({"Ok"});
    store->restoreFactory();
    EXPECT_EQ(folderNames(folder),
              (std::vector<std::string>{"Bright Lead.fxPreset", "Default Preset.fxPreset", "Mine.fxPreset"}));
    const std::string fixtures = std::string(ZH_BINARY_DIR) + "/tests/presets/factory/presets/";
    EXPECT_EQ(readFile(preset("Bright Lead.fxPreset")), readFile(fixtures + "Bright Lead.fxPreset"));
    EXPECT_EQ(readFile(preset("Default Preset.fxPreset")), readFile(fixtures + "Default Preset.fxPreset"));
    EXPECT_EQ(readFile(preset("Mine.fxPreset")), "x");
    // Entries that would leave the folder or need a folder made are skipped.
    EXPECT_FALSE(fileExists((folder + "../Escaped.fxPreset").c_str()));
    EXPECT_FALSE(isDir(folder + "Sub"));

    // The restored default preset is what the effect now starts from; the list hides it.
    EXPECT_EQ(listed(), (std::vector<std::string>{"-|Bright Lead", "-|Mine"}));
    store->loadDefaultPreset();
    // 480 comes from the restored file; without a default preset the time would be 100.
    EXPECT_FLOAT_EQ(fx->value(CPassThroughFX::kTime), 480.0f);

    // Without the folder nothing is written and nothing created.
    std::remove(preset("Bright Lead.fxPreset").c_str());
    std::remove(preset("Default Preset.fxPreset").c_str());
    std::remove(preset("Mine.fxPreset").c_str());
    // rmdir removes only an empty folder, which is why the three files go first.
    rmdir(folder.c_str());
    alerts.script({"Ok"});
    store->restoreFactory();
    EXPECT_FALSE(isDir(folder));
    EXPECT_EQ(alerts.unexpected, 0);
}

TEST_F(PresetStoreTest, ContentRootIsStoredOncePerEffect)
{
    const std::string first = getContentLocationRoot("Delay");
    EXPECT_EQ(first, home + "/.local/share/Tollan/Zuvo Holm/Delay");
    // Asking for the root was enough to store it in the settings file.
    EXPECT_NE(readFile(home + "/.config/com.TOLLAN.plugins.Zuvo Holm.conf").find("ContentLocation_Delay="),
              std::string::npos);
    // Delay keeps the root already stored for it, while Limiter, asked for the first time after
    // the change, takes the new data folder.
    setEnv("XDG_DATA_HOME", (root + "/elsewhere").c_str());
    EXPECT_EQ(std::string(getContentLocationRoot("Delay")), first);
    EXPECT_EQ(std::string(getContentLocationRoot("Limiter")), root + "/elsewhere/Tollan/Zuvo Holm/Limiter");

    EXPECT_TRUE(setContentLocationRoot("Delay", (root + "/my presets/").c_str()));
    // The path comes back exactly as set, with its trailing slash; the default root above has
    // none.
    EXPECT_EQ(std::string(getContentLocationRoot("Delay")), root + "/my presets/");
    EXPECT_FALSE(setContentLocationRoot("Delay", ""));
    // 301 characters are refused like the empty path, and the earlier root stays in force.
    EXPECT_FALSE(setContentLocationRoot("Delay", ("/" + std::string(300, 'd')).c_str()));
    EXPECT_EQ(std::string(getContentLocationRoot("Delay")), root + "/my presets/");

    NamedFX delay("Delay");
    Pavo::CSingleFXPresetInterface delayStore(&delay, nullptr);
    // The root already ends in a slash, and the store adds no second one.
    EXPECT_EQ(std::string(delayStore.getPresetFolder()), root + "/my presets/");
    EXPECT_TRUE(isDir(root + "/my presets"));
}

} // namespace
