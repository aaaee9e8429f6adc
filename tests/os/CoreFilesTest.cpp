// Files, paths and folders; opening items.

#include "core/files/FileIO.h"
#include "core/files/FileIterator.h"
#include "core/files/Open.h"
#include "core/files/Paths.h"
#include "platform/os/Opener.h"
#include "tests/os/TempHome.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using TestSupport::isDir;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace
{

// Fixture for the tests that touch the disk. They build their paths from `home` and `root`, which
// come from TempHome, so the expected results can be written as exact strings. The path splitting
// tests below work on text alone and use plain TEST.
class Files : public TestSupport::TempHome
{
};

TEST_F(Files, GetOSPathGivesTheXdgFoldersWithTheSubpath)
{
    char buf[512];
    ASSERT_TRUE(getOSPath(buf, kOSPathDesktop, "a_support.txt"));
    EXPECT_EQ(std::string(buf), home + "/Desktop/a_support.txt");
    EXPECT_TRUE(isDir(home + "/Desktop"));
    // Types 1, 2 and 3 are expected to share one data folder, and the trailing slash of the
    // subpath must survive.
    for (int type : {1, 2, 3})
    {
        ASSERT_TRUE(getOSPath(buf, type, "Tollan/"));
        EXPECT_EQ(std::string(buf), home + "/.local/share/Tollan/");
    }
    // The buffer still holds ".../Tollan/" from the loop, so the empty string checked next shows
    // that a refused type clears the buffer instead of leaving the last path in it.
    EXPECT_FALSE(getOSPath(buf, 7, "a_support.txt"));
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(getOSPath(buf, -1, nullptr));
}

TEST_F(Files, GetOSPathNeverOverflowsItsBuffer)
{
    char small[16];
    // The fill leaves no terminator in the buffer, so an empty string afterwards can only come
    // from the failing call.
    std::memset(small, 'x', sizeof small);
    EXPECT_FALSE(getOSPath(small, kOSPathDesktop, "a_support.txt"));
    EXPECT_STREQ(small, "");
    char exact[256];
    std::string want = home + "/Desktop/";
    // Pads the path to 255 characters, the longest text that fits 256 bytes with its terminator.
    // With a 40-character prefix, 255 - 40 = 215 letters are added.
    want += std::string(sizeof exact - 1 - want.size(), 'n');
    // "/Desktop/" has 9 characters, so cutting home.size() + 9 leaves just the run of letters to
    // pass as the subpath.
    ASSERT_TRUE(getOSPath(exact, kOSPathDesktop, want.substr(home.size() + 9).c_str()));
    EXPECT_EQ(std::string(exact), want);
    // One letter more makes 256 characters, which leaves no room for the terminator. The call must
    // fail with an empty string, not hand back a shortened path that names another file.
    EXPECT_FALSE(getOSPath(exact, kOSPathDesktop, (want.substr(home.size() + 9) + "n").c_str()));
    EXPECT_STREQ(exact, "");
}

TEST_F(Files, SystemGetOSPathUsesItsOwnBufferAndOneSeparator)
{
    // A null destination selects a buffer owned by the function. Both calls return the same
    // pointer, so the second overwrites the first result, and a caller has to copy the text before
    // calling again.
    char* first = Core::System::getOSPath(nullptr, Core::System::kOSPathUserAppSupport, "Tollan/X/");
    char* second = Core::System::getOSPath(nullptr, 0, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(second), home + "/Desktop/");
    setEnv("XDG_DATA_HOME", (root + "/data/").c_str()); // a trailing '/' is not doubled
    char buf[300];
    // When the caller passes a buffer, the result is that same pointer.
    EXPECT_EQ(Core::System::getOSPath(buf, 3, "Tollan/"), buf);
    EXPECT_EQ(std::string(buf), root + "/data/Tollan/");
    // An unknown folder gives nothing, not a subpath relative to the host's working folder.
    EXPECT_STREQ(Core::System::getOSPath(buf, 9, "Tollan/"), "");
    // "/Desktop/x" alone is 10 characters, so 8 bytes are too few whatever the home folder is
    // called.
    char tiny[8];
    EXPECT_STREQ(Core::System::getOSPath(tiny, 0, "x"), "");
}

// Two functions share this name but treat the last path part differently. For "x/y" the free one
// takes "y" as a file name and makes just "x", while the one in Core::File makes "x/y" as well.
// Swapping them would leave a folder missing or make one where a file should go.
TEST_F(Files, MkDirRecursiveTwins)
{
    std::string base = root + "/x/y";
    mkDirRecursive(base.c_str());
    EXPECT_TRUE(isDir(root + "/x"));
    EXPECT_FALSE(isDir(root + "/x/y"));
    EXPECT_TRUE(Core::File::mkDirRecursive(base.c_str()));
    EXPECT_TRUE(isDir(root + "/x/y"));
    // Backslashes count as separators here too, and the one at the end marks "q" as a folder, so
    // the free function makes it.
    mkDirRecursive((root + "\\p\\q\\").c_str());
    EXPECT_TRUE(isDir(root + "/p/q"));
    EXPECT_TRUE(Core::File::mkDirRecursive((root + "/r/s/").c_str()));
    EXPECT_TRUE(isDir(root + "/r/s"));
}

TEST_F(Files, DirectoriesGetMode0777WithoutSpecialBits)
{
    // The process mask would hide the requested mode: with 022, a folder made with 0777 shows up
    // as 0755. It is put back before the first ASSERT, since a failed ASSERT leaves the test early
    // and would keep the mask at 0 for later tests.
    mode_t old = umask(0);
    EXPECT_TRUE(Core::File::mkDirRecursive((root + "/m1/m2").c_str()));
    mkDirRecursive((root + "/n1/").c_str());
    umask(old);
    for (const char* dir : {"/m1", "/m1/m2", "/n1"})
    {
        struct stat st;
        ASSERT_EQ(stat((root + dir).c_str(), &st), 0);
        // Masking with 07777 rather than 0777 keeps the set-user-ID, set-group-ID and sticky bits
        // in the comparison, so a stray one fails the test.
        EXPECT_EQ(st.st_mode & 07777, 0777u) << dir;
    }
}

TEST_F(Files, MkDirRecursiveRefusesOverlongPathsAndReportsFailure)
{
    std::string longPath = root + "/long/" + std::string(1100, 'a');
    EXPECT_FALSE(Core::File::mkDirRecursive(longPath.c_str()));
    // The trailing slash makes the free function treat the long name as a folder. The outcome is
    // read from the disk: not even the short parent "long" may have been made.
    mkDirRecursive((longPath + "/").c_str());
    EXPECT_FALSE(isDir(root + "/long")); // nothing made of a cut name
    // A plain file in the place of a parent folder makes the creation fail, and the function has
    // to report that.
    writeFile(root + "/plain", "x");
    EXPECT_FALSE(Core::File::mkDirRecursive((root + "/plain/sub").c_str()));
    EXPECT_FALSE(Core::File::mkDirRecursive(""));
    EXPECT_FALSE(Core::File::mkDirRecursive(nullptr));
}

TEST(PathSplitting, NameExtensionAndFolder)
{
    // The extension starts at the last dot behind the last separator, so the dot in "/a/b.c/d"
    // does not count, and the folder keeps its separator. A colon is ordinary in the last part and
    // after a drive letter, but "dir/sub:stream.x/n.e" is read as if it ended at the colon, giving
    // "sub" in "dir/".
    struct Case
    {
        const char* path;
        const char* name;
        const char* ext;
        const char* folder;
    } cases[] = {
        {"/a/b.c/d", "d", "", "/a/b.c/"},
        {"/a/b/Preset.FXPRESET", "Preset", ".FXPRESET", "/a/b/"},
        {"C:/dir/name.ext", "name", ".ext", "C:/dir/"},
        {"C:\\dir\\name.ext", "name", ".ext", "C:\\dir\\"},
        {"dir/sub:stream.x/n.e", "sub", "", "dir/"},
        {"/x/Take 1: room.wav", "Take 1: room", ".wav", "/x/"}, // ':' is ordinary in a POSIX path
        {"/x/archive.tar.gz", "archive.tar", ".gz", "/x/"},
        {"plain", "plain", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(getFileName(c.path), c.name) << c.path;
        EXPECT_STREQ(getFileExt(c.path), c.ext) << c.path;
        EXPECT_STREQ(getFilePath(c.path), c.folder) << c.path;
        char name[64], ext[64];
        EXPECT_STREQ(Core::File::getFileName(c.path, name), c.name);
        EXPECT_STREQ(Core::File::getFileExtension(c.path, ext), c.ext);
    }
    EXPECT_STREQ(getFileName(nullptr), "");
    // The comparison ignores case but covers the whole extension, so ".fxp" does not match
    // although ".FXPRESET" starts with it.
    EXPECT_TRUE(checkFileExtention("/a/b/Preset.FXPRESET", ".fxPreset"));
    EXPECT_FALSE(checkFileExtention("/a/b/Preset.FXPRESET", ".fxp"));
    // The matching text belongs to the folder; the file "c" has no extension.
    EXPECT_FALSE(checkFileExtention("/a/b.fxPreset/c", ".fxPreset"));
    EXPECT_FALSE(checkFileExtention(nullptr, ".x"));
}

TEST(PathSplitting, PartsThatDoNotFitGiveEmptyResults)
{
    // A name too long for the function's storage gives an empty string, not a cut name. The
    // extension is judged by itself and still comes back.
    std::string huge = "/d/" + std::string(5000, 'n') + ".e";
    EXPECT_STREQ(getFileName(huge.c_str()), "");
    EXPECT_STREQ(getFileExt(huge.c_str()), ".e");
    // Four bytes hold three characters and the terminator: "name" and ".ext" need five bytes and
    // give nothing, ".ex" just fits.
    char small[4];
    std::memset(small, 'x', sizeof small);
    EXPECT_STREQ(Core::File::getFileName("/d/name.ext", small), "");
    EXPECT_STREQ(Core::File::getFileExtension("/d/name.ext", small), "");
    EXPECT_STREQ(Core::File::getFileExtension("/d/name.ex", small), ".ex");
}

TEST(PathSplitting, ConvertFilePath)
{
    char buf[64];
    EXPECT_STREQ(Core::File::convertFilePath(Core::File::kFilePathWindows, "/a/b\\c", buf), "\\a\\b\\c");
    EXPECT_STREQ(Core::File::convertFilePath(Core::File::kFilePathPosix, "\\a/b\\c", buf), "/a/b/c");
    // A null source returns null, not the destination buffer, so the result must be checked before
    // it is read as text.
    EXPECT_EQ(Core::File::convertFilePath(0, nullptr, buf), nullptr);
    char* own = Core::File::convertFilePath(0, "a\\b", nullptr);
    EXPECT_STREQ(own, "a/b");
    // Without a destination both calls share one internal buffer, so `own` no longer points to
    // "a/b" after this call.
    EXPECT_EQ(Core::File::convertFilePath(0, "c", nullptr), own);
    char tiny[3];
    EXPECT_STREQ(Core::File::convertFilePath(0, "abc", tiny), "");
}

TEST_F(Files, WholeFileWritesAndSizes)
{
    std::string path = root + "/data.bin";
    // The zero in the middle shows that the given length decides, not the end of a C string: 3 + 1
    // + 3 = 7 bytes, without the literal's own terminator.
    const char bytes[] = "one\0two";
    EXPECT_TRUE(saveBufferToFile(path.c_str(), bytes, 7));
    EXPECT_EQ(readFile(path), std::string(bytes, 7));
    EXPECT_EQ(Core::File::getFileSize(path.c_str()), 7);
    EXPECT_TRUE(fileExists(path.c_str()));
    // This twin returns 0 for success and -1 for failure, while the free function returns true for
    // success, so their results must not be tested alike. The two bytes must also replace the
    // seven already there, not overwrite just the start.
    EXPECT_EQ(Core::File::saveBufferToFile(path.c_str(), "xy", 2), 0);
    EXPECT_EQ(readFile(path), "xy");

    std::string missing = root + "/no/such/folder/f";
    EXPECT_FALSE(saveBufferToFile(missing.c_str(), "x", 1));
    EXPECT_EQ(Core::File::saveBufferToFile(missing.c_str(), "x", 1), -1);
    EXPECT_FALSE(fileExists(missing.c_str()));
    // Missing files and folders both report size 0, so the size cannot tell an empty file from a
    // missing one; fileExists is there for that.
    EXPECT_EQ(Core::File::getFileSize(missing.c_str()), 0);
    EXPECT_EQ(Core::File::getFileSize(root.c_str()), 0);
    EXPECT_FALSE(saveBufferToFile(path.c_str(), "x", -1));
    EXPECT_FALSE(saveBufferToFile(path.c_str(), nullptr, 3));
    EXPECT_TRUE(fileExists(root.c_str()));
    EXPECT_FALSE(fileExists(nullptr));
    // /dev/full can be opened, but writing to it fails for lack of space. With buffered output
    // such an error may not show before the flush or close, so those results have to count as
    // well.
    EXPECT_FALSE(saveBufferToFile("/dev/full", "x", 1)); // a failed write is no success
}

TEST_F(Files, FsizeCountsFromThePositionAndRestoresIt)
{
    std::string path = root + "/f";
    writeFile(path, std::string(100000, 'z'));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fsize(file), 100000);
    ASSERT_EQ(std::fseek(file, 40000, SEEK_SET), 0);
    // The size is what remains from the current position: 100000 - 40000 = 60000. The position
    // must then be 40000 again, or a caller's next read would start in the wrong place.
    EXPECT_EQ(fsize(file), 60000);
    EXPECT_EQ(std::ftell(file), 40000);
    std::fclose(file);
    EXPECT_EQ(fsize(nullptr), -1);
    // On Linux the open itself succeeds and the first read fails, so fsize has to notice a read
    // error to arrive at -1.
    FILE* dir = std::fopen(root.c_str(), "rb"); // reading a folder fails
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(fsize(dir), -1);
    std::fclose(dir);
}

TEST_F(Files, LoadFromFileReadsWholeOrNothing)
{
    Arvo::CFileFormat format;
    EXPECT_STREQ(format.getFileExt(), ".none");
    std::string path = root + "/p";
    ASSERT_TRUE(format.saveToFile(path.c_str(), "preset", 6));
    char* buffer = nullptr;
    long length = 0;
    ASSERT_TRUE(format.loadFromFile(path.c_str(), &buffer, length));
    // The text is built from the returned length, so the test does not rely on a terminator in the
    // buffer. A loaded buffer belongs to the caller until it goes back through releaseBuffer.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "preset");
    format.releaseBuffer(buffer);
    format.releaseBuffer(nullptr);

    // A marker that is compared and not dereferenced. Since it differs from null, a failing load
    // that merely set the pointer to null would be caught.
    char* const untouched = reinterpret_cast<char*>(0x1);
    // The two paths fail at different points: the missing file at opening, the folder at reading.
    for (std::string bad : {root + "/missing", root})
    {
        buffer = untouched;
        length = 1234;
        EXPECT_FALSE(format.loadFromFile(bad.c_str(), &buffer, length)) << bad;
        EXPECT_EQ(buffer, untouched);
        EXPECT_EQ(length, 1234);
    }
    EXPECT_FALSE(format.saveToFile((root + "/none/x").c_str(), "x", 1));
}

// A stream whose second pass yields less than the first: a file that shrank between the count and the read.
struct ShrinkingStream
{
    // Goes up when a seek moves the stream, so the rewind after counting switches size() from 100
    // to 50.
    int pass = 0;
    size_t offset = 0;
    size_t size() const { return pass == 0 ? 100 : 50; }
};

TEST(ReadWholeStream, ShortReadOrReadErrorWritesNothing)
{
    cookie_io_functions_t io{};
    io.read = [](void* c, char* buf, size_t n) -> ssize_t
    {
        auto* s = static_cast<ShrinkingStream*>(c);
        // After the counting pass the offset can be larger than the new size. 50 - 100 in size_t
        // would wrap to a huge number, so the difference is taken only when it is positive.
        size_t left = s->offset < s->size() ? s->size() - s->offset : 0;
        size_t k = n < left ? n : left;
        std::memset(buf, 'q', k);
        s->offset += k;
        return static_cast<ssize_t>(k);
    };
    io.seek = [](void* c, off64_t* pos, int whence) -> int
    {
        auto* s = static_cast<ShrinkingStream*>(c);
        if (whence == SEEK_SET)
        {
            // A seek to the present position is no new pass. Reading to 100 and seeking to 0 makes
            // pass 1, and the next read then yields 50 bytes of the 100 counted.
            if (s->offset != static_cast<size_t>(*pos)) ++s->pass;
            s->offset = static_cast<size_t>(*pos);
        }
        *pos = static_cast<off64_t>(s->offset);
        return 0;
    };
    ShrinkingStream shrinking;
    FILE* file = fopencookie(&shrinking, "r", io);
    ASSERT_NE(file, nullptr);
    char* buffer = nullptr;
    // An unlikely start value, so that a length written in spite of the failure shows up.
    long length = -7;
    EXPECT_FALSE(Arvo::readWholeStream(file, &buffer, length));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, -7);
    std::fclose(file);

    // Here seeking succeeds and reading fails, so the failure can be noticed only through the read
    // error, not through a short count.
    cookie_io_functions_t failing{};
    failing.read = [](void*, char*, size_t) -> ssize_t { return -1; };
    failing.seek = [](void*, off64_t* pos, int) -> int
    {
        *pos = 0;
        return 0;
    };
    file = fopencookie(nullptr, "r", failing);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fsize(file), -1);
    EXPECT_FALSE(Arvo::readWholeStream(file, &buffer, length));
    EXPECT_EQ(buffer, nullptr);
    std::fclose(file);
}

