// The Linux OS layer: XDG folders, the preferences file, spawning, opening, alerts, platform facts.

#include "platform/os/Alert.h"
#include "platform/os/Folders.h"
#include "platform/os/MainBundleIdentity.h"
#include "platform/os/Opener.h"
#include "platform/os/PreferencesFile.h"
#include "platform/os/Spawn.h"
#include "platform/os/SystemInfo.h"
#include "tests/os/TempHome.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>

using namespace Platform::OS;
using ::testing::HasSubstr;
using TestSupport::isDir;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace
{

// Fixture for the folder lookups, which read the XDG variables and HOME. The tests change these
// through setEnv and expect paths below `home` or `root`.
class OsFolders : public TestSupport::TempHome
{
};

TEST(UserDirsLine, FollowsTheFileRules)
{
    // Blanks around the key and the equals sign are allowed, a slash at the end is dropped, and a
    // backslash escapes the quote after it. "$HOME" counts only when a slash or the closing quote
    // follows, so "$HOMEX/a" is refused. A line that breaks a rule gives an empty string instead
    // of a guess.
    struct Case
    {
        const char* line;
        const char* expected;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "/h/Desktop"},
        {"  XDG_DESKTOP_DIR = \"$HOME/Schreib tisch/\"", "/h/Schreib tisch"},
        {"XDG_DESKTOP_DIR=\"/abs/\\\"q\\\"\"", "/abs/\"q\""},
        {"XDG_DESKTOP_DIR=\"$HOME\"", "/h"},
        {"XDG_DESKTOP_DIR=\"$HOMEX/a\"", ""}, // not $HOME, not absolute
        {"XDG_DESKTOP_DIR=\"relative/a\"", ""},
        {"XDG_DESKTOP_DIR=\"/unclosed", ""},
        {"# XDG_DESKTOP_DIR=\"/commented\"", ""},
        {"XDG_DOWNLOAD_DIR=\"/other\"", ""},
        {"XDG_DESKTOP_DIR=/unquoted", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseUserDirsLine(c.line, "XDG_DESKTOP_DIR", "/h"), c.expected) << c.line;
}

TEST_F(OsFolders, DesktopFromUserDirsIsCreated)
{
    // The configuration folder has to exist before the file can be written into it.
    makeDirectories(home + "/.config");
    writeFile(home + "/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/Arbeitsfläche\"\n");
    // The key for downloads stands first in the file and has to be passed over. The lookup also
    // makes the folder, as the next check shows.
    EXPECT_EQ(desktopFolder(), home + "/Arbeitsfläche");
    EXPECT_TRUE(isDir(home + "/Arbeitsfläche"));
}

TEST_F(OsFolders, DesktopFallsBackToEnvironmentThenHome)
{
    // No user-dirs.dirs file is written in this test, so the environment decides. Once the
    // variable is removed, the lookup falls back to "Desktop" below the home folder.
    setEnv("XDG_DESKTOP_DIR", (root + "/envdesk").c_str());
    EXPECT_EQ(desktopFolder(), root + "/envdesk");
    setEnv("XDG_DESKTOP_DIR", nullptr);
    EXPECT_EQ(desktopFolder(), home + "/Desktop");
    EXPECT_TRUE(isDir(home + "/Desktop"));
}

TEST_F(OsFolders, DataAndConfigFollowXdgAndIgnoreRelativeValues)
{
    EXPECT_EQ(dataFolder(), home + "/.local/share");
    EXPECT_EQ(configFolder(), home + "/.config");
    // The slash at the end is dropped, so callers can add their own separator without doubling it.
    setEnv("XDG_DATA_HOME", (root + "/data/").c_str());
    EXPECT_EQ(dataFolder(), root + "/data");
    // The XDG rules demand absolute paths. A relative value counts as unset; otherwise the result
    // would depend on the host's working folder.
    setEnv("XDG_DATA_HOME", "relative/data");
    setEnv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(dataFolder(), home + "/.local/share");
    EXPECT_EQ(configFolder(), home + "/.config");
}

TEST_F(OsFolders, DesktopThatCannotBeMadeIsEmpty)
{
    // A folder cannot be made below a plain file, and an empty string tells the caller that there
    // is no desktop.
    writeFile(root + "/plainfile", "x");
    setEnv("XDG_DESKTOP_DIR", (root + "/plainfile/desk").c_str());
    EXPECT_EQ(desktopFolder(), "");
}

// The preferences file.

const PreferencesFile::Entries kAwkward = {
    {"", "empty key"},
    {"plain", "value"},
    {"a=b", "c=d"},
    {"multi\nline", "one\ntwo\r\nthree\tfour"},
    {"back\\slash", "\\n is not a newline\\"},
    {"ctl\x01\x1f\x7f", "\x02"},
    {"utf8 ä€𝄞", "Grüße 𝄞"},
    {"empty value", ""},
    {"END", "ZHPREFS 1"},
};

TEST(PreferencesFormat, RoundTripsAnyText)
{
    // The entries include text that looks like the format's own END and header lines, as well as
    // control characters, so the comparison fails if one of them is written without escaping.
    std::string text = PreferencesFile::encode(kAwkward);
    PreferencesFile::Entries back;
    ASSERT_TRUE(PreferencesFile::decode(text, back));
    EXPECT_EQ(back, kAwkward);
}

TEST(PreferencesFormat, EveryCutOfAFileReadsAsEmpty)
{
    std::string text = PreferencesFile::encode(kAwkward);
    // The loop stops one short of the full length, the only cut that is valid. Even losing just
    // the final newline has to be refused, so a half-written file is not taken for a complete one.
    for (size_t cut = 0; cut < text.size(); ++cut)
    {
        // The list starts with an entry so that the check for emptiness proves that decode clears
        // it on failure.
        PreferencesFile::Entries back{{"stale", "x"}};
        EXPECT_FALSE(PreferencesFile::decode(text.substr(0, cut), back)) << cut;
        EXPECT_TRUE(back.empty());
    }
}

TEST(PreferencesFormat, GarbageReadsAsEmpty)
{
    // The rows break one rule at a time: another version, no equals sign, an unknown escape, an
    // escaped zero, bad hex digits, a second equals sign, a raw tab, text after END. The last row
    // is passed as a C string and so ends at its first zero byte.
    const char* garbage[] = {
        "",
        "not a preferences file\n",
        "ZHPREFS 2\nEND\n",
        "ZHPREFS 1\nno equals sign\nEND\n",
        "ZHPREFS 1\nbad=esc\\q\nEND\n",
        "ZHPREFS 1\nnul=\\x00\nEND\n",
        "ZHPREFS 1\nhex=\\xZZ\nEND\n",
        "ZHPREFS 1\ntwo=equals=signs\nEND\n",
        "ZHPREFS 1\nraw=tab\there\nEND\n",
        "ZHPREFS 1\nk=v\nEND\ntrailing\n",
        "\x89PNG\r\n\x1a\n\0\0\0",
    };
    for (const char* text : garbage)
    {
        PreferencesFile::Entries back;
        EXPECT_FALSE(PreferencesFile::decode(text, back)) << text;
        EXPECT_TRUE(back.empty());
    }
}

class OsPreferences : public TestSupport::TempHome
{
};

TEST_F(OsPreferences, LivesInConfigHomeAndEveryGetReadsFresh)
{
    // Two objects on one domain stand in for two users of the file. `first` has to see what
    // `second` wrote, so get must read the file again and not keep a copy.
    PreferencesFile first("com.TOLLAN.plugins.Zuvo Holm");
    PreferencesFile second("com.TOLLAN.plugins.Zuvo Holm");
    EXPECT_EQ(first.path(), home + "/.config/com.TOLLAN.plugins.Zuvo Holm.conf");
    std::string value;
    EXPECT_FALSE(first.get("k", value));
    ASSERT_TRUE(second.set("k", "one"));
    ASSERT_TRUE(first.get("k", value));
    EXPECT_EQ(value, "one");
    ASSERT_TRUE(second.set("k", "two"));
    ASSERT_TRUE(first.get("k", value));
    EXPECT_EQ(value, "two");
    // No temporary file is left behind.
    EXPECT_EQ(readFile(first.path()), "ZHPREFS 1\nk=two\nEND\n");
}

TEST_F(OsPreferences, TornOrGarbageFileReadsEmptyAndIsReplacedCleanly)
{
    PreferencesFile prefs("domain");
    ASSERT_TRUE(prefs.set("old", "value"));
    std::string good = readFile(prefs.path());
    // The first variant loses two characters, so "END\n" shrinks to "EN". The second is given an
    // explicit length of 12 to keep its two zero bytes, which a C string would drop.
    for (std::string bad : {good.substr(0, good.size() - 2), std::string("\xff\xfe garbage\0\0", 12)})
    {
        writeFile(prefs.path(), bad);
        std::string value;
        EXPECT_FALSE(prefs.get("old", value));
        ASSERT_TRUE(prefs.set("new", "fresh"));
        // Nothing could be read from the damaged file, so the new contents hold just the new key
        // and "old" is gone.
        EXPECT_EQ(readFile(prefs.path()), "ZHPREFS 1\nnew=fresh\nEND\n");
    }
}

TEST_F(OsPreferences, ALinkedFileStaysALink)
{
    PreferencesFile prefs("domain");
    ASSERT_TRUE(makeDirectories(home + "/.config") && makeDirectories(root + "/dotfiles"));
    // The link is made before its target exists. set has to write through it and create the
    // target; renaming a new file onto this path would replace the link itself.
    ASSERT_EQ(symlink((root + "/dotfiles/domain.conf").c_str(), prefs.path().c_str()), 0);
    ASSERT_TRUE(prefs.set("k", "v"));
    struct stat st;
    // lstat describes the link, where stat would follow it and report the target.
    ASSERT_EQ(lstat(prefs.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(root + "/dotfiles/domain.conf"), "ZHPREFS 1\nk=v\nEND\n");
}

TEST_F(OsPreferences, UnusableDomainsAreRefused)
{
    // The domain becomes a file name, so a slash or a dot name would lead out of the configuration
    // folder or name a folder, and a control character is refused too.
    for (const char* domain : {"", ".", "..", "a/b", "bad\nname"})
    {
        PreferencesFile prefs(domain);
        EXPECT_FALSE(prefs.usable()) << domain;
        EXPECT_FALSE(prefs.set("k", "v"));
    }
}

TEST_F(OsPreferences, MissingConfigFolderIsMadePrivate)
{
    setEnv("XDG_CONFIG_HOME", (root + "/fresh/config").c_str());
    PreferencesFile prefs("domain");
    ASSERT_TRUE(prefs.set("k", "v"));
    struct stat st;
    ASSERT_EQ(stat((root + "/fresh/config").c_str(), &st), 0);
    // Settings are private to the user, so the new folder gets 0700, unlike the 0777 folders of
    // Core::File::mkDirRecursive.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(OsPreferences, AWriterHeldUpByAStuckLockGivesUp)
{
    PreferencesFile prefs("domain");
    ASSERT_TRUE(prefs.set("k", "v"));
    // There is no O_CREAT, so this open relies on the set above having left its lock file next to
    // the preferences.
    int fd = open((prefs.path() + ".lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // flock belongs to the open file description, so this lock holds up the set below although
    // both are in the same process.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(prefs.set("k", "w"));
    // The limit is wide, because the point is that set gives up at all instead of hanging the
    // host.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Closing the descriptor releases the lock. The value must still be "v", since the writer that
    // gave up changed nothing.
    close(fd);
    std::string value;
    ASSERT_TRUE(prefs.get("k", value));
    EXPECT_EQ(value, "v");
}

TEST(Utf8, AcceptsWellFormedOnly)
{
    EXPECT_TRUE(isValidUtf8("", 0));
    EXPECT_TRUE(isValidUtf8("aä€𝄞", std::strlen("aä€𝄞")));
    // The bad texts are a lead byte without its follower, overlong forms in two and three bytes, a
    // surrogate (U+D800), a value above U+10FFFF, a byte that UTF-8 does not use, and a
    // continuation byte without a lead.
    for (const char* bad :
         {"\xc3", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff", "a\x80"})
        EXPECT_FALSE(isValidUtf8(bad, std::strlen(bad))) << bad;
}

// Spawning and opening.

class OsSpawn : public TestSupport::TempHome
{
};

TEST_F(OsSpawn, ArgumentsReachTheProgramAsTheyAre)
{
    std::string out;
    const std::string nasty = "a b;$(touch x)`y` '\"%s%n\\";
    // printf reuses its format for the remaining arguments, so both texts come out on lines of
    // their own. A shell in between would have run or split the first one.
    EXPECT_EQ(runProgram({"printf", "[%s]\n", nasty, "-h"}, &out), 0);
    EXPECT_EQ(out, "[" + nasty + "]\n[-h]\n");
    // -1 means that the program could not be started, which differs from the exit status 1 that
    // "false" returns.
    EXPECT_EQ(runProgram({"/nonexistent/program"}), -1);
    EXPECT_EQ(runProgram({"false"}), 1);
}

TEST_F(OsSpawn, ChildInheritsNoHostDescriptor)
{
    int fd = open("/dev/null", O_RDONLY); // without O_CLOEXEC, like a careless host's file
    ASSERT_GE(fd, 0);
    // The high number is easy to recognise in the listing. dup2 leaves the copy without
    // close-on-exec, so it would reach the child unless the spawning code closes it.
    ASSERT_EQ(dup2(fd, 57), 57);
    std::string out;
    EXPECT_EQ(runProgram({"ls", "/proc/self/fd"}, &out), 0);
    EXPECT_THAT(out, Not(HasSubstr("57")));
    close(57);
    close(fd);
}

TEST_F(OsSpawn, FindProgramSkipsRelativePathEntries)
{
    std::string script = makeScript("zh-probe", "exit 0\n");
    // The script now lies in the working folder, so the empty entry and the "." in PATH would both
    // find it if they were honoured.
    ASSERT_EQ(chdir(root.c_str()), 0);
    setEnv("PATH", ":.:relative");
    EXPECT_EQ(findProgram("zh-probe"), "");
    setEnv("PATH", ("/nonexistent:" + root).c_str());
    EXPECT_EQ(findProgram("zh-probe"), script);
    // Leaves the temporary folder again, so the process does not keep it as its working folder.
    ASSERT_EQ(chdir("/"), 0);
}

TEST(WebAddress, OnlyHttpAndHttps)
{
    struct Case
    {
        const char* text;
        bool ok;
    } cases[] = {
        {"http://example.com", true},
        {"HTTPS://example.com/plugins.php?a=1&b=%20", true},
        {"https://", false},
        {"https:///path", false},
        {"http://exa mple.com", false},
        {"http://example.com/\n", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-h", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isWebAddress(c.text), c.ok) << c.text;
    EXPECT_FALSE(isWebAddress(nullptr));
}

class OsOpener : public TestSupport::TempHome
{
protected:
    void TearDown() override
    {
        // The opener setting is shared by the whole process, so it is cleared to keep later tests
        // from starting this test's script.
        setOpenerProgram(nullptr);
        TempHome::TearDown();
    }

    // Waits for the recording opener's output.
    std::string waitForRecord(const std::string& path)
    {
        // The opener runs by itself, so the record is polled for up to 5 seconds. The script
        // writes in two steps, and waiting for "<end>" avoids reading a half-written record. On
        // timeout the empty string makes the caller's comparison fail.
        for (int i = 0; i < 500; ++i)
        {
            std::string text = readFile(path);
            if (text.find("<end>") != std::string::npos) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
};

TEST_F(OsOpener, HandsTheItemOverAsOneArgument)
{
    std::string record = root + "/record";
    // The first command writes the argument count and then the arguments, each followed by a bar.
    // One argument therefore gives "1|item|<end>", while a path split at its blanks would give a
    // higher count.
    setOpenerProgram(makeScript("opener", "printf '%s|' \"$#\" \"$@\" > '" + record + "'; echo '<end>' >> '" +
                                              record + "'\n")
                         .c_str());
    const std::string folder = root + "/my presets; rm -rf $HOME `x` 100%";
    ASSERT_TRUE(openItem(folder.c_str()));
    EXPECT_EQ(waitForRecord(record), "1|" + folder + "|<end>\n");
    // Without this the second wait would find the "<end>" of the first record and return too
    // early.
    unlink(record.c_str());
    ASSERT_TRUE(openItem("https://example.com/plugins.php?x=$(id)"));
    EXPECT_EQ(waitForRecord(record), "1|https://example.com/plugins.php?x=$(id)|<end>\n");
    // Finished openers have to be collected or they stay behind as zombies. A script may still be
    // ending after its last write, so up to 2 seconds are allowed for the count to reach 0.
    for (int i = 0; i < 200 && reapDetachedChildren() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(reapDetachedChildren(), 0);
}

TEST_F(OsOpener, RefusesOptionsRelativePathsAndOtherSchemes)
{
    setOpenerProgram(makeScript("opener", "touch '" + root + "/ran'\n").c_str());
    for (const char* item : {"-h", "--help", "relative/folder", "file:///etc/passwd", "javascript:x", ""})
        EXPECT_FALSE(openItem(item)) << item;
    EXPECT_FALSE(openItem(nullptr));
    // A start would not be waited for, so a wrongly started script gets a moment to leave its mark
    // before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(TestSupport::isDir(root + "/ran") || access((root + "/ran").c_str(), F_OK) == 0);
}

TEST_F(OsOpener, MissingOpenerFailsCleanly)
{
    // openItem does not wait for the opener to finish, yet it must still report that it could not
    // be started.
    setOpenerProgram((root + "/no-such-opener").c_str());
    EXPECT_FALSE(openItem("/tmp"));
}

// Alerts.

class OsAlerts : public TestSupport::TempHome
{
protected:
    void TearDown() override
    {
        // The handler is process-wide, and null brings back the default one.
        setAlertHandler(nullptr);
        TempHome::TearDown();
    }
};

// Builds a request whose texts hold what could go wrong on the way to a dialog: a leading dash,
// format signs, a backslash, quotes, shell syntax and markup.
AlertRequest request(std::vector<std::string> buttons, AlertLevel level = AlertLevel::kPlain)
{
    AlertRequest r;
    r.title = "-Title 100%s";
    r.message = "Line one\\n \"quoted\" $(id) %s%n <b>bold</b>";
    r.buttons = std::move(buttons);
    r.level = level;
    return r;
}

TEST(AlertArguments, ZenityGetsOneArgumentPerOptionAndTheTextAsItStands)
{
    // Joining "--title=" and the text keeps the leading dash from being read as an option. zenity
    // expands backslash escapes in its text, so the single backslash is doubled to be shown as it
    // stands.
    EXPECT_EQ(
        zenityArguments("zenity", request({"Ok"}, AlertLevel::kStop)),
        (std::vector<std::string>{"zenity", "--error", "--ok-label=Ok", "--no-markup", "--title=-Title 100%s",
                                  "--text=Line one\\\\n \"quoted\" $(id) %s%n <b>bold</b>"}));
    // The first button is the cancelling one and the second is Ok. "--default-cancel" keeps the
    // first as the default, matching showAlert's answer of 0 when no dialog can be shown.
    EXPECT_EQ(zenityArguments("zenity", request({"Cancel", "Ok"})),
              (std::vector<std::string>{"zenity", "--question", "--ok-label=Ok", "--cancel-label=Cancel",
                                        "--default-cancel", "--no-markup", "--title=-Title 100%s",
                                        "--text=Line one\\\\n \"quoted\" $(id) %s%n <b>bold</b>"}));
    // Index 4 follows the program, the dialog kind and the two labels.
    EXPECT_EQ(zenityArguments("zenity", request({"A", "B", "C"}))[4], "--extra-button=C");
}

TEST(AlertArguments, KdialogGetsTheTextAsOneArgument)
{
    // The text is an argument of its own and its backslash is not doubled, unlike for zenity. The
    // yes label carries the second button and the no label the first.
    EXPECT_EQ(kdialogArguments("kdialog", request({"No", "Yes"})),
              (std::vector<std::string>{"kdialog", "--title", "-Title 100%s", "--yesno",
                                        "Line one\\n \"quoted\" $(id) %s%n <b>bold</b>", "--yes-label", "Yes",
                                        "--no-label", "No"}));
    EXPECT_EQ(kdialogArguments("kdialog", request({"Ok"}, AlertLevel::kCaution))[3], "--sorry");
}

TEST_F(OsAlerts, DefaultStartsNoDialogWithoutADisplay)
{
    std::string marker = root + "/dialog-ran";
    makeScript("zenity", "touch '" + marker + "'; exit 0\n");
    // `root` comes first, so the script is found before an installed zenity.
    setEnv("PATH", (root + ":/usr/bin:/bin").c_str());
    AlertRequest r = request({"Cancel", "Ok"});
    EXPECT_EQ(showAlert(r), 0); // the default button, from standard error only
    EXPECT_NE(access(marker.c_str(), F_OK), 0);

    // With a display, the dialog program answers: zenity's 0 is its Ok label, our second button.
    setEnv("DISPLAY", ":99");
    EXPECT_EQ(showAlert(r), 1);
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);
}

TEST_F(OsAlerts, ZenityExtraButtonAndKdialogAnswersAreMapped)
{
    setEnv("DISPLAY", ":99");
    setEnv("PATH", (root + ":/usr/bin:/bin").c_str());
    // zenity also exits with 1 on cancel, so the printed label is what identifies the extra
    // button, here index 2.
    makeScript("zenity", "echo Later; exit 1\n");
    EXPECT_EQ(showAlert(request({"Yes", "No", "Later"})), 2);
    // Takes the zenity script away so that the kdialog one can answer.
    unlink((root + "/zenity").c_str());
    // kdialog answers by exit status alone: 2 is the third button, index 2, and 1 is the no label,
    // which carries the first button, index 0.
    makeScript("kdialog", "exit 2\n");
    EXPECT_EQ(showAlert(request({"Yes", "No", "Later"})), 2);
    makeScript("kdialog", "exit 1\n");
    EXPECT_EQ(showAlert(request({"Cancel", "Ok"})), 0);
}

TEST_F(OsAlerts, InstalledHandlerAnswersAndCanBeReplaced)
{
    int calls = 0;
    AlertHandler previous = setAlertHandler(
        [&](const AlertRequest& r)
        {
            ++calls;
            EXPECT_EQ(r.buttons.size(), 2u);
            return 1;
        });
    // The default does not count as an installed handler, so the previous one is empty.
    EXPECT_FALSE(previous);
    EXPECT_EQ(showAlert(request({"Cancel", "Ok"})), 1);
    EXPECT_EQ(calls, 1);
    // Replacing the handler stops calls to the old one: the answer is the default button 0 and the
    // counter stays at 1.
    setAlertHandler(stderrAlertHandler);
    EXPECT_EQ(showAlert(request({"Cancel", "Ok"})), 0);
    EXPECT_EQ(calls, 1);
}

// Platform facts.

TEST(SystemFacts, ParsersReadTheKernelTexts)
{
    EXPECT_DOUBLE_EQ(
        parseCpuInfoMHz("processor\t: 0\nmodel name\t: X\ncpu MHz\t\t: 2800.000\ncache size\t: 1\n"), 2800.0);
    EXPECT_DOUBLE_EQ(parseCpuInfoMHz("processor\t: 0\n"), 0.0);
    // The kernel gives kilobytes: 16777216 / 1024 = 16384 MB. Text without the wanted line gives
    // 0, which stands for unknown.
    EXPECT_DOUBLE_EQ(parseMemInfoMB("MemTotal:       16777216 kB\nMemFree:  1 kB\n"), 16384.0);
    EXPECT_DOUBLE_EQ(parseMemInfoMB("garbage"), 0.0);
}

TEST(SystemFacts, LiveFactsAreThere)
{
    SystemName name;
    ASSERT_TRUE(systemName(name));
    EXPECT_EQ(name.system, "Linux");
    EXPECT_FALSE(name.release.empty());
    EXPECT_GT(memoryMB(), 0.0);
    std::string full, login;
    ASSERT_TRUE(userNames(full, login));
    EXPECT_FALSE(login.empty());
    EXPECT_FALSE(full.empty());
    // Tied to the name of the test program, so renaming that build target means changing this
    // text.
    EXPECT_THAT(executablePath(), ::testing::EndsWith("/os_platform_tests"));
}

TEST(MainBundle, DefaultsToTheExecutableAndCanBeSet)
{
    // The identity is shared by the process, so the test starts from the default and resets it
    // again at the end.
    resetMainBundleIdentity();
    MainBundleIdentity identity = mainBundleIdentity();
    EXPECT_TRUE(identity.available);
    EXPECT_EQ(identity.executable, "os_platform_tests");
    EXPECT_EQ(identity.identifier, "");
    setMainBundleIdentity({true, "Ardour", "Ardour Community", "8.1"});
    EXPECT_EQ(mainBundleIdentity().shortVersion, "8.1");
    resetMainBundleIdentity();
    EXPECT_EQ(mainBundleIdentity().executable, "os_platform_tests");
}

} // namespace
