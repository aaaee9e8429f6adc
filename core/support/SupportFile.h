#pragma once
// The support report: a plain-text file on the desktop about the computer, the host and the
// plug-in, for sending to the maker's support.

#include <ctime>
#include <string>

// Writes "<name>_support_<date time>.txt" to the desktop; every failure ends silently.
// Main thread; writes one file.
void dumpSupportFileToDesktop(const char* pluginName, float sampleRate, long blockSize, const char* version,
                              const char* pluginFormat, const char* extraText, const char* moreText);

// New texts (free with the matching function; null is ignored). Null when they cannot be made.
char* getSystemInfo();
char* getHostInfo(int blockSize, float sampleRate, const char* pluginFormat);
void freeSystemInfo(char* text);
void freeHostInfo(char* text);

namespace Core::Support
{

// What the system section tells, gathered apart so that the texts can be checked on fixed values.
struct SystemFacts
{
    std::tm localTime{};
    std::string systemName; // "Linux"
    std::string release;
    double processorMHz = 0;
    double memoryMB = 0;
    std::string fullName;
    std::string loginName;
};

struct HostFacts
{
    std::string executablePath;
    bool bundleAvailable = true;
    std::string executable, identifier, shortVersion; // empty: unknown
};

SystemFacts currentSystemFacts();
HostFacts currentHostFacts();
std::string systemSection(const SystemFacts& facts);
std::string hostSection(const HostFacts& facts, int blockSize, float sampleRate, const char* pluginFormat);
std::string productSection(const char* pluginName, const char* version);
// "<name>_support_YYYY-MM-DD HH_MM_SS.txt"; a '/' in the name becomes '_'.
std::string reportFileName(const char* pluginName, const std::tm& localTime);

// The vendor named in the product section.
#ifdef ZH_VENDOR_NAME
constexpr const char* kVendorName = ZH_VENDOR_NAME;
#else
constexpr const char* kVendorName = "Tollan";
#endif

} // namespace Core::Support
