/*
 * Builds a plain-text support report and writes it into the desktop folder. Gathering is kept
 * apart from formatting: the fact functions ask the platform, and the section functions only turn
 * the facts they are given into text. The system and host texts are also handed out as heap
 * copies, each with its own function to free it, while the product text stays a std::string. The
 * dump joins the sections in one file and appends up to two texts from the caller.
 */
#include "core/support/SupportFile.h"

#include "core/files/Paths.h"
#include "core/support/FastFile.h"
#include "core/text/Format.h"
#include "platform/os/MainBundleIdentity.h"
#include "platform/os/SystemInfo.h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace
{

constexpr size_t kSectionBufferSize = 32768;
constexpr size_t kUserNameLimit = 255;

// Appends formatted pieces into one fixed buffer; once a piece does not fit, the text stays as it was.
class SectionText
{
public:
    SectionText() : buffer_(kSectionBufferSize, 0) {}

    void add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (full_) return;
        va_list args;
        va_start(args, format);
        // The piece is written straight behind the text so far, over its terminator, with the rest
        // of the buffer as its limit.
        bool fits = Core::formatTextV(buffer_.data() + used_, buffer_.size() - used_, format, args);
        va_end(args);
        if (!fits)
        {
            // A piece that failed may have left some of its characters behind, so the terminator
            // goes back to the old end. The flag then keeps out later pieces too, even short ones
            // that would fit, so the text can end early but has no gap in the middle.
            buffer_[used_] = 0;
            full_ = true;
            return;
        }
        // The formatter only tells whether the piece fitted, so its length is measured here.
        used_ += std::strlen(buffer_.data() + used_);
    }
    std::string text() const { return std::string(buffer_.data(), used_); }

private:
    std::vector<char> buffer_;
    size_t used_ = 0;
    bool full_ = false;
};

// The limit counts bytes: a name of 300 bytes comes back as its first 255.
std::string limited(const std::string& text, size_t limit)
{
    return text.size() <= limit ? text : text.substr(0, limit);
}

// The result may point into the string passed in, so that string must outlive its use.
const char* orUnknown(const std::string& text)
{
    return text.empty() ? "unknown" : text.c_str();
}

// The copy comes from new[] and belongs to the caller, who must return it through one of the free
// functions below.
char* heapCopy(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::tm localNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would use one shared by all
    // threads.
    localtime_r(&now, &local);
    return local;
}

} // namespace

