// The file selector: its types and request through the headless chooser, one panel at a time, and
// the desktop chooser with its argument vectors, its checks of the chooser's output, a fake zenity
// earlier on the PATH that checks its arguments and answers, and no chooser at all.

#include "GuiTestSupport.h"

#include "gui/file/CFileSelector.h"
#include "gui/file/IFileChooser.h"
#include "platform/os/Alert.h"
#include "platform/ui/common/DesktopFileChooser.h"
#include "platform/ui/headless/HeadlessFileChooser.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace GuiTest;
using Pavo::CFileSelector;
using Pavo::CPavoraFileType;
using Pavo::FileChooserMode;
using Pavo::FileChooserRequest;
using PlatformUI::DesktopFileChooser;
using PlatformUI::HeadlessFileChooser;
namespace fs = std::filesystem;

namespace
{
// A scratch folder of the test's own, removed afterwards.
struct Scratch : ZhTest::ScratchDir
{
    // The member path hides the base's function of that name, hence the qualified call. The base
    // is built first, so the folder name exists when it is copied.
    Scratch() : ScratchDir("files"), path(ScratchDir::path()) {}
    std::string file(const std::string& name, const std::string& bytes = "x") const
    {
        const std::string p = path + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the name is returned. An existing file is emptied and rewritten.
        std::ofstream(p) << bytes;
        return p;
    }
    const std::string path;
};

// PATH for the life of the object.
struct PathOverride
{
    // Copies the old value into a string, since the pointer from getenv may not survive the setenv
    // below; a missing variable counts as empty.
    explicit PathOverride(const std::string& value) : old(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", value.c_str(), 1);
    }
    ~PathOverride() { setenv("PATH", old.c_str(), 1); }
    std::string old;
};

// The headless chooser is one shared instance, so it is cleared before and after each use;
// otherwise queued answers and recorded requests would leak into the next test.
struct ChooserFixture : HeadlessFixture
{
    ChooserFixture() { HeadlessFileChooser::instance().clear(); }
    ~ChooserFixture() { HeadlessFileChooser::instance().clear(); }
    HeadlessFileChooser& chooser() { return HeadlessFileChooser::instance(); }
};
} // namespace

TEST(FileType, ExtensionsAndTypeCodes)
{
    // The number says how many extensions follow; indexes below 0 or from 2 up give an empty text,
    // not a null pointer.
    const CPavoraFileType audio("Audio", 2, "wav", "aif");
    EXPECT_STREQ(audio.getExtension(0), "wav");
    EXPECT_STREQ(audio.getExtension(1), "aif");
    EXPECT_STREQ(audio.getExtension(-1), "");
    EXPECT_STREQ(audio.getExtension(2), "");
    ASSERT_EQ(audio.getTypeCodes().size(), 2u);
    EXPECT_STREQ(audio.getTypeCodes()[1].c_str(), "aif");
    const CPavoraFileType copy = audio;
    EXPECT_STREQ(copy.getName(), "Audio");
}

