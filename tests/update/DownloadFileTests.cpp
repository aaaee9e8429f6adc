// Where a downloaded installer lands: cleaned names, numbered names beside existing files and a
// temporary file renamed into place.

#include "update/DownloadFile.h"

#include "tests/os/TempHome.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace Ombrin;

namespace
{

// Names come back as a set, so tests can compare a whole folder without depending on the order
// readdir gives. A folder that cannot be opened yields an empty set.
std::set<std::string> listFolder(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

} // namespace

TEST(DownloadName, IsCleanedFromTheAddress)
{
    // The last segment is cut at '/' before escapes are decoded: "..%2F..%2Fetc%2Fpasswd" decodes
    // to "../../etc/passwd", then each ".." and each '/' becomes '_', giving "____etc_passwd".
    // Decoding first would have left just "passwd".
    struct Case
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"/dl/x.dmg", "x.dmg"},
        {"/dl/My%20Setup.dmg", "My Setup.dmg"},
        {"/dl/x.dmg?token=1#top", "x.dmg"},
        {"/dl/.hidden.pkg", "hidden.pkg"},
        {"/dl/...x", "_.x"},
        {"/dl/..%2F..%2Fetc%2Fpasswd", "____etc_passwd"},
        {"/dl/a%2Fb%5Cc", "a_b_c"},
        {"/dl/line%0Abreak%7F.bin", "line_break_.bin"},
        {"/dl/", "download"},
        {"/", "download"},
        {"/dl/..", "_"},
        {"/dl/%2E%2E", "_"},
        {"/dl/ . ", "download"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanDownloadName(c.path), c.name) << c.path;
}

TEST(DownloadName, IsBoundedOnACharacterBoundaryWithItsExtension)
{
    std::string longName = "/dl/";
    for (int i = 0; i < 100; ++i) longName += "\xC3\xBC"; // 200 bytes of two-byte characters
    longName += ".dmg";
    std::string name = cleanDownloadName(longName);
    EXPECT_LE(name.size(), kMaxDownloadNameBytes);
    // An assertion that stops the test, because size() - 4 below would wrap around for a shorter
    // name.
    ASSERT_GE(name.size(), 4u);
    EXPECT_EQ(name.substr(name.size() - 4), ".dmg");
    // Whole characters only: the stem is an even number of bytes of "\xC3\xBC".
    EXPECT_EQ((name.size() - 4) % 2, 0u);
    EXPECT_EQ(name.substr(0, 2), "\xC3\xBC");
}

class SaveNewFile : public TestSupport::TempHome
{
};

TEST_F(SaveNewFile, NeverReplacesAFileAndLeavesNoTemporaryBehind)
{
    const std::string target = root + "/x.dmg";
    std::string saved;
    ASSERT_TRUE(saveNewFile(target.c_str(), "first", 5, &saved));
    EXPECT_EQ(saved, target);
    ASSERT_TRUE(saveNewFile(target.c_str(), "second", 6, &saved));
    // The number goes before the extension and starts at 2; saved reports the name really used,
    // which may differ from the target.
    EXPECT_EQ(saved, root + "/x (2).dmg");
    ASSERT_TRUE(saveNewFile(target.c_str(), "third", 5, &saved));
    EXPECT_EQ(saved, root + "/x (3).dmg");
    EXPECT_EQ(TestSupport::readFile(target), "first");
    EXPECT_EQ(TestSupport::readFile(root + "/x (2).dmg"), "second");

    const std::string bare = root + "/noext";
    ASSERT_TRUE(saveNewFile(bare.c_str(), "a", 1, &saved));
    ASSERT_TRUE(saveNewFile(bare.c_str(), "b", 1, &saved));
    EXPECT_EQ(saved, root + "/noext (2)");

    // Comparing the complete listing is what shows that no temporary file stayed. "home" is the
    // fixture's own entry.
    EXPECT_EQ(listFolder(root), (std::set<std::string>{"home", "x.dmg", "x (2).dmg", "x (3).dmg", "noext", "noext (2)"}));
}

TEST_F(SaveNewFile, AFailedWriteLeavesNothing)
{
    // The missing parent folder is not created on the way.
    EXPECT_FALSE(saveNewFile((root + "/missing/x.dmg").c_str(), "data", 4));
    EXPECT_FALSE(saveNewFile("", "data", 4));
    EXPECT_FALSE(saveNewFile(nullptr, "data", 4));
    if (geteuid() != 0) // root writes into read-only folders
    {
        // Mode 0500 still lets the owner list and enter the folder but not create entries in it.
        chmod(root.c_str(), 0500);
        EXPECT_FALSE(saveNewFile((root + "/y.dmg").c_str(), "data", 4));
        // Write permission has to return before cleanup, since entries cannot be removed from a
        // read-only folder.
        chmod(root.c_str(), 0700);
    }
    EXPECT_EQ(listFolder(root), (std::set<std::string>{"home"}));
}
