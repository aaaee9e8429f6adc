// The wisdom file: where it lives, damaged or hostile files refused without harm and replaced, and
// fresh processes that measure once and then plan from the file.

#include "platform/ipp/FftwPlanner.h"
#include "platform/ipp/FftwWisdom.h"
#include "tests/ipp/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Zh::Ipp::exportWisdomFile;
using Zh::Ipp::importWisdomFile;

namespace
{

ZhTest::TempHome gHome;

std::string fftwWisdom()
{
    char* text = fftwf_export_wisdom_to_string();
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A valid wisdom text of this FFTW for a few real lengths.
std::string someWisdom()
{
    Zh::Ipp::RealPlans plans;
    for (int n : {64, 128, 256})
        EXPECT_TRUE(Zh::Ipp::getRealPlans(n, plans));
    const std::string text = fftwWisdom();
    EXPECT_EQ(text.rfind("(fftw-", 0), 0u);
    return text;
}

class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
        {
            old_ = old;
            had_ = true;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

} // namespace

TEST(FftwWisdom, FilePathFollowsTheCacheFolderRules)
{
    struct Case
    {
        const char* cache;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/c/x", "/h", "/c/x/Zuvo Holm/fftw3f.wisdom"},
        {nullptr, "/h", "/h/.cache/Zuvo Holm/fftw3f.wisdom"},
        {"", "/h", "/h/.cache/Zuvo Holm/fftw3f.wisdom"},
        {"relative/cache", "/h", "/h/.cache/Zuvo Holm/fftw3f.wisdom"}, // relative ones are to be ignored
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases)
    {
        ScopedEnv cache("XDG_CACHE_HOME", c.cache);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Zh::Ipp::wisdomFilePath(), c.expected) << (c.cache ? c.cache : "(unset)");
    }
}

TEST(FftwWisdom, DamagedOrHostileFilesAreRefusedAndChangeNothing)
{
    const std::string good = someWisdom();
    const std::string dir = gHome.dir() + "/damaged";
    fs::create_directories(dir);
    const std::string path = dir + "/fftw3f.wisdom";
    const std::string before = fftwWisdom();

    struct Case
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"garbage", "\x7f"
                    "ELF\x01\x02 not wisdom at all ((((("},
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut inside the preamble", good.substr(0, 12)},
        {"other FFTW version", "(fftw-0.0.0 fftwf_wisdom #x0 #x0 #x0 #x0\n)\n"},
        {"unknown solver",
         "(fftw-3.3.10 fftwf_wisdom #x0 #x0 #x0 #x0\n  (no_such_solver 0 #x1 #x1 #x0 #x1 #x2 "
         "#x3 #x4)\n)\n"},
        {"NUL inside", good.substr(0, 40) + std::string(1, '\0') + good.substr(40)},
        {"empty", ""},
    };
    for (const Case& c : cases)
    {
        writeFile(path, c.text);
        EXPECT_FALSE(importWisdomFile(path)) << c.what;
        EXPECT_EQ(fftwWisdom(), before) << c.what;
    }

    // Oversized: a valid start, then a sparse tail past the cap (never read).
    writeFile(path, good);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(Zh::Ipp::kMaxWisdomBytes) + 1), 0);
    EXPECT_FALSE(importWisdomFile(path));
    ASSERT_EQ(::truncate(path.c_str(), 1LL << 40), 0); // a terabyte, as a hostile file might claim
    EXPECT_FALSE(importWisdomFile(path));

    // Things that are not regular files, and nothing at all: no hang on the FIFO.
    fs::remove(path);
    EXPECT_FALSE(importWisdomFile(path));
    EXPECT_FALSE(importWisdomFile(""));
    fs::create_directories(path);
    EXPECT_FALSE(importWisdomFile(path));
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(importWisdomFile(path));
    fs::remove(path);
    EXPECT_EQ(fftwWisdom(), before);

    writeFile(path, good);
    EXPECT_TRUE(importWisdomFile(path));
    Zh::Ipp::RealPlans plans;
    EXPECT_TRUE(Zh::Ipp::getRealPlans(512, plans));
}