TEST_F(Files, IteratorListsVisibleEntriesFoldersWithSlash)
{
    std::string dir = root + "/presets";
    ASSERT_TRUE(Core::File::mkDirRecursive((dir + "/B").c_str()));
    writeFile(dir + "/.DS_Store", "x");
    writeFile(dir + "/A.fxPreset", "x");
    writeFile(dir + "/C.fxPreset", "x");
    // The second link lies outside the listed folder. "C.fxPreset" now has two links and must
    // still be listed as a file, without a slash.
    ASSERT_EQ(link((dir + "/C.fxPreset").c_str(), (root + "/hardlink").c_str()), 0);
    // A link to a folder has to be listed like a folder, hence "/D" below.
    ASSERT_EQ(symlink((dir + "/B").c_str(), (dir + "/D").c_str()), 0);
    CFileIterator it(dir.c_str(), false, 0);
    std::vector<std::string> names;
    char name[kFileIteratorNameSize];
    while (it.findNext(name))
        names.push_back(name);
    // The order follows the names without the slash, so "/B" stands between "A.fxPreset" and
    // "C.fxPreset".
    EXPECT_EQ(names, (std::vector<std::string>{"A.fxPreset", "/B", "C.fxPreset", "/D"}));
    EXPECT_FALSE(it.findNext(name));

    CFileIterator missing((root + "/nothing").c_str(), false, kFileIteratorIncludeInvisible);
    EXPECT_FALSE(missing.findNext(name));
    CFileIterator tight(dir.c_str(), false, 0);
    // "/B" needs 3 bytes and fits; "A.fxPreset" needs 11 and is skipped without ending the
    // listing.
    char small[4];
    ASSERT_TRUE(tight.findNext(small)); // names that do not fit are passed over
    EXPECT_STREQ(small, "/B");
    ASSERT_TRUE(tight.findNext(small));
    EXPECT_STREQ(small, "/D");
    EXPECT_FALSE(tight.findNext(small));
}

