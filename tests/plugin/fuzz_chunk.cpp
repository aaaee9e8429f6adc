// Feeds outside bytes to the setting store and to the shell's chunk restore. Whatever is accepted must
// serialise and read back; nothing may crash or read past the data.

#include "core/plugin/PluginList.h"
#include "core/plugin/SettingStore.h"
#include "core/plugin/VerdanPlugin.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<Arvo::ArvoOS> shell(createArvoInstance(nullptr, 0));
    // An exact-size copy, so any read past the input is caught.
    std::vector<char> bytes(data, data + size);
    const char* blob = bytes.empty() ? nullptr : bytes.data();

    CSettingStore store;
    if (store.setSettings(blob, static_cast<long>(size)))
    {
        char* again = nullptr;
        long againSize = 0;
        store.getSettings(&again, againSize);
        CSettingStore copy;
        if (againSize > 0 && !copy.setSettings(again, againSize)) std::abort();
        store.getString("PRESET_NAME");
    }

    shell->setDataChunk(bytes.empty() ? nullptr : bytes.data(), static_cast<long>(size));
    char* out = nullptr;
    if (shell->getDataChunk(&out) <= 0) std::abort();
    return 0;
}
