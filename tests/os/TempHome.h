#pragma once
// A private home folder for one test: HOME and the XDG folders point into a fresh temporary
// folder, no desktop session is visible, and everything is removed and restored afterwards.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport
{

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// What a command of ours printed on standard output (through the shell: tests quote their arguments).
inline std::string commandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

inline bool isDir(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class TempHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zh-os-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        home = root + "/home";
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        setEnv("HOME", home.c_str());
        setEnv("XDG_CONFIG_HOME", (home + "/.config").c_str());
        setEnv("XDG_DATA_HOME", (home + "/.local/share").c_str());
        setEnv("XDG_DESKTOP_DIR", nullptr);
        setEnv("DISPLAY", nullptr);
        setEnv("WAYLAND_DISPLAY", nullptr);
    }

    void TearDown() override
    {
        for (auto& [name, value] : saved_)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        if (!root.empty())
            nftw(
                root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); },
                16, FTW_DEPTH | FTW_PHYS);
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
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    // An executable shell script of ours (the programs under test never see a shell themselves).
    std::string makeScript(const std::string& name, const std::string& body)
    {
        std::string path = root + "/" + name;
        writeFile(path, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
        return path;
    }

    std::string root, home;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace TestSupport