class Opening : public TestSupport::TempHome
{
protected:
    void TearDown() override
    {
        // The opener chosen by a test is kept outside the fixture object and would carry over to
        // the next test, so it is reset before the base class tears down.
        Platform::OS::setOpenerProgram(nullptr);
        TempHome::TearDown();
    }
};

TEST_F(Opening, RunProcessPassesPathOrAddressAsOneArgument)
{
    std::string log = root + "/log";
    // The script appends its argument count and first argument to the log, so a path split at its
    // blanks would show a count above 1. It appends because two starts write to the same file.
    Platform::OS::setOpenerProgram(
        makeScript("opener", "printf '%s|%s\\n' \"$#\" \"$1\" >> '" + log + "'\n").c_str());
    const std::string folder = root + "/Presets & $(id) 'quoted' 50%";
    // Just the absolute folder and the https address should reach the opener. The other three are
    // dropped although runProcess returns 0 for them too, so the log is the evidence, not the
    // result.
    const char* items[] = {folder.c_str(), "-h", "relative", "https://example.com/plugins.php", "mailto:x@y"};
    for (const char* item : items)
        EXPECT_EQ(runProcess(item), 0);
    EXPECT_EQ(runProcess(nullptr), 0);
    std::string want = "1|" + folder + "\n1|https://example.com/plugins.php\n";
    std::string got;
    // runProcess does not wait for the opener, so the log is polled for up to 500 * 10 ms = 5
    // seconds. Comparing sizes works for both orders, since the two lines have the same total
    // length either way.
    for (int i = 0; i < 500; ++i)
    {
        got = readFile(log);
        if (got.size() >= want.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Both starts are independent; their lines may arrive in either order.
    EXPECT_TRUE(got == want || got == "1|https://example.com/plugins.php\n1|" + folder + "\n") << got;
}

} // namespace