TEST(FftwWisdom, ExportReplacesTheFileWhole)
{
    someWisdom();
    const std::string dir = gHome.dir() + "/export/new folder";
    const std::string path = dir + "/fftw3f.wisdom";
    ASSERT_TRUE(exportWisdomFile(path)); // makes the folders
    writeFile(path, "old damaged contents that are longer than nothing");
    ASSERT_TRUE(exportWisdomFile(path));
    EXPECT_EQ(readFile(path), fftwWisdom());
    EXPECT_TRUE(importWisdomFile(path));
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir))
    {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "fftw3f.wisdom");
    }
    EXPECT_EQ(entries, 1); // no temporary file left behind
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_all, fs::perms::none);

    // A folder that cannot be made: a clean failure.
    writeFile(gHome.dir() + "/export/file", "x");
    EXPECT_FALSE(exportWisdomFile(gHome.dir() + "/export/file/sub/fftw3f.wisdom"));
    EXPECT_FALSE(exportWisdomFile(""));
}

// The child half of FreshProcesses: plans as a convolver's set-up does and prints what the planner did.
TEST(FftwWisdom, DISABLED_ChildPlans)
{
    // Given apart, since this binary's own temporary home is made before any test runs.
    const char* cache = std::getenv("ZH_CHILD_CACHE_HOME");
    ASSERT_NE(cache, nullptr);
    ::setenv("XDG_CACHE_HOME", cache, 1);
    Zh::Ipp::RealPlans real;
    Zh::Ipp::ComplexPlans complex;
    for (int order = 7; order <= 10; ++order)
        ASSERT_TRUE(Zh::Ipp::getRealPlans(1 << order, real));
    ASSERT_TRUE(Zh::Ipp::getComplexPlans(256, complex));
    const Zh::Ipp::PlannerStats s = Zh::Ipp::plannerStats();
    std::printf("planner imported=%d wisdom=%d measured=%d saves=%d\n", s.wisdomImported ? 1 : 0,
                s.plansFromWisdom, s.plansMeasured, s.wisdomSaves);
}

namespace
{
struct ChildStats
{
    int imported = -1, wisdom = -1, measured = -1, saves = -1;
};

ChildStats runChild(const std::string& cacheHome)
{
    char self[4096];
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    EXPECT_GT(len, 0);
    self[len > 0 ? len : 0] = '\0';
    // Both paths are ours (the binary and a mkdtemp folder), without quotes in them.
    // The planner's cap is lifted in the child: a plan cut short on a loaded machine would be measured
    // again by the next process, which is not what these counts are about.
    const std::string command =
        "ZH_FFTW_PLAN_SECONDS=120 ZH_CHILD_CACHE_HOME='" + cacheHome + "' '" + self +
        "' --gtest_also_run_disabled_tests --gtest_filter=FftwWisdom.DISABLED_ChildPlans";
    ChildStats s;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return s;
    char line[512];
    while (std::fgets(line, sizeof(line), out))
        std::sscanf(line, "planner imported=%d wisdom=%d measured=%d saves=%d", &s.imported, &s.wisdom,
                    &s.measured, &s.saves);
    EXPECT_EQ(::pclose(out), 0);
    return s;
}
} // namespace

TEST(FftwWisdom, FreshProcessesMeasureOnceThenPlanFromTheFile)
{
    const std::string cache = gHome.dir() + "/fresh";
    const std::string path = cache + "/Zuvo Holm/fftw3f.wisdom";
    // A plan may also come from what measuring a longer one learnt in the same process (a sub-transform
    // it chose), so only the total is fixed.
    constexpr int kPlans = 4 * 2 + 2;

    ChildStats cold = runChild(cache);
    EXPECT_EQ(cold.imported, 0);
    EXPECT_GT(cold.measured, 0);
    EXPECT_EQ(cold.measured + cold.wisdom, kPlans);
    EXPECT_GT(cold.saves, 0);
    ASSERT_TRUE(fs::exists(path));

    ChildStats warm = runChild(cache);
    EXPECT_EQ(warm.imported, 1);
    EXPECT_EQ(warm.wisdom, kPlans);
    EXPECT_EQ(warm.measured, 0);
    EXPECT_EQ(warm.saves, 0); // nothing new: the file is left alone

    // A damaged file, then one past the size cap: refused, measured anew, and replaced by a good one.
    const std::string good = readFile(path);
    for (const char* damage : {"truncated", "huge"})
    {
        writeFile(path, good.substr(0, good.size() / 3));
        if (std::string(damage) == "huge")
        {
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(Zh::Ipp::kMaxWisdomBytes) * 4), 0);
        }
        ChildStats repaired = runChild(cache);
        EXPECT_EQ(repaired.imported, 0) << damage;
        EXPECT_GT(repaired.measured, 0) << damage;
        EXPECT_LT(fs::file_size(path), Zh::Ipp::kMaxWisdomBytes) << damage;
        EXPECT_EQ(runChild(cache).measured, 0) << damage;
    }
}
