#pragma once
// The tests' temporary folders and homes, so nothing a test writes reaches the real home folder:
// - ScratchDir: a private folder under /tmp, removed when the object goes (unless kept for a look);
// - buildScratchDir: a fresh folder under the build tree that stays there (screenshots, files to inspect);
// - freshHome: a fresh folder per call that HOME and the XDG folders point into, removed at exit;
// - TempHome: one home for the whole process, made as a static object before any test runs;
// - TempHomeTest: a home of one test's own, with every variable it changed restored afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

namespace ZhTest
{

// A fresh folder <base>/<tag>-XXXXXX, base made if missing; empty when it cannot be made.
inline std::string makeFreshDir(const std::string& base, const std::string& tag)
{
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    std::string pattern = base + "/" + tag + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

inline void removeTree(const std::string& path)
{
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

// Where a home's variables point: the layout the XDG defaults give a real home.
inline std::vector<std::pair<const char*, std::string>> homeVariables(const std::string& home)
{
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_CACHE_HOME", home + "/.cache"}};
}

inline void pointHomeAt(const std::string& home)
{
    for (const auto& [name, value] : homeVariables(home))
        ::setenv(name, value.c_str(), 1);
}

class ScratchDir
{
public:
    explicit ScratchDir(const std::string& tag) : path_(makeFreshDir("/tmp", "zh-" + tag)) {}
    ~ScratchDir()
    {
        if (!keep_) removeTree(path_);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Leaves the folder behind, for a look after a failure.
    void keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

#ifdef ZH_BINARY_DIR
inline std::string buildScratchDir(const std::string& tag)
{
    return makeFreshDir(std::string(ZH_BINARY_DIR) + "/test-tmp", tag);
}

// Returns the new home, or an empty string (with the environment untouched) when it cannot be made.
inline std::string freshHome(const std::string& tag)
{
    struct Made
    {
        ~Made()
        {
            for (const std::string& folder : folders)
                removeTree(folder);
        }
        std::vector<std::string> folders;
    };
    static Made made;
    const std::string home = buildScratchDir(tag);
    if (home.empty()) return home;
    made.folders.push_back(home);
    pointHomeAt(home);
    return home;
}
#endif

class TempHome
{
public:
    TempHome() : dir_("home")
    {
        if (dir_.path().empty()) std::abort(); // never run on in the real home
        pointHomeAt(dir_.path());
    }
    const std::string& dir() const { return dir_.path(); }

private:
    ScratchDir dir_;
};

// root is the test's own folder, home a folder inside it; no desktop session is visible.
class TempHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = makeFreshDir("/tmp", "zh-os-test");
        ASSERT_FALSE(root.empty());
        home = root + "/home";
        ASSERT_TRUE(std::filesystem::create_directory(home));
        std::filesystem::permissions(home, std::filesystem::perms::owner_all);
        for (const auto& [name, value] : homeVariables(home))
            setEnv(name, value.c_str());
        setEnv("XDG_DESKTOP_DIR", nullptr);
        setEnv("DISPLAY", nullptr);
        setEnv("WAYLAND_DISPLAY", nullptr);
    }

    void TearDown() override
    {
        for (auto& [name, value] : saved_)
        {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        removeTree(root);
    }

    // Sets (or with null removes) a variable until the test ends.
    void setEnv(const char* name, const char* value)
    {
        if (!saved_.count(name))
        {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    // An executable shell script of ours in root (the programs under test never see a shell themselves).
    std::string makeScript(const std::string& name, const std::string& body)
    {
        const std::string path = root + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << body;
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms(0755), ignored);
        return path;
    }

    std::string root, home;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace ZhTest
