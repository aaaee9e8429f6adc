#include "effects/convolution/AIFFReader.h"

#include "core/files/FileIO.h"
#include "effects/convolution/ImpulseLimits.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

using namespace ChunkBytes;

namespace AIFF
{
const char FORMID[5] = "FORM";
const char AIFFID[5] = "AIFF";
const char AIFCID[5] = "AIFC";
const char CommonID[5] = "COMM";
const char SoundDataID[5] = "SSND";
} // namespace AIFF

namespace
{
// COMM: channels, frames, sample size, 80-bit rate; AIFC adds the compression type at 18.
constexpr uint32_t kCommBytes = 18;
constexpr uint32_t kCommBytesAIFC = 22;
constexpr uint32_t kSsndHeaderBytes = 8;
} // namespace

bool CAIFFReader::loadFromFile(const char* path)
{
    chunkList.clear();
    comm = nullptr;
    ssnd = nullptr;
    FileCloser file{openImpulseFile(path, errorCode)};
    return file.f && loadFromStream(file.f);
}

bool CAIFFReader::loadFromStream(FILE* file)
{
    chunkList.clear();
    comm = nullptr;
    ssnd = nullptr;
    if (!file) return false;
    if (std::fread(header, 1, 12, file) != 12 || std::memcmp(header, AIFF::FORMID, 4) != 0) return false;
    const bool isAIFC = std::memcmp(header + 8, AIFF::AIFCID, 4) == 0;
    if (!isAIFC && std::memcmp(header + 8, AIFF::AIFFID, 4) != 0) return false;

    int64_t fileLeft = remainingInFile(file);
    if (fileLeft < 0) return false;
    int64_t remaining = int64_t(be32(header + 4)) - 4;
    while (remaining >= 1 && fileLeft >= 8)
    {
        uint8_t chunkHeader[8];
        if (std::fread(chunkHeader, 1, 8, file) != 8) break;
        fileLeft -= 8;
        remaining -= 8;
        const uint64_t size = be32(chunkHeader + 4);
        if (size >= 1)
        {
            const int64_t got = chunkList.readChunk(file, reinterpret_cast<const char*>(chunkHeader), size,
                                                    uint64_t(fileLeft));
            const int64_t consumed = got >= 0 ? got : int64_t(size < uint64_t(fileLeft) ? size : fileLeft);
            fileLeft -= consumed;
            remaining -= consumed;
        }
        if ((size & 1) && fileLeft > 0 && std::fgetc(file) != EOF)
        {
            fileLeft -= 1;
            remaining -= 1;
        }
    }

    const CChunkCopy* c = chunkList.find(AIFF::CommonID);
    if (!c || c->size < (isAIFC ? kCommBytesAIFC : kCommBytes)) return false;
    const uint8_t* d = c->data.get();
    channels = int16_t(be16(d));
    frameCount = be32(d + 2);
    sampleSize = int16_t(be16(d + 6));
    // Only float AIFC is supported; "NONE" and every codec are refused.
    if (isAIFC && std::memcmp(d + 18, "fl32", 4) != 0) return false;
    const CChunkCopy* s = chunkList.find(AIFF::SoundDataID);
    if (!s || s->size < kSsndHeaderBytes) return false;
    comm = c;
    ssnd = s;
    return true;
}

float CAIFFReader::getSampleRate() const
{
    if (!comm) return -1.0f;
    const uint8_t* x = comm->data.get() + 8;
    const int sign = x[0] & 0x80;
    const int exponent = be16(x) & 0x7FFF;
    if (exponent == 0 || exponent == 0x7FFF) return 0.0f;
    const uint64_t mantissa = ((uint64_t(be32(x + 2)) << 32) | be32(x + 6)) & 0x7FFFFFFFFFFFFFFFull;
    const double rate = std::ldexp(1.0 + double(mantissa) / 9223372036854775808.0, exponent - 16383);
    return float(sign ? -rate : rate);
}

bool CAIFFReader::getAudioData(float*** out, long& frames) const
{
    // Zero or negative channels cannot describe a frame.
    if (!comm || !ssnd || !out || channels < 1) return false;
    uint64_t stride = 0;
    uint64_t needed = 0;
    const uint64_t ch = uint64_t(channels);
    switch (sampleSize)
    {
    case 8:
        stride = ch;
        needed = channels == 2 ? 2 : 1;
        break;
    case 16:
        stride = 2 * ch;
        needed = channels == 2 ? 4 : 2;
        break;
    case 20:
    case 24:
        stride = 3 * ch;
        needed = channels >= 2 ? 6 : 3;
        break;
    case 32:
        stride = 4 * ch;
        needed = channels == 2 ? 8 : 4;
        break;
    default:
        stride = sampleSize > 0 ? ch * uint64_t(sampleSize) / 8 : 0;
        break;
    }
    const uint64_t bytes = ssnd->size - kSsndHeaderBytes;
    uint64_t count = frameCount;
    // The frame count comes from COMM; only the frames that SSND really holds are read.
    if (needed > 0)
    {
        const uint64_t fit = bytes >= needed ? (bytes - needed) / stride + 1 : 0;
        if (fit < count) count = fit;
    }
    else if (stride > 0 && bytes / stride < count)
        count = bytes / stride;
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
    const uint8_t* base = ssnd->data.get() + kSsndHeaderBytes;
    auto s24 = [](const uint8_t* b)
    { return int32_t(uint32_t((b[0] << 16) | (b[1] << 8) | b[2]) << 8) >> 8; };
    for (uint64_t i = 0; i < count && needed > 0; ++i)
    {
        const uint8_t* s = base + i * stride;
        float l = 0.0f;
        float r = 0.0f;
        switch (sampleSize)
        {
        case 8:
            l = float(int8_t(s[0])) / 128.0f;
            r = channels == 2 ? float(int8_t(s[1])) / 128.0f : l;
            break;
        case 16:
            l = float(int16_t(be16(s))) / 32767.0f;
            r = channels == 2 ? float(int16_t(be16(s + 2))) / 32767.0f : l;
            break;
        case 20:
        case 24:
            l = float(s24(s)) / 8388608.0f;
            r = channels >= 2 ? float(s24(s + 3)) / 8388608.0f : l;
            break;
        case 32:
            l = finiteOrZero(std::bit_cast<float>(be32(s)));
            r = channels == 2 ? finiteOrZero(std::bit_cast<float>(be32(s + 4))) : l;
            break;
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
