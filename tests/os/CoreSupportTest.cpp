// The support report.

#include "core/support/FastFile.h"
#include "core/support/SupportFile.h"
#include "platform/os/MainBundleIdentity.h"
#include "tests/os/TempHome.h"

#include <cstring>
#include <dirent.h>
#include <sys/utsname.h>
#include <vector>

using namespace Core::Support;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace
{

// Fixed input for the text tests, so that whole sections can be compared. The "%s" in the name
// would be expanded or misread if a section used its data as a format string.
SystemFacts fixedFacts()
{
    SystemFacts facts;
    // tm_year counts from 1900 and tm_mon from 0, so these fields stand for 2026-01-02 03:04:05.
    facts.localTime.tm_year = 2026 - 1900;
    facts.localTime.tm_mon = 0;
    facts.localTime.tm_mday = 2;
    facts.localTime.tm_hour = 3;
    facts.localTime.tm_min = 4;
    facts.localTime.tm_sec = 5;
    facts.systemName = "Linux";
    facts.release = "6.1.0-test";
    facts.processorMHz = 2800;
    facts.memoryMB = 16384;
    facts.fullName = "Ada %s Lovelace";
    facts.loginName = "ada";
    return facts;
}

TEST(SupportTexts, SystemSection)
{
    // The units are converted for display: 2800 MHz becomes 2.8 GHz, and 16384 MB / 1024 becomes
    // 16 GB.
    EXPECT_EQ(systemSection(fixedFacts()), "2026-01-02 03:04:05\n\n"
                                           "-\n- System\n-\n\n"
                                           "Linux 6.1.0-test\n\n"
                                           "Processor  : 2.8 GHz\n"
                                           "Installed memory (RAM): 16 GB\n"
                                           "\nUser       : Ada %s Lovelace (ada)\n");
    SystemFacts longName = fixedFacts();
    // A name of 400 characters is cut to 255, and the login name must still follow it.
    longName.fullName = std::string(400, 'n');
    EXPECT_NE(systemSection(longName).find("User       : " + std::string(255, 'n') + " (ada)\n"),
              std::string::npos);
}

TEST(SupportTexts, HostSection)
{
    // The vendor is left unset and appears as "unknown". The executable path is shortened to the
    // ".app" folder that contains it.
    HostFacts facts;
    facts.executablePath = "/Applications/Host.app/Contents/MacOS/Host";
    facts.executable = "Host";
    facts.shortVersion = "8.1";
    EXPECT_EQ(hostSection(facts, 512, 48000.0f, "VST3"),
              "\n-\n- Host\n-\n\n"
              "Executable : /Applications/Host.app\n\n"
              "VERSIONINFO\n"
              "Name       : Host\nVendor     : unknown\nVersion    : 8.1\n"
              "MaxBufSize : 512\nSamplerate : 48000\nInterface  : VST3\n\n");
    facts.executablePath = "/usr/bin/ardour8";
    // Without a bundle the path stays whole and one line replaces the name, vendor and version.
    // The null interface reads "unknown", and 44100.4 is printed as 44100.
    facts.bundleAvailable = false;
    EXPECT_EQ(hostSection(facts, 64, 44100.4f, nullptr),
              "\n-\n- Host\n-\n\n"
              "Executable : /usr/bin/ardour8\n\n"
              "VERSIONINFO\n"
              "not available!\n\n"
              "MaxBufSize : 64\nSamplerate : 44100\nInterface  : unknown\n\n");
}

TEST(SupportTexts, ProductSectionAndFileName)
{
    EXPECT_EQ(productSection("Convolva", "1.0.10"), "-\n- Product\n-\n\n"
                                                    "Vendor     : Tollan\n"
                                                    "Product    : Convolva\n"
                                                    "Version    : 1.0.10\n"
                                                    "Platform   : LINUX_64\n"
                                                    "\n");
    std::tm t = fixedFacts().localTime;
    EXPECT_EQ(reportFileName("Convolva", t), "Convolva_support_2026-01-02 03_04_05.txt");
    // Slashes in the product name become underscores so that the report cannot land in another
    // folder; dots and the percent sign stay. The colons of the time are replaced as well.
    EXPECT_EQ(reportFileName("../a/100%s", t), ".._a_100%s_support_2026-01-02 03_04_05.txt");
}

TEST(SupportTexts, LiveSectionsNameThisSystem)
{
    // The expected line is built from uname at run time, so the test does not depend on a
    // particular kernel.
    struct utsname info;
    ASSERT_EQ(uname(&info), 0);
    char* system = getSystemInfo();
    ASSERT_NE(system, nullptr);
    EXPECT_NE(std::string(system).find(std::string("\n") + info.sysname + " " + info.release + "\n\n"),
              std::string::npos);
    EXPECT_EQ(std::string(system).find("Mac OS X"), std::string::npos);
    freeSystemInfo(system);
    // Drops an identity that may have been set earlier in the process, so the host name falls back
    // to the executable, which has to be called os_core_tests.
    Platform::OS::resetMainBundleIdentity();
    char* host = getHostInfo(256, 96000, "AU");
    ASSERT_NE(host, nullptr);
    EXPECT_NE(std::string(host).find("Name       : os_core_tests\n"), std::string::npos);
    freeHostInfo(host);
    // Each text goes back to the free function that matches its getter, and both accept null.
    freeSystemInfo(nullptr);
    freeHostInfo(nullptr);
}

class SupportFile : public TestSupport::TempHome
{
protected:
    // Collects the visible entries of the desktop folder. If the folder cannot be opened the list
    // is simply empty, which the tests notice through its size.
    std::vector<std::string> desktopFiles()
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir((home + "/Desktop").c_str()))
        {
            while (dirent* e = readdir(dir))
            {
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            }
            closedir(dir);
        }
        return names;
    }
};