TEST(FileSelector, RequestFollowsTheSelectorAndWithoutTypesOffersEveryFile)
{
    ChooserFixture fx;
    CFileSelector selector(fx.frame);
    // The percent sign has to arrive unchanged, which fails if the title is ever used as a format
    // string.
    selector.setTitle("Load 100% impulse");
    selector.setInitialPath("C:\\impulses\\halls");
    // Answers are queued before run, because run asks the chooser and returns its result within
    // the same call.
    fx.chooser().answer(true, {"/irs/hall.wav"});
    EXPECT_TRUE(selector.run(CFileSelector::kOpenMode));
    const FileChooserRequest& r = fx.chooser().requests().back();
    EXPECT_EQ(r.mode, FileChooserMode::kOpen);
    EXPECT_EQ(r.title, "Load 100% impulse");
    // Backslashes in the initial path become slashes on the way to the chooser.
    EXPECT_EQ(r.folder, "C:/impulses/halls");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].name, "All Files");
    EXPECT_EQ(r.filters[0].extensions, std::vector<std::string>{"*"});
    // The "All Files" filter exists only in the request; the selector's own list of types stays
    // empty, so a type added later is the only filter.
    EXPECT_EQ(selector.getFileTypeCount(), 0u);
    ASSERT_EQ(selector.getSelectedFiles().size(), 1u);
    EXPECT_STREQ(selector.getLastFolder(), "/irs/");

    selector.addFileType(CPavoraFileType("Preset", "fxPreset", "fxPreset"));
    selector.setDefaultFileName("My Preset");
    // A cancelled run must also clear the file chosen by the run before, so stale paths cannot be
    // taken for a new choice.
    fx.chooser().answer(false, {});
    EXPECT_FALSE(selector.run(CFileSelector::kSaveMode));
    EXPECT_TRUE(selector.getSelectedFiles().empty());
    const FileChooserRequest& save = fx.chooser().requests().back();
    EXPECT_EQ(save.mode, FileChooserMode::kSave);
    EXPECT_EQ(save.defaultName, "My Preset");
    EXPECT_EQ(save.filters[0].extensions, std::vector<std::string>{"fxPreset"});
    EXPECT_EQ(save.folder, "C:/impulses/halls"); // the initial path overrides
    // The mode is given as a plain number, and 2 maps to choosing a file or a folder. The result
    // is ignored since only the request is of interest.
    selector.run(2);
    EXPECT_EQ(fx.chooser().requests().back().mode, FileChooserMode::kOpenOrFolder);
}

TEST(FileSelector, WithoutOverrideTheNextRunOpensWhereTheLastChoiceWas)
{
    ChooserFixture fx;
    CFileSelector selector(fx.frame);
    // With false the path is only a starting point: the first run opens there, and later runs use
    // the folder of the last choice.
    selector.setInitialPath("/start", false);
    fx.chooser().answer(true, {"/sounds/a/one.wav"});
    selector.run(CFileSelector::kOpenMode);
    EXPECT_EQ(fx.chooser().requests().back().folder, "/start");
    selector.run(CFileSelector::kOpenMode);
    EXPECT_EQ(fx.chooser().requests().back().folder, "/sounds/a/");
}

TEST(FileSelector, OnePanelAtATimeAndNoChooserChoosesNothing)
{
    ChooserFixture fx;
    bool inner = true;
    // The answer callback runs while the first panel is still open, which is the moment a second
    // selector has to be refused.
    fx.chooser().answer([&](const FileChooserRequest&) {
        CFileSelector second(fx.frame);
        inner = second.run(CFileSelector::kOpenMode);
        return Pavo::FileChooserAnswer{true, {"/a.wav"}};
    });
    CFileSelector first(fx.frame);
    EXPECT_TRUE(first.run(CFileSelector::kOpenMode));
    EXPECT_FALSE(inner);
    // One request means the inner run was turned away before it reached the chooser; the flag
    // below must be free again once the outer run ends.
    EXPECT_EQ(fx.chooser().requests().size(), 1u);
    EXPECT_FALSE(CFileSelector::isRunning());

    // With no chooser registered, run answers false. The platform is installed again afterwards so
    // later tests do not inherit the null chooser.
    Pavo::setFileChooser(nullptr);
    EXPECT_FALSE(first.run(CFileSelector::kOpenMode));
    PlatformUI::HeadlessWindow::install();
}