namespace Core::Support
{

SystemFacts currentSystemFacts()
{
    SystemFacts facts;
    facts.localTime = localNow();
    Platform::OS::SystemName name;
    // On failure both fields keep their initial values; systemSection prints an empty system name
    // as "unknown".
    if (Platform::OS::systemName(name))
    {
        facts.systemName = name.system;
        facts.release = name.release;
    }
    facts.processorMHz = Platform::OS::processorMHz();
    facts.memoryMB = Platform::OS::memoryMB();
    Platform::OS::userNames(facts.fullName, facts.loginName);
    return facts;
}

HostFacts currentHostFacts()
{
    HostFacts facts;
    facts.executablePath = Platform::OS::executablePath();
    Platform::OS::MainBundleIdentity identity = Platform::OS::mainBundleIdentity();
    facts.bundleAvailable = identity.available;
    facts.executable = identity.executable;
    facts.identifier = identity.identifier;
    facts.shortVersion = identity.shortVersion;
    return facts;
}

std::string systemSection(const SystemFacts& facts)
{
    const std::tm& t = facts.localTime;
    SectionText out;
    // tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 6 prints as 07.
    out.add("%04d-%02d-%02d %02d:%02d:%02d\n\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
            t.tm_min, t.tm_sec);
    out.add("-\n- System\n-\n\n");
    // Where macOS named its version, Linux names the system and the kernel release.
    out.add("%s %s\n\n", facts.systemName.empty() ? "unknown" : facts.systemName.c_str(),
            facts.release.c_str());
    // Two significant digits: 3600 MHz prints as 3.6 GHz, and below 16384 MB prints as 16 GB.
    out.add("Processor  : %.2g GHz\n", facts.processorMHz / 1000.0);
    out.add("Installed memory (RAM): %.2g GB\n", facts.memoryMB / 1024.0);
    // The shortened names are temporaries that live until the end of this statement, which keeps
    // their c_str() pointers valid during the call.
    out.add("\nUser       : %s (%s)\n", limited(facts.fullName, kUserNameLimit).c_str(),
            limited(facts.loginName, kUserNameLimit).c_str());
    return out.text();
}

std::string hostSection(const HostFacts& facts, int blockSize, float sampleRate, const char* pluginFormat)
{
    std::string executable = facts.executablePath;
    size_t contents = executable.find("/Contents");
    // Cuts the path back to the bundle folder: "/Apps/Host.app/Contents/MacOS/Host" becomes
    // "/Apps/Host.app". A path without "/Contents" stays whole.
    if (contents != std::string::npos) executable.resize(contents);
    SectionText out;
    out.add("\n-\n- Host\n-\n\n");
    out.add("Executable : %s\n\n", executable.c_str());
    out.add("VERSIONINFO\n");
    if (facts.bundleAvailable)
        out.add("Name       : %s\nVendor     : %s\nVersion    : %s\n", orUnknown(facts.executable),
                orUnknown(facts.identifier), orUnknown(facts.shortVersion));
    else
        out.add("not available!\n\n");
    out.add("MaxBufSize : %i\nSamplerate : %.0f\nInterface  : %s\n\n", blockSize,
            static_cast<double>(sampleRate), pluginFormat ? pluginFormat : "unknown");
    return out.text();
}

std::string productSection(const char* pluginName, const char* version)
{
    SectionText out;
    out.add("-\n- Product\n-\n\n");
    out.add("Vendor     : %s\n", kVendorName);
    out.add("Product    : %s\n", pluginName ? pluginName : "");
    out.add("Version    : %s\n", version ? version : "");
    out.add("Platform   : %s\n", Platform::OS::kPlatformText);
    out.add("\n");
    return out.text();
}

std::string reportFileName(const char* pluginName, const std::tm& t)
{
    char stamp[64];
    Core::formatText(stamp, sizeof stamp, "%04d-%02d-%02d %02d_%02d_%02d", t.tm_year + 1900, t.tm_mon + 1,
                     t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    // The name is one file name, never a way into another folder.
    std::string name = pluginName ? pluginName : "";
    for (char& c : name)
    {
        if (c == '/') c = '_';
    }
    // A plug-in name "A/B" gives "A_B_support_", then the stamp and ".txt".
    return name + "_support_" + stamp + ".txt";
}

} // namespace Core::Support

char* getSystemInfo()
{
    return heapCopy(Core::Support::systemSection(Core::Support::currentSystemFacts()));
}

char* getHostInfo(int blockSize, float sampleRate, const char* pluginFormat)
{
    return heapCopy(
        Core::Support::hostSection(Core::Support::currentHostFacts(), blockSize, sampleRate, pluginFormat));
}

// Must stay delete[] to match the new[] in heapCopy; null is allowed.
void freeSystemInfo(char* text)
{
    delete[] text;
}
void freeHostInfo(char* text)
{
    delete[] text;
}

void dumpSupportFileToDesktop(const char* pluginName, float sampleRate, long blockSize, const char* version,
                              const char* pluginFormat, const char* extraText, const char* moreText)
{
    std::string product = Core::Support::productSection(pluginName, version);
    char desktop[2048];
    // This return comes before the two heap texts exist, so there is nothing to free.
    if (!getOSPath(desktop, kOSPathDesktop, nullptr)) return;
    // The clock is read here and again in getSystemInfo, so the time in the name can be slightly
    // earlier than the one in the text.
    std::string name = Core::Support::reportFileName(pluginName, localNow());
    char* system = getSystemInfo();
    if (!system) return;
    char* host = getHostInfo(static_cast<int>(blockSize), sampleRate, pluginFormat);

    CFastFile file;
    // getOSPath ends the folder with '/'.
    if (file.open("%s%s", CFastFile::kModeWrite, desktop, name.c_str()))
    {
        file.write(system, std::strlen(system));
        if (host) file.write(host, std::strlen(host));
        file.write(product.data(), product.size());
        // Both extra texts are optional, and strlen must not be given null.
        if (extraText) file.write(extraText, std::strlen(extraText));
        if (moreText) file.write(moreText, std::strlen(moreText));
        file.close();
    }
    // Reached whether or not the file opened, so the heap texts are released either way.
    freeSystemInfo(system);
    freeHostInfo(host);
}
