// The suite's preferences domain.

#include "core/prefs/Preferences.h"
#include "tests/os/TempHome.h"

#include <cstring>
#include <sys/wait.h>
#include <vector>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace
{

// Fixture for the preferences tests, which store through the global gRegistryHandler or a local
// Core::CRegistryHandler and then look at the file itself.
class Prefs : public TestSupport::TempHome
{
protected:
    // The file name is the domain plus ".conf", with the blank in the product name kept. It has to
    // match domain(), which the first test checks.
    std::string file() const { return home + "/.config/com.TOLLAN.plugins.Zuvo Holm.conf"; }
};

TEST_F(Prefs, DomainIsTheSuitesOwn)
{
    EXPECT_STREQ(gRegistryHandler.domain(), "com.TOLLAN.plugins.Zuvo Holm");
    ASSERT_TRUE(gRegistryHandler.setString("THREADING", "TRUE"));
    EXPECT_NE(readFile(file()).find("THREADING=TRUE\n"), std::string::npos);
    // Words that do not fit the identifier give a domain that stores nothing.
    std::string longWord(300, 'w');
    Core::CRegistryHandler tooLong("TOLLAN", longWord.c_str());
    EXPECT_STREQ(tooLong.domain(), "");
    EXPECT_FALSE(tooLong.setString("k", "v"));
}

TEST_F(Prefs, MissingKeyGivesTheDefault)
{
    char buf[Core::Prefs::kValueBufferSize];
    EXPECT_FALSE(gRegistryHandler.getString("never", buf, "0"));
    EXPECT_STREQ(buf, "0");
    // Filling the buffer first proves that a null default writes an empty string instead of
    // leaving the old bytes.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_FALSE(gRegistryHandler.getString("never", buf, nullptr));
    EXPECT_STREQ(buf, "");
}

TEST_F(Prefs, EmptyValuesDifferBetweenTheTwoClasses)
{
    // Both handlers work on the same domain, so each can read what the other stored.
    Core::CRegistryHandler registry("TOLLAN", "Zuvo Holm");
    char buf[Core::Prefs::kValueBufferSize];
    ASSERT_TRUE(gRegistryHandler.setString("LastImpulse", "/imp/hall.wav"));
    // The global handler refuses an empty value and keeps the old one, while the Core class below
    // stores it. A caller that wants to clear a setting has to use the latter.
    EXPECT_FALSE(gRegistryHandler.setString("LastImpulse", ""));
    ASSERT_TRUE(registry.getString("LastImpulse", buf, nullptr));
    EXPECT_STREQ(buf, "/imp/hall.wav");
    EXPECT_TRUE(registry.setString("LastImpulse", ""));
    // A stored empty value counts as found: the result is true and the default is not used.
    ASSERT_TRUE(gRegistryHandler.getString("LastImpulse", buf, "default"));
    EXPECT_STREQ(buf, "");
}

TEST_F(Prefs, ValueSizeLimit)
{
    char buf[Core::Prefs::kValueBufferSize];
    std::string fits(259, 'f'), tooLong(300, 'l');
    ASSERT_TRUE(gRegistryHandler.setString("fits", fits.c_str()));
    ASSERT_TRUE(gRegistryHandler.getString("fits", buf, "d"));
    EXPECT_EQ(std::string(buf), fits);
    // The limit applies on reading. The 300 characters are stored, but getString cannot deliver
    // them and falls back to the default instead of a cut value.
    ASSERT_TRUE(gRegistryHandler.setString("long", tooLong.c_str()));
    EXPECT_FALSE(gRegistryHandler.getString("long", buf, "d"));
    EXPECT_STREQ(buf, "d");
    char small[8]; // a caller's smaller buffer is respected too
    // The stored 259 characters do not fit 8 bytes, so the default is used. Unlike a stored value
    // it may be cut: 7 of its 13 characters remain, plus the terminator.
    EXPECT_FALSE(gRegistryHandler.getString("fits", small, "dflt-too-long"));
    EXPECT_STREQ(small, "dflt-to");
}

TEST_F(Prefs, AnyTextRoundTripsAndNonUtf8IsRefused)
{
    Core::CRegistryHandler registry("TOLLAN", "Zuvo Holm");
    const char* values[] = {"a=b\nc", "C:\\path\\100%s", "Grüße 𝄞", " padded ", "\t\r\n"};
    char buf[Core::Prefs::kValueBufferSize];
    for (const char* value : values)
    {
        // The key holds an equals sign, a newline and a backslash, which have a meaning in the
        // file format and must be escaped to come back unchanged.
        ASSERT_TRUE(registry.setString("key=\n\\", value));
        ASSERT_TRUE(registry.getString("key=\n\\", buf, nullptr));
        EXPECT_STREQ(buf, value);
    }
    // 0xff cannot occur in UTF-8, and 0xc3 in the next check starts a two-byte sequence whose
    // second byte is missing.
    EXPECT_FALSE(registry.setString("k", "\xff\xfe"));
    EXPECT_FALSE(registry.setString("\xc3", "v"));
    EXPECT_FALSE(registry.setString(nullptr, "v"));
    EXPECT_FALSE(registry.setString("k", nullptr));
    EXPECT_FALSE(registry.getString(nullptr, buf, "d"));
    EXPECT_STREQ(buf, "d");
}

TEST_F(Prefs, GarbageFileReadsEmptyAndNextWriteReplacesIt)
{
    ASSERT_TRUE(gRegistryHandler.setString("ContentLocation_Convolva", "/content/"));
    std::string good = readFile(file());
    // Half a file lacks its END line and is read as empty, so a damaged file yields defaults
    // rather than some of its keys.
    writeFile(file(), good.substr(0, good.size() / 2));
    char buf[Core::Prefs::kValueBufferSize];
    EXPECT_FALSE(gRegistryHandler.getString("ContentLocation_Convolva", buf, "none"));
    EXPECT_STREQ(buf, "none");
    writeFile(file(), std::string(5000, '\0'));
    EXPECT_FALSE(gRegistryHandler.getString("ContentLocation_Convolva", buf, "none"));
    ASSERT_TRUE(gRegistryHandler.setString("THREADING", "FALSE"));
    // The write starts from the empty state that was read, so the earlier key is gone and nothing
    // of the garbage remains.
    EXPECT_EQ(readFile(file()), "ZHPREFS 1\nTHREADING=FALSE\nEND\n");
}

// Six processes store 25 keys each into one file, 150 in total. If two of them started from the
// same old contents, the later write would drop the other's key, and the final loop would find it
// missing.
TEST_F(Prefs, ProcessesWritingAtOnceLoseNoKey)
{
    constexpr int kProcesses = 6;
    constexpr int kKeysEach = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p)
    {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            bool ok = true;
            for (int k = 0; k < kKeysEach; ++k)
            {
                std::string key = "p" + std::to_string(p) + "_k" + std::to_string(k);
                // setString stands before `ok` so that it still runs after an earlier failure;
                // with the operands swapped, && would skip the remaining keys.
                ok = gRegistryHandler.setString(key.c_str(), ("v" + key).c_str()) && ok;
            }
            // _exit ends the child without running the exit handlers and stream flushing that the
            // parent's copied state would bring along.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // The children are awaited before the file is read, so the check below sees their finished
    // writes.
    for (pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    char buf[Core::Prefs::kValueBufferSize];
    for (int p = 0; p < kProcesses; ++p)
    {
        for (int k = 0; k < kKeysEach; ++k)
        {
            std::string key = "p" + std::to_string(p) + "_k" + std::to_string(k);
            ASSERT_TRUE(gRegistryHandler.getString(key.c_str(), buf, nullptr)) << key;
            EXPECT_EQ(std::string(buf), "v" + key);
        }
    }
}

} // namespace
