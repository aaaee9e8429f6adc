// Message boxes and opening web pages; a test handler answers every alert.

#include "core/alerts/MessageBox.h"
#include "platform/os/Alert.h"
#include "platform/os/Opener.h"
#include "tests/os/TempHome.h"

#include <chrono>
#include <thread>
#include <vector>

using Platform::OS::AlertLevel;
using Platform::OS::AlertRequest;

namespace
{

// Stands in for the user: every alert goes to a handler that records the request and returns a
// preset answer, so no dialog opens. An answer is the index of the pressed button in the request,
// and the tests also use -1 for no button.
class Alerts : public TestSupport::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The handler reads answer at the time of the alert, so a test can change it between
        // calls. It captures this and must not outlive the fixture.
        Platform::OS::setAlertHandler(
            [this](const AlertRequest& r)
            {
                seen.push_back(r);
                return answer;
            });
    }
    void TearDown() override
    {
        // Both hooks are global. They are taken out before the base class tears down, so no later
        // alert reaches a dead fixture and no later test runs this one's opener script.
        Platform::OS::setAlertHandler(nullptr);
        Platform::OS::setOpenerProgram(nullptr);
        TempHome::TearDown();
    }

    std::vector<AlertRequest> seen;
    int answer = 0;
};

TEST_F(Alerts, KindsGiveTheirButtonsAndResults)
{
    // The one-button kinds return 1 even for -1, while the two-button kinds return the pressed
    // index, with -1 counting as 0. Kind 7 shows the same box as kind 0.
    struct Case
    {
        int kind;
        std::vector<std::string> buttons;
        AlertLevel level;
        int answer;
        int result;
    } cases[] = {
        {1, {"No", "Yes"}, AlertLevel::kNote, 0, 0},     {1, {"No", "Yes"}, AlertLevel::kNote, 1, 1},
        {2, {"Cancel", "Ok"}, AlertLevel::kNote, 0, 0},  {2, {"Cancel", "Ok"}, AlertLevel::kNote, 1, 1},
        {2, {"Cancel", "Ok"}, AlertLevel::kNote, -1, 0}, {0, {"Ok"}, AlertLevel::kCaution, 0, 1},
        {7, {"Ok"}, AlertLevel::kCaution, -1, 1},
    };
    for (const Case& c : cases)
    {
        seen.clear();
        answer = c.answer;
        EXPECT_EQ(ShowMessageBox(c.kind, "Title", "Message"), c.result) << c.kind;
        EXPECT_EQ(Core::OsxSpecific::ShowMessageBox(c.kind, "Title", "Message"), c.result);
        // Each of the two entry points has to raise exactly one alert. This is asserted because
        // element 0 is read next.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].buttons, c.buttons);
        // The default is the first button, so for the two-button kinds Return means No or Cancel,
        // not consent.
        EXPECT_EQ(seen[0].defaultButton, 0u);
        EXPECT_EQ(seen[0].level, c.level);
        EXPECT_EQ(seen[0].title, "Title");
        EXPECT_EQ(seen[0].message, "Message");
    }
}

TEST_F(Alerts, FormattedBoxesAreOkCancelWhateverTheirType)
{
    answer = 0; // Return: the default button, Cancel
    EXPECT_EQ(showMessageBox_OK_CANCEL("Warning", "overwrite %d presets?", 3), 0);
    answer = 1;
    EXPECT_EQ(showMessageBox_OK_CANCEL("Warning", "overwrite %d presets?", 3), 1);
    // Asks for the Ok type, yet the box still shows Cancel and Ok, as the loop below checks for
    // the first five calls.
    EXPECT_EQ(bAudio::MessageBoxModal(nullptr, bAudio::kMessageBoxOk, "Error!", "at %s", "/p"), 1);
    EXPECT_EQ(bAudio::MessageBoxModal(nullptr, 0, "Error!", "at %s", "/p"), 1);
    EXPECT_EQ(Core::System::MessageBoxModal(nullptr, Core::System::kMessageBoxYesNo, "Update", "for %s", "X"),
              1);
    // The exception: a single Ok button, with 1 as the result although index 1 does not exist in
    // this box.
    EXPECT_EQ(showMessageBox_OK("Information", "Don't forget to reload the plugin"), 1);
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(seen[i].buttons, (std::vector<std::string>{"Cancel", "Ok"})) << i;
    EXPECT_EQ(seen[0].message, "overwrite 3 presets?");
    EXPECT_EQ(seen[2].message, "at /p");
    EXPECT_EQ(seen[4].title, "Update");
    EXPECT_EQ(seen[5].buttons, (std::vector<std::string>{"Ok"}));
}

