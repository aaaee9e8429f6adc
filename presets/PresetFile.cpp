/*
 * Checks preset bytes against the running effect, hands an accepted body to it, and writes header
 * and body out together. Bytes in memory go through parsePreset, while a file goes through
 * loadFromFile, which reads its header first; both meet in classifyPreset, and a body reaches
 * applyBody after a kApplicable answer. A load overwrites header_ even when the body is turned
 * down, so the names it read can still be shown.
 */
#include "presets/PresetFile.h"

#include "core/plugin/InsertFX.h"
#include "core/text/Format.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace Pavo
{

namespace
{

// Zero-fills the field and copies at most chars characters of text into it.
void copyField(char* field, size_t chars, const char* text)
{
    // chars leaves out the terminator, so the field's last byte keeps what the record held; a
    // 64-character effect name fills bytes 0 to 63 and strncpy then adds no zero.
    std::memset(field, 0, chars);
    if (text) std::strncpy(field, text, chars);
}

} // namespace

PresetParse classifyPreset(PresetHeader& header, size_t bodyBytes, const char* effectName)
{
    // A hostile file need not terminate its names; nothing past a field may be read as part of it.
    header.effectName[kPresetEffectNameChars] = 0;
    header.presetName[kPresetNameChars] = 0;
    if (!effectName || std::strncmp(header.effectName, effectName, kPresetEffectNameChars) != 0)
        return PresetParse::kOtherEffect;
    // The sign is tested before the cast to size_t. For a 1200-byte file, 1000 bytes follow the
    // header: a bodyLength of 1000 passes, 1001 is kBadBody, and 900 passes with 100 bytes
    // ignored.
    const int32_t length = header.bodyLength;
    if (length <= 0 || length > kPresetMaxBodyLength || static_cast<size_t>(length) > bodyBytes)
        return PresetParse::kBadBody;
    return PresetParse::kApplicable;
}

PresetParse parsePreset(const unsigned char* data, size_t length, const char* effectName,
                        PresetHeader& header)
{
    std::memset(&header, 0, sizeof header);
    if (!data || length < kPresetHeaderSize)
    {
        // Keeps what a cut-off header still tells: 100 bytes give the whole 65-byte effect name
        // field and the first 35 bytes of the preset name, the rest staying zero.
        if (data && length > 0) std::memcpy(&header, data, length < sizeof header ? length : sizeof header);
        header.effectName[kPresetEffectNameChars] = 0;
        header.presetName[kPresetNameChars] = 0;
        return PresetParse::kShort;
    }
    std::memcpy(&header, data, kPresetHeaderSize);
    return classifyPreset(header, length - kPresetHeaderSize, effectName);
}

void fillPresetHeader(PresetHeader& header, const char* effectName, const char* presetName,
                      int32_t bodyLength)
{
    copyField(header.effectName, kPresetEffectNameChars, effectName);
    copyField(header.presetName, kPresetNameChars, presetName);
    header.bodyLength = bodyLength;
}

bool writePresetFile(const char* path, const PresetHeader& header, const char* body, int32_t bodyLength)
{
    if (!path || !body || bodyLength <= 0) return false;
    // header.bodyLength is not compared with bodyLength here; the caller must pass the same number
    // in both, because the reader trusts the header's figure for the body's extent.
    std::vector<char> bytes(kPresetHeaderSize + static_cast<size_t>(bodyLength));
    std::memcpy(bytes.data(), &header, kPresetHeaderSize);
    std::memcpy(bytes.data() + kPresetHeaderSize, body, static_cast<size_t>(bodyLength));
    return Core::File::replaceFileContents(path, bytes.data(), bytes.size());
}

CSinglePresetFile::CSinglePresetFile()
{
    clear();
    Core::copyText(header_.presetName, sizeof header_.presetName, "Default Preset");
}

void CSinglePresetFile::clear()
{
    std::memset(&header_, 0, sizeof header_);
}

bool CSinglePresetFile::applyBody(CInsertFX* effect, char* body, int32_t length)
{
    // The same state load a host's restore runs, so it inherits that path's hand-over to audio.
    effect->beginSetPreset();
    const bool applied = effect->setDataChunk(body, length);
    // Runs after a rejected chunk too, so the bracket opened by beginSetPreset is closed on both
    // outcomes.
    effect->endSetPreset();
    return applied;
}

bool CSinglePresetFile::applyPreset(CInsertFX* effect, const unsigned char* data, size_t length)
{
    if (!effect) return false;
    if (parsePreset(data, length, effect->getEffectName(), header_) != PresetParse::kApplicable) return false;
    // The effect's chunk reader wants a writable buffer; the copy keeps the caller's bytes out of its reach.
    std::vector<char> body(data + kPresetHeaderSize, data + kPresetHeaderSize + header_.bodyLength);
    return applyBody(effect, body.data(), header_.bodyLength);
}

bool CSinglePresetFile::loadFromFile(CInsertFX* effect, const char* path)
{
    clear();
    if (!effect || !path) return false;
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    const size_t got = std::fread(&header_, 1, kPresetHeaderSize, file);
    if (got == kPresetHeaderSize)
    {
        // How many bytes follow the header bounds the body before anything is allocated for it.
        struct stat st;
        const bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
        const long rest =
            regular ? static_cast<long>(st.st_size) - static_cast<long>(kPresetHeaderSize) : fsize(file);
        // A file of exactly 200 bytes has a rest of 0, so even a bodyLength of 1 is kBadBody and
        // nothing is allocated.
        const PresetParse kind =
            classifyPreset(header_, rest > 0 ? static_cast<size_t>(rest) : 0, effect->getEffectName());
        if (kind == PresetParse::kApplicable)
        {
            std::vector<char> body;
            body.resize(static_cast<size_t>(header_.bodyLength));
            // A file that shrank after fstat gives a short read, and its partial body is dropped.
            if (std::fread(body.data(), 1, body.size(), file) == body.size())
                applyBody(effect, body.data(), header_.bodyLength);
        }
    }
    else
    {
        // classifyPreset did not run on this branch, so the names are terminated here before
        // presetName() can be read.
        header_.effectName[kPresetEffectNameChars] = 0;
        header_.presetName[kPresetNameChars] = 0;
    }
    std::fclose(file);
    return true;
}

} // namespace Pavo
