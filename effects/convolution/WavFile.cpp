#include "effects/convolution/WavFile.h"

#include "core/files/FileIO.h"
#include "effects/convolution/ImpulseLimits.h"

#include <bit>
#include <cstring>
#include <new>

using namespace ChunkBytes;

namespace
{
// The "fmt " fields we read end with bits per sample at offset 14.
constexpr uint32_t kFmtBytesUsed = 16;
} // namespace

bool CWavFile::loadFromFile(const char* path)
{
    chunkList.clear();
    fmt = nullptr;
    data = nullptr;
    tags.clear();
    FileCloser file{openImpulseFile(path, errorCode)};
    return file.f && loadFromStream(file.f);
}

bool CWavFile::loadFromStream(FILE* file)
{
    chunkList.clear();
    fmt = nullptr;
    data = nullptr;
    tags.clear();
    if (!file) return false;
    uint8_t header[12];
    if (std::fread(header, 1, 12, file) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;

    int64_t fileLeft = remainingInFile(file);
    if (fileLeft < 0) return false;
    // 64-bit: a payload size of 0xFFFFFFFF (streamed files) must not wrap.
    int64_t remaining = int64_t(le32(header + 4)) - 4;
    while (remaining >= 1 && fileLeft >= 8)
    {
        uint8_t chunkHeader[8];
        if (std::fread(chunkHeader, 1, 8, file) != 8) break;
        fileLeft -= 8;
        const uint64_t size = le32(chunkHeader + 4);
        const int64_t got =
            chunkList.readChunk(file, reinterpret_cast<const char*>(chunkHeader), size, uint64_t(fileLeft));
        const int64_t consumed = got >= 0 ? got : int64_t(size < uint64_t(fileLeft) ? size : fileLeft);
        fileLeft -= consumed;
        int64_t pad = 0;
        if ((size & 1) && fileLeft > 0 && std::fgetc(file) != EOF)
        {
            pad = 1;
            fileLeft -= 1;
        }
        remaining -= 8 + int64_t(size) + pad;
    }

    const CChunkCopy* f = chunkList.find("fmt ");
    fmt = (f && f->size >= kFmtBytesUsed) ? f : nullptr; // a short "fmt " counts as none
    data = chunkList.find("data");
    if (!fmt || !data) return false;
    readTags();
    return true;
}

void CWavFile::readTags()
{
    const CChunkCopy* list = chunkList.find("LIST");
    if (!list || list->size < 4 || std::memcmp(list->data.get(), "INFO", 4) != 0) return;
    const uint8_t* p = list->data.get();
    uint64_t pos = 4;
    while (uint64_t(list->size) >= pos + 9)
    {
        const uint32_t id = le32(p + pos);
        const uint64_t size = le32(p + pos + 4);
        const uint64_t textStart = pos + 8;
        // The text never reaches beyond its entry nor beyond the list.
        const uint64_t avail = list->size - textStart;
        const uint64_t textMax = size < avail ? size : avail;
        const void* nul = std::memchr(p + textStart, 0, size_t(textMax));
        const size_t textLen =
            nul ? size_t(static_cast<const uint8_t*>(nul) - (p + textStart)) : size_t(textMax);
        CDecodedTag tag;
        tag.id = id;
        tag.text.assign(reinterpret_cast<const char*>(p + textStart), textLen);
        tags.push_back(std::move(tag));
        pos = textStart + size + (size & 1);
    }
}

float CWavFile::getSampleRate() const
{
    if (!fmt) return -1.0f;
    return float(le32(fmt->data.get() + 4));
}

bool CWavFile::getAudioData(float*** out, long& frames) const
{
    if (!fmt || !data || !out) return false;
    const uint8_t* f = fmt->data.get();
    const int channels = le16(f + 2);
    const uint64_t align = le16(f + 12);
    const int bits = le16(f + 14);

    // Bytes one frame's decoding reads, so that no frame reads past the end of the chunk.
    uint64_t needed = 0;
    if (bits == 8)
        needed = channels == 2 ? 2 : 1;
    else if (bits == 16)
        needed = channels == 2 ? 4 : 2;
    else if (bits == 24 && align == 8)
        needed = channels == 2 ? 8 : 4;
    else if (bits == 24)
        needed = channels >= 2 ? 6 : 3;
    else if (bits == 32)
        needed = channels == 2 ? 8 : 4;

    uint64_t count = align > 0 ? data->size / align : 0;
    if (needed > 0 && count > 0)
    {
        const uint64_t fit = data->size >= needed ? (data->size - needed) / align + 1 : 0;
        if (fit < count) count = fit;
    }
    if (int64_t(count) > ImpulseLimits::kMaxFrames) return false;

    float** channelsOut = new (std::nothrow) float*[2];
    if (!channelsOut) return false;
    channelsOut[0] = new (std::nothrow) float[count + 1]();
    channelsOut[1] = new (std::nothrow) float[count + 1]();
    if (!channelsOut[0] || !channelsOut[1])
    {
        delete[] channelsOut[0];
        delete[] channelsOut[1];
        delete[] channelsOut;
        return false;
    }
    float* left = channelsOut[0];
    float* right = channelsOut[1];
    const uint8_t* d = data->data.get();
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint8_t* s = d + i * align;
        float l = 0.0f;
        float r = 0.0f;
        switch (bits)
        {
        case 8:
            l = float(int(s[0]) - 128) / 128.0f;
            r = channels == 2 ? float(int(s[1]) - 128) / 128.0f : l;
            break;
        case 16:
            l = float(int16_t(le16(s))) / 32767.0f;
            r = channels == 2 ? float(int16_t(le16(s + 2))) / 32767.0f : l;
            break;
        case 24:
            if (align == 8)
            {
                // 24 valid bits left-justified in a 4-byte container, as WAVE_FORMAT_EXTENSIBLE keeps them.
                l = float(int32_t(le32(s)) >> 8) / 8388608.0f;
                r = channels == 2 ? float(int32_t(le32(s + 4)) >> 8) / 8388608.0f : l;
            }
            else
            {
                auto s24 = [](const uint8_t* b)
                { return int32_t(uint32_t(b[0] | (b[1] << 8) | (b[2] << 16)) << 8) >> 8; };
                l = float(s24(s)) / 8388608.0f;
                r = channels >= 2 ? float(s24(s + 3)) / 8388608.0f : l;
            }
            break;
        case 32:
        {
            l = finiteOrZero(std::bit_cast<float>(le32(s)));
            r = channels == 2 ? finiteOrZero(std::bit_cast<float>(le32(s + 4))) : l;
            break;
        }
        default:
            break;
        }
        left[i] = l;
        right[i] = r;
    }
    frames = long(count);
    *out = channelsOut;
    return true;
}
