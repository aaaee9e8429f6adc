#pragma once
// Facts about the machine and the user for reports: uname, /proc, /sys and the password database.

#include <string>

namespace Platform::OS
{

struct SystemName
{
    std::string system;  // uname's system name, "Linux"
    std::string release; // uname's release, "6.1.0-13-amd64"
};

bool systemName(SystemName& name);
// The processor's clock in MHz (its highest rated frequency where the kernel tells it); 0 when unknown.
double processorMHz();
// Physical memory in MB; 0 when unknown.
double memoryMB();
// The user's full name (first field of the GECOS entry, else the login name) and login name.
bool userNames(std::string& fullName, std::string& loginName);
// The running program's path (the host's executable); empty when unknown.
std::string executablePath();

// Parsers behind the above, for fixed inputs.
double parseCpuInfoMHz(const std::string& cpuinfo);
double parseMemInfoMB(const std::string& meminfo);

// The platform text of this build in update requests and reports.
constexpr const char* kPlatformText = "LINUX_64";

} // namespace Platform::OS