TEST(DesktopChooser, ArgumentVectorsCarryTheRequestAsData)
{
    FileChooserRequest save;
    save.mode = FileChooserMode::kSave;
    // The line break becomes a space, while quotes, %s and $(...) stay as they are: each argument
    // is a separate string and no shell reads it.
    save.title = "Save \"%s\"\n$(rm -rf ~)";
    save.folder = "/home/u/presets";
    save.defaultName = "Warm; Room";
    // In a filter the bar separates the name from the patterns, so the one in the name turns into
    // a slash. "bad ext" is dropped because a space would split it into two patterns, and "*"
    // stays bare while fxPreset becomes *.fxPreset.
    save.filters = {{"Preset | all", {"fxPreset", "bad ext", "*"}}};
    const std::vector<std::string> zenity = DesktopFileChooser::zenityArguments("/usr/bin/zenity", save);
    const std::vector<std::string> expected = {"/usr/bin/zenity",
                                               "--file-selection",
                                               "--title=Save \"%s\" $(rm -rf ~)",
                                               "--save",
                                               "--confirm-overwrite",
                                               "--filename=/home/u/presets/Warm; Room",
                                               "--file-filter=Preset / all | *.fxPreset *"};
    EXPECT_EQ(zenity, expected);

    FileChooserRequest open;
    open.filters = {{"Audio", {"wav", "aif"}}};
    open.multiple = true;
    const std::vector<std::string> kdialog = DesktopFileChooser::kdialogArguments("kdialog", open);
    // Stops the test before the indexes below could run past the end.
    ASSERT_GE(kdialog.size(), 4u);
    EXPECT_EQ(kdialog[1], "--getopenfilename");
    // Here the patterns come before the name, the reverse of the zenity filter.
    EXPECT_EQ(kdialog[3], "*.wav *.aif|Audio");
    EXPECT_EQ(kdialog.back(), "--separate-output");
    open.mode = FileChooserMode::kOpenOrFolder;
    // The title is empty in this request and gets no argument, which puts the folder switch at
    // index 2.
    EXPECT_EQ(DesktopFileChooser::zenityArguments("zenity", open)[2], "--directory");
}

