#pragma once
// One ".fxPreset" file: a fixed 200-byte header naming the effect and the preset, then the effect's
// data chunk. Preset files come from anywhere (other users, other effects, damaged disks), so the
// reader checks the header against the file before anything reaches the effect.

#include "core/files/FileIO.h"

#include <cstddef>
#include <cstdint>

class CInsertFX;

namespace Pavo
{

constexpr size_t kPresetHeaderSize = 200;
constexpr size_t kPresetEffectNameSize = 65; // 64 characters and a zero
constexpr size_t kPresetNameSize = 128;      // 127 characters and a zero
constexpr size_t kPresetPadSize = 3;
constexpr size_t kPresetEffectNameChars = kPresetEffectNameSize - 1;
constexpr size_t kPresetNameChars = kPresetNameSize - 1;
constexpr const char* kPresetExtension = ".fxPreset";
// Far above any effect's chunk; bounds what a hostile header can make us allocate.
constexpr int32_t kPresetMaxBodyLength = 64 * 1024 * 1024;

// The header as it lies in the file, field for field.
struct PresetHeader
{
    char effectName[kPresetEffectNameSize];
    char presetName[kPresetNameSize];
    char pad[kPresetPadSize];
    int32_t bodyLength; // little-endian on disk, as on every platform we build for
};
static_assert(sizeof(PresetHeader) == kPresetHeaderSize);
static_assert(offsetof(PresetHeader, presetName) == 65);
static_assert(offsetof(PresetHeader, pad) == 193);
static_assert(offsetof(PresetHeader, bodyLength) == 196);

// What a file's bytes turned out to be.
enum class PresetParse
{
    kShort,       // fewer than 200 bytes: nothing to apply
    kOtherEffect, // a complete header of another effect: nothing to apply, the name still counts
    kBadBody,     // this effect's header, but a body length not positive, too large or past the file
    kApplicable   // this effect's header and a body that is all there (bytes after it are ignored)
};

// Reads the header of data (length bytes) into header (zero-filled first, both names terminated) and
// classifies it for the effect named effectName. Pure: no I/O, no allocation. Any thread.
PresetParse parsePreset(const unsigned char* data, size_t length, const char* effectName,
                        PresetHeader& header);
// As parsePreset once the 200 header bytes are in header, given how many bytes follow them.
PresetParse classifyPreset(PresetHeader& header, size_t bodyBytes, const char* effectName);

// Fills header for a save: effect name (at most 64 characters), preset name (at most 127) and body
// length; the other bytes are left as the record holds them.
void fillPresetHeader(PresetHeader& header, const char* effectName, const char* presetName,
                      int32_t bodyLength);

// Writes header and body to path through a temporary file beside it, so a failed or interrupted save
// never leaves half a preset; false when nothing was written. Main thread; blocks on disk I/O.
bool writePresetFile(const char* path, const PresetHeader& header, const char* body, int32_t bodyLength);

class CSinglePresetFile : public Arvo::CFileFormat
{
public:
    CSinglePresetFile();

    // The whole-file reader stays as the base has it; presets use the one below.
    using Arvo::CFileFormat::loadFromFile;
    // Reads the file into the record and, when it is this effect's complete preset, applies its body
    // between the effect's beginSetPreset and endSetPreset. True whenever the file could be opened,
    // also when nothing was applied; false for a null effect or a file that cannot be opened. A file
    // that is damaged applies nothing, so the effect keeps its settings. Main thread; blocks on disk
    // I/O; the effect's setDataChunk owns any hand-over to the audio thread.
    bool loadFromFile(CInsertFX* effect, const char* path);

    // As loadFromFile on bytes already read; true when the body was applied and accepted.
    bool applyPreset(CInsertFX* effect, const unsigned char* data, size_t length);

    void clear();
    PresetHeader& header() { return header_; }
    const PresetHeader& header() const { return header_; }
    char* presetName() { return header_.presetName; }

private:
    // Hands the body to the effect inside its preset bracket; true when the effect took it.
    static bool applyBody(CInsertFX* effect, char* body, int32_t length);

    PresetHeader header_;
};

} // namespace Pavo