TEST_F(Alerts, NotificationButtonsLevelsAndResults)
{
    // Results follow a button's role, not its index: the first gives 1, the second 0, the third 2,
    // and -1 gives 0. In "Save||Later" the empty middle is not shown, so index 1 is Later, whose
    // role is still the third, hence 2. A fourth title is dropped, and a null list becomes one OK.
    struct Case
    {
        // Selects the level: 0 is plain, 0x10000 stop, 0x30000 caution and 0x70000 note.
        int flags;
        const char* buttons;
        int answer;
        std::vector<std::string> shown;
        AlertLevel level;
        int result;
    } cases[] = {
        {0, "Save|Discard|Later", 2, {"Save", "Discard", "Later"}, AlertLevel::kPlain, 2},
        {0, "Save|Discard|Later", 0, {"Save", "Discard", "Later"}, AlertLevel::kPlain, 1},
        {0, "Save|Discard|Later", 1, {"Save", "Discard", "Later"}, AlertLevel::kPlain, 0},
        {0, "Save|Discard|Later", -1, {"Save", "Discard", "Later"}, AlertLevel::kPlain, 0},
        {0x10000, "OK", 0, {"OK"}, AlertLevel::kStop, 1},
        {0x30000, "OK", 0, {"OK"}, AlertLevel::kCaution, 1},
        {0x70000, nullptr, 0, {"OK"}, AlertLevel::kNote, 1},
        {0, "Save||Later", 1, {"Save", "Later"}, AlertLevel::kPlain, 2}, // no alternate: the bar keeps roles
        {0, "A|B|C|D", 2, {"A", "B", "C"}, AlertLevel::kPlain, 2},
    };
    for (const Case& c : cases)
    {
        seen.clear();
        answer = c.answer;
        EXPECT_EQ(Quarn_MessageBox(c.flags, c.buttons, "Error", "Error while loading impulse-data"), c.result)
            << (c.buttons ? c.buttons : "null") << " " << c.answer;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].buttons, c.shown);
        EXPECT_EQ(seen[0].level, c.level);
    }
    answer = 0;
    // This overload takes flags and a button list, and formats the message first; pressing the
    // first button gives 1 as in the table.
    EXPECT_EQ(bAudio::MessageBoxModal(0x10000, "OK", "Error", "%s", "Error while loading impulse-data"), 1);
}

TEST_F(Alerts, PercentInAMessageIsShownAsItStands)
{
    // Only the format string is expanded, and only once. A percent sign that arrives through an
    // argument, or in a title, must not be read as a conversion again.
    showMessageBox_OK("Error", "Could not read %s", "/tmp/100%");
    showMessageBox_OK("%s%n", "%s", "%d");
    bAudio::MessageBoxModal(nullptr, 0, "Error!", "Some error occurred while saving Preset!\n%s",
                            "/p/50%d.fxPreset");
    // Here all texts are plain, with no format at all, and that includes the button titles.
    Quarn_MessageBox(0, "OK|%s", "100%", "50%s %n done");
    ShowMessageBox(0, "%x", "%08x%s");
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].message, "Could not read /tmp/100%");
    EXPECT_EQ(seen[1].title, "%s%n");
    EXPECT_EQ(seen[1].message, "%d");
    EXPECT_EQ(seen[2].message, "Some error occurred while saving Preset!\n/p/50%d.fxPreset");
    EXPECT_EQ(seen[3].message, "50%s %n done");
    EXPECT_EQ(seen[3].buttons, (std::vector<std::string>{"OK", "%s"}));
    EXPECT_EQ(seen[4].message, "%08x%s");
}

TEST_F(Alerts, OverlongMessageIsCutOnACharacterBoundary)
{
    std::string path;
    // 12000 two-byte characters make 24000 bytes, well over the 16384 limit checked below.
    for (int i = 0; i < 12000; ++i)
        path += "ä";
    // The two-byte prefix keeps every character on an even offset. A cut after 16383 bytes would
    // split one, so its first byte has to go too, leaving 16382.
    showMessageBox_OK("Error", "xy%s", path.c_str());
    ASSERT_EQ(seen.size(), 1u);
    const std::string& m = seen[0].message;
    EXPECT_LT(m.size(), 16384u);
    EXPECT_GT(m.size(), 16000u);
    EXPECT_EQ(m.size() % 2, 0u); // "xy" and whole two-byte characters: a cut one is dropped
    EXPECT_EQ(m.substr(m.size() - 2), "ä");
}

TEST_F(Alerts, NullTextsShowEmpty)
{
    // Null title and message have to arrive as empty strings, as building a std::string from a
    // null pointer is undefined.
    ShowMessageBox(0, nullptr, nullptr);
    Quarn_MessageBox(0, "", nullptr, nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "");
    EXPECT_EQ(seen[1].message, "");
    EXPECT_EQ(seen[1].buttons, (std::vector<std::string>{"OK"}));
}

TEST_F(Alerts, ShowUrlOpensOnlyWebAddresses)
{
    std::string log = root + "/log";
    // The script appends its first argument and a newline on each run, so the log lists exactly
    // the addresses that were opened.
    Platform::OS::setOpenerProgram(makeScript("opener", "printf '%s\\n' \"$1\" >> '" + log + "'\n").c_str());
    // Only the last entry is a complete web address. The others have a different scheme, none at
    // all, the look of an option, or a single slash after http.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x", "/tmp",
                                "-h", "http:/broken", "https://example.com/p?q=1"})
        Core::System::showURL(address);
    Core::System::showURL(nullptr);
    std::string got;
    // The opener runs on its own, so the log is polled, for at most 500 x 10 ms = 5 s, until
    // something appears.
    for (int i = 0; i < 500 && got.empty(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got = TestSupport::readFile(log);
    }
    // Leaves time for a launch that should not have happened to write its line too; the exact
    // comparison below would then fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(TestSupport::readFile(log), "https://example.com/p?q=1\n");
}

} // namespace