TEST(DesktopChooser, OutputIsCheckedBeforeUse)
{
    Scratch dir;
    // These files really exist because the check looks at the disk, not only at the spelling.
    const std::string a = dir.file("a.wav"), b = dir.file("b.wav");
    struct Case
    {
        std::string output;
        FileChooserMode mode;
        size_t paths;
    };
    // One bad line rejects the whole output: a real path followed by "rest of a name" gives 0, not
    // 1. The path through ".." leads back to the existing a.wav and is still refused. Saving needs
    // only the folder to exist, while opening needs the file itself.
    const Case cases[] = {
        {a + "\n", FileChooserMode::kOpen, 1},
        {a + "\n" + b + "\n", FileChooserMode::kOpen, 2},
        {"a.wav\n", FileChooserMode::kOpen, 0},                              // relative
        {dir.path + "/missing.wav\n", FileChooserMode::kOpen, 0},            // not there
        {a + "\nrest of a name\n", FileChooserMode::kOpen, 0},               // a name with a line break
        {dir.path + "/x\xff.wav\n", FileChooserMode::kOpen, 0},              // not UTF-8
        {dir.path + "/a\x1b.wav\n", FileChooserMode::kOpen, 0},              // control character
        {dir.path + "/../" + fs::path(dir.path).filename().string() + "/a.wav\n", FileChooserMode::kOpen, 0},
        {dir.path + "/new.fxPreset\n", FileChooserMode::kSave, 1},          // a save names a new file
        {dir.path + "/nowhere/new.fxPreset\n", FileChooserMode::kSave, 0},   // in a folder that is not there
        {dir.path + "\n", FileChooserMode::kOpenOrFolder, 1},
        {"", FileChooserMode::kOpen, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopFileChooser::parseOutput(c.output, c.mode).size(), c.paths) << c.output;
}

TEST(DesktopChooser, AFakeZenityOnThePathIsAskedAndAnswers)
{
    HeadlessFixture fx;
    Scratch dir;
    const std::string chosen = dir.file("hall.wav");
    const std::string argsFile = dir.path + "/args";
    // The fake writes what it was given, one argument per line, waits a little and answers.
    const std::string fake = dir.file("zenity", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                    argsFile + "'\nsleep 0.3\nprintf '%s\\n' '" + chosen + "'\n");
    // The script must be executable, or the search along the PATH would pass it over.
    fs::permissions(fake, fs::perms::owner_all);
    // The scratch folder comes first so the fake wins over an installed zenity; the rest of the
    // PATH is kept because the script calls sleep.
    PathOverride path(dir.path + ":" + std::getenv("PATH"));

    int pumps = 0;
    // The callback stands in for the editor's event loop and is called repeatedly while the
    // chooser process runs; the script's 0.3 second pause leaves time for the five calls asked for
    // below.
    DesktopFileChooser chooser([&](Pavo::CFrame*) { ++pumps; });
    Pavo::setFileChooser(&chooser);
    CFileSelector selector(fx.frame);
    selector.addFileType(CPavoraFileType("Impulse", 2, "wav", "aif"));
    selector.setTitle("Load impulse");
    selector.setInitialPath(dir.path.c_str());
    EXPECT_TRUE(selector.run(CFileSelector::kOpenMode));
    ASSERT_EQ(selector.getSelectedFiles().size(), 1u);
    EXPECT_EQ(selector.getSelectedFiles()[0].str(), chosen);
    EXPECT_GE(pumps, 5); // the editor kept running while the chooser was open

    std::ifstream in(argsFile);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    // The script writes only "$@", so the program's own name is absent. The slash after the folder
    // makes the chooser open inside it instead of selecting it.
    const std::vector<std::string> expected = {"--file-selection", "--title=Load impulse",
                                               "--filename=" + dir.path + "/", "--file-filter=Impulse | *.wav *.aif"};
    EXPECT_EQ(args, expected);

    // A cancel (exit 1) and an answer naming a file that is not there are both no choice.
    for (const char* body : {"exit 1\n", "echo /nowhere/at/all.wav\n"})
    {
        // Rewriting the file keeps its permissions, so the new script is executable without
        // another call.
        dir.file("zenity", std::string("#!/bin/sh\n") + body);
        EXPECT_FALSE(selector.run(CFileSelector::kOpenMode)) << body;
        EXPECT_TRUE(selector.getSelectedFiles().empty());
    }
    // The registered chooser is a local object, so the headless one has to take its place before
    // this function returns.
    PlatformUI::HeadlessWindow::install();
}

TEST(DesktopChooser, AWindowLostWhileTheChooserRunsEndsIt)
{
    HeadlessFixture fx;
    Scratch dir;
    // exec replaces the shell with sleep, leaving one process to end rather than a shell with a
    // child that lives on.
    const std::string fake = dir.file("zenity", "#!/bin/sh\nexec sleep 20\n");
    fs::permissions(fake, fs::perms::owner_all);
    PathOverride path(dir.path + ":" + std::getenv("PATH"));
    int pumps = 0;
    DesktopFileChooser chooser([&](Pavo::CFrame*) {
        // The window disappears on the third call, when the chooser is certainly running.
        if (++pumps == 3) fx.window.destroy();
    });
    Pavo::FileChooserRequest request;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(chooser.choose(fx.frame, request).confirmed);
    // The script would sleep for 20 seconds, so finishing in under 5 shows the wait was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(DesktopChooser, NoChooserAtAllIsAMessageNamingThePackages)
{
    HeadlessFixture fx;
    Scratch empty;
    // The PATH holds nothing but an empty folder, so neither program can be found even where it is
    // installed.
    PathOverride path(empty.path);
    std::string shown;
    // The handler catches the message instead of showing it. It refers to a local string, so the
    // old handler is put back before the test ends.
    Platform::OS::AlertHandler old = Platform::OS::setAlertHandler([&](const Platform::OS::AlertRequest& r) {
        shown = r.message;
        return 0;
    });
    DesktopFileChooser chooser;
    EXPECT_FALSE(chooser.choose(fx.frame, Pavo::FileChooserRequest{}).confirmed);
    Platform::OS::setAlertHandler(old);
    EXPECT_NE(shown.find("zenity"), std::string::npos);
    EXPECT_NE(shown.find("kdialog"), std::string::npos);
}
