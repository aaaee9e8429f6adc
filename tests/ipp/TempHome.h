#pragma once
// Points HOME and XDG_CACHE_HOME at a fresh temporary folder before any test runs (as a static
// object), so the planner's wisdom file and anything else a test writes never reach the real home.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace ZhTest
{

class TempHome
{
public:
    TempHome()
    {
        char pattern[] = "/tmp/zh-ipp-home-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir_ = made ? made : "";
        if (dir_.empty()) std::abort();
        ::setenv("HOME", dir_.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir_ + "/cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    }
    ~TempHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

} // namespace ZhTest
