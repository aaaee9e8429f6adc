/*
 * Works out the user's home, config, data and desktop folders from the environment, with
 * fallbacks, and creates directories on request. The config and data lookups fall back to paths
 * under homeFolder; desktopFolder also reads the user-dirs file in the config folder. An empty
 * string means no folder is known, and callers must test for it before appending to the path.
 */
#include "platform/os/Folders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform::OS
{

namespace
{

std::string absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    // The XDG rules ignore relative values.
    if (value && value[0] == '/') return value;
    return {};
}

std::string stripTrailingSlashes(std::string path)
{
    // Stops at one character, so the root "/" survives and an empty path stays empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link to a directory counts as one.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string homeFolder()
{
    std::string home = absoluteEnv("HOME");
    if (!home.empty()) return stripTrailingSlashes(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // The system may give no size (-1), hence the fixed fallback. The entry's strings live in this
    // buffer, so pw_dir has to be copied before returning.
    std::vector<char> scratch(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return stripTrailingSlashes(found->pw_dir);
    return {};
}

std::string configFolder()
{
    std::string folder = absoluteEnv("XDG_CONFIG_HOME");
    if (!folder.empty()) return stripTrailingSlashes(folder);
    std::string home = homeFolder();
    // Without this test an unknown home would yield "/.config" at the root.
    return home.empty() ? std::string() : home + "/.config";
}

std::string dataFolder()
{
    std::string folder = absoluteEnv("XDG_DATA_HOME");
    if (!folder.empty()) return stripTrailingSlashes(folder);
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string parseUserDirsLine(const std::string& line, const char* name, const std::string& home)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] == '#') return {};
    std::string key(name);
    if (line.compare(at, key.size(), key) != 0) return {};
    at += key.size();
    at = line.find_first_not_of(" \t", at);
    // Demanding '=' right after the name and blanks rejects longer names that merely begin with
    // it.
    if (at == std::string::npos || line[at] != '=') return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line[at] != '"') return {};
    ++at;
    std::string value;
    bool closed = false;
    for (; at < line.size(); ++at)
    {
        char c = line[at];
        // A backslash makes the next character literal, so \" does not close the value.
        if (c == '\\' && at + 1 < line.size())
            value += line[++at];
        else if (c == '"')
        {
            closed = true;
            break;
        }
        else
            value += c;
    }
    if (!closed) return {};
    // Only "$HOME" alone or before a slash is replaced: with home "/home/u", "$HOME/Desktop"
    // becomes "/home/u/Desktop", while "$HOMES/x" is left alone and then rejected as not absolute.
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
    {
        if (home.empty()) return {};
        value = home + value.substr(5);
    }
    if (value.empty() || value[0] != '/') return {};
    return stripTrailingSlashes(value);
}

std::string desktopFolder()
{
    std::string home = homeFolder();
    std::string desktop;
    std::string config = configFolder();
    if (!config.empty())
    {
        // If the file cannot be opened, the loop ends at once and the fallbacks below apply.
        std::ifstream dirs(config + "/user-dirs.dirs");
        std::string line;
        while (std::getline(dirs, line))
        {
            std::string found = parseUserDirsLine(line, "XDG_DESKTOP_DIR", home);
            if (!found.empty()) desktop = found; // the last assignment wins, as in the shell
        }
    }
    if (desktop.empty()) desktop = stripTrailingSlashes(absoluteEnv("XDG_DESKTOP_DIR"));
    if (desktop.empty() && !home.empty()) desktop = home + "/Desktop";
    if (desktop.empty()) return {};
    return makeDirectories(desktop) ? desktop : std::string();
}

bool makeDirectories(const std::string& path, unsigned mode)
{
    if (path.empty()) return false;
    // Starts at 1 to skip the leading slash: "/a/b" tries "/a", then "/a/b". The mode applies to
    // each directory created, parents included; only the final check decides the result.
    for (size_t at = 1; at <= path.size(); ++at)
    {
        // Failures are fine on the way: a parent we may not create can still exist.
        if (at == path.size() || path[at] == '/')
            mkdir(path.substr(0, at).c_str(), static_cast<mode_t>(mode));
    }
    return isDirectory(path);
}

} // namespace Platform::OS
