// The preset reader on arbitrary bytes: from memory and from a file, for an effect whose chunk reader
// is the core's. It must never crash, and a rejected file must leave the settings as they were.
#include "presets/PresetFile.h"
#include "tests/presets/NamedFX.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

std::string scratchFile()
{
    return "/tmp/zh-fuzz-preset-" + std::to_string(getpid()) + ".fxPreset";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PresetTest::NamedFX fx("Equalizer");
    static const std::string path = scratchFile();

    fx.set(CPassThroughFX::kTime, 42.0f);
    Pavo::CSinglePresetFile preset;
    Pavo::PresetHeader header;
    const Pavo::PresetParse kind = Pavo::parsePreset(data, size, "Equalizer", header);
    if (!preset.applyPreset(&fx, data, size) && fx.value(CPassThroughFX::kTime) != 42.0f) std::abort();
    if (kind != Pavo::PresetParse::kApplicable && fx.value(CPassThroughFX::kTime) != 42.0f) std::abort();

    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        fx.set(CPassThroughFX::kTime, 42.0f);
        if (!preset.loadFromFile(&fx, path.c_str())) std::abort();
        if (kind != Pavo::PresetParse::kApplicable && fx.value(CPassThroughFX::kTime) != 42.0f) std::abort();
    }
    return 0;
}
