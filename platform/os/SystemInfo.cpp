/*
 * Gathers machine and user facts from small kernel files, system calls and the password database.
 * The kernel files are read whole into strings and handed to parsers that do no I/O of their own.
 * Processor clock and memory size each have a second source, tried when the first yields no
 * positive number.
 */
#include "platform/os/SystemInfo.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace Platform::OS
{

namespace
{

// A file that cannot be opened gives an empty string, which the callers' parsing turns into 0.
std::string readSmallFile(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after the ':' of the first line that starts with key.
bool fieldValue(const std::string& text, const std::string& key, double& value)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        // A line with the right prefix but no colon or number is passed over, so a later match can
        // still answer; with several cores the first usable one wins.
        if (line.compare(0, key.size(), key) != 0) continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        char* end = nullptr;
        const char* start = line.c_str() + colon + 1;
        double v = std::strtod(start, &end);
        if (end == start) continue;
        value = v;
        return true;
    }
    return false;
}

} // namespace

bool systemName(SystemName& name)
{
    struct utsname info;
    if (uname(&info) != 0) return false;
    name.system = info.sysname;
    name.release = info.release;
    return true;
}

double parseCpuInfoMHz(const std::string& cpuinfo)
{
    double mhz = 0;
    return fieldValue(cpuinfo, "cpu MHz", mhz) && mhz > 0 ? mhz : 0;
}

double parseMemInfoMB(const std::string& meminfo)
{
    double kb = 0;
    // The kernel counts in kB here: 16384000 becomes 16000 MB.
    return fieldValue(meminfo, "MemTotal", kb) && kb > 0 ? kb / 1024.0 : 0;
}

double processorMHz()
{
    std::string rated = readSmallFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    double khz = std::strtod(rated.c_str(), nullptr);
    // This file counts in kHz, so 3600000 becomes 3600 MHz.
    if (khz > 0) return khz / 1000.0;
    return parseCpuInfoMHz(readSmallFile("/proc/cpuinfo"));
}

double memoryMB()
{
    double mb = parseMemInfoMB(readSmallFile("/proc/meminfo"));
    if (mb > 0) return mb;
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // Converting before multiplying keeps the product from overflowing a long: 4194304 pages of
    // 4096 bytes give 16384 MB.
    return pages > 0 && pageSize > 0 ? static_cast<double>(pages) * static_cast<double>(pageSize) / 1048576.0
                                     : 0;
}

bool userNames(std::string& fullName, std::string& loginName)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> scratch(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // A missing entry returns 0 with found null, so both are tested. The entry's strings live in
    // scratch and must be copied before it goes.
    if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) != 0 || !found) return false;
    loginName = found->pw_name ? found->pw_name : "";
    std::string gecos = found->pw_gecos ? found->pw_gecos : "";
    // "Full Name,Room 5" gives "Full Name"; without a comma the whole field is taken.
    fullName = gecos.substr(0, gecos.find(','));
    if (fullName.empty()) fullName = loginName;
    return true;
}

std::string executablePath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    // readlink cuts a long path silently, so a completely filled buffer counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size() - 1) return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
}

} // namespace Platform::OS