TEST_F(SupportFile, WrittenToTheDesktopInOrder)
{
    const char* extra = "\n-\n- Product specific\n-\n\nCont.Locat.: /c/100%s/\n\n";
    dumpSupportFileToDesktop("Convolva", 44100, 512, "1.0.10", "VST3", extra, nullptr);
    std::vector<std::string> files = desktopFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("Convolva_support_", 0), 0u);
    // The time of the run is unknown, but its text has a fixed width, so comparing the length with
    // a sample name is enough.
    EXPECT_EQ(files[0].size(), std::string("Convolva_support_2026-01-02 03_04_05.txt").size());
    std::string text = readFile(home + "/Desktop/" + files[0]);
    size_t system = text.find("-\n- System\n-\n\n");
    size_t host = text.find("\n-\n- Host\n-\n\n");
    size_t product = text.find("-\n- Product\n-\n\nVendor     : Tollan\nProduct    : Convolva\n");
    ASSERT_NE(system, std::string::npos);
    ASSERT_NE(host, std::string::npos);
    ASSERT_NE(product, std::string::npos);
    EXPECT_LT(system, host);
    EXPECT_LT(host, product);
    EXPECT_NE(text.find("MaxBufSize : 512\nSamplerate : 44100\nInterface  : VST3\n\n"), std::string::npos);
    // The extra text must come last and unchanged, including its "%s".
    EXPECT_EQ(text.substr(text.size() - std::strlen(extra)), extra);
}

TEST_F(SupportFile, WithoutExtrasItEndsWithTheProductSection)
{
    // The second extra text is written even when the first is null.
    dumpSupportFileToDesktop("Capstop", 48000, 64, "1.0.10", nullptr, nullptr, "second only");
    dumpSupportFileToDesktop("Lim/iter", 48000, 64, "1.0.10", nullptr, nullptr, nullptr);
    auto endsWith = [](const std::string& text, const std::string& tail)
    { return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0; };
    // The order of the two names is not fixed, so each file is recognised by its prefix. The count
    // after the loop makes sure that both were there to be checked.
    for (const std::string& name : desktopFiles())
    {
        std::string text = readFile(home + "/Desktop/" + name);
        if (name.rfind("Capstop", 0) == 0)
            EXPECT_TRUE(endsWith(text, "Version    : 1.0.10\nPlatform   : LINUX_64\n\nsecond only")) << text;
        else
        {
            EXPECT_EQ(name.rfind("Lim_iter_support_", 0), 0u);
            EXPECT_TRUE(endsWith(text, "Version    : 1.0.10\nPlatform   : LINUX_64\n\n")) << text;
        }
    }
    EXPECT_EQ(desktopFiles().size(), 2u);
}

TEST_F(SupportFile, NoDesktopMeansNoFileAndNoFuss)
{
    // A plain file stands where the desktop's parent folder would be, both in XDG_DESKTOP_DIR and
    // under HOME, so neither can be created. The call gives no result to test; it just has to
    // return and leave that file alone.
    writeFile(root + "/plain", "x");
    setEnv("XDG_DESKTOP_DIR", (root + "/plain/Desktop").c_str());
    setEnv("HOME", (root + "/plain").c_str());
    dumpSupportFileToDesktop("Convolva", 44100, 512, "1.0.10", "VST3", nullptr, nullptr);
    EXPECT_EQ(readFile(root + "/plain"), "x");
}

TEST_F(SupportFile, FastFileRefusesWhatItCannotOpen)
{
    CFastFile file;
    // Writing before a successful open reports 0 bytes.
    EXPECT_EQ(file.write("x", 1), 0u);
    std::string tooLong = root + "/" + std::string(5000, 'l');
    EXPECT_FALSE(file.open("%s", CFastFile::kModeWrite, tooLong.c_str()));
    EXPECT_TRUE(file.hasError());
    EXPECT_FALSE(file.open("%s/none/x", CFastFile::kModeWrite, root.c_str()));
    // The arguments are put into the format once, so the "%s" inside the second argument stays
    // part of the file name.
    ASSERT_TRUE(file.open("%s/%s", CFastFile::kModeWrite, root.c_str(), "100%s.txt"));
    EXPECT_FALSE(file.hasError());
    EXPECT_EQ(file.write("abc", 3), 3u);
    file.close();
    EXPECT_EQ(readFile(root + "/100%s.txt"), "abc");
    // In the format itself the percent sign must be doubled to reach the same file.
    ASSERT_TRUE(file.open("%s/100%%s.txt", 0, root.c_str()));
    EXPECT_EQ(file.write("z", 1), 0u); // opened for reading
}

} // namespace
