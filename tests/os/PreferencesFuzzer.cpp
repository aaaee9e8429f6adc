// The preferences file and the user-dirs lines come from disk: any bytes must parse or be refused
// cleanly, and whatever parses must survive a round trip.

#include "platform/os/Folders.h"
#include "platform/os/PreferencesFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Platform::OS::PreferencesFile::Entries entries;
    if (Platform::OS::PreferencesFile::decode(text, entries))
    {
        Platform::OS::PreferencesFile::Entries again;
        if (!Platform::OS::PreferencesFile::decode(Platform::OS::PreferencesFile::encode(entries), again) ||
            again != entries)
            std::abort();
    }
    Platform::OS::parseUserDirsLine(text, "XDG_DESKTOP_DIR", "/home/u");
    return 0;
}
