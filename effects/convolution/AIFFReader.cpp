/*
 * Loads an AIFF file, or an AIFC file with float samples, and decodes it to float channels.
 * loadFromStream collects the chunks into chunkList, then checks COMM and SSND and sets comm and
 * ssnd only when both are usable. getSampleRate and getAudioData rely on those two pointers, so a
 * load must succeed first. The pointers refer to entries of chunkList and are dropped whenever the
 * list is cleared.
 */
#include "effects/convolution/AIFFReader.h"

#include "core/files/FileIO.h"
#include "effects/convolution/FrameDecoder.h"

#include <cmath>
#include <cstring>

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
    // Also cleared here, so that a file that cannot be opened does not leave the previous one's
    // data in place.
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
    // The FORM size counts the four type bytes already read. The loop heeds both this and the real
    // file length, as a header may declare more than the file holds.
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
            // When a chunk could not be read, its declared size, capped at what the file had left,
            // is still deducted, so the loop always comes to an end.
            const int64_t consumed = got >= 0 ? got : int64_t(size < uint64_t(fileLeft) ? size : fileLeft);
            fileLeft -= consumed;
            remaining -= consumed;
        }
        // Chunks are padded to even length: one of 5 bytes occupies 6, and its size field says 5.
        if ((size & 1) && fileLeft > 0 && std::fgetc(file) != EOF)
        {
            fileLeft -= 1;
            remaining -= 1;
        }
    }

    // Looked up only after the loop, so COMM and SSND may come in either order.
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
    // Zero, denormal, infinite and NaN rates are reported as 0, which differs from the -1 for no
    // loaded file.
    if (exponent == 0 || exponent == 0x7FFF) return 0.0f;
    // The top mantissa bit is the explicit leading one; it is masked off and put back as the 1.0
    // below. For 44100 the exponent field is 16398, so the result is 1.3458 * 2^15.
    const uint64_t mantissa = ((uint64_t(be32(x + 2)) << 32) | be32(x + 6)) & 0x7FFFFFFFFFFFFFFFull;
    const double rate = std::ldexp(1.0 + double(mantissa) / 9223372036854775808.0, exponent - 16383);
    return float(sign ? -rate : rate);
}

bool CAIFFReader::getAudioData(float*** out, long& frames) const
{
    // Zero or negative channels cannot describe a frame.
    if (!comm || !ssnd || !out || channels < 1) return false;
    FrameDecoder::Layout layout;
    layout.bigEndian = true;
    layout.channels = channels;
    layout.declaredFrames = frameCount; // only the frames that SSND really holds are read
    // The stride is the bytes of one frame over all channels: 24-bit stereo gives 6.
    const uint64_t ch = uint64_t(channels);
    using FrameDecoder::Encoding;
    switch (sampleSize)
    {
    case 8:
        layout.encoding = Encoding::kSigned8;
        layout.stride = ch;
        break;
    case 16:
        layout.encoding = Encoding::kInt16;
        layout.stride = 2 * ch;
        break;
    case 20: // left-justified in three bytes
    case 24:
        layout.encoding = Encoding::kInt24;
        layout.stride = 3 * ch;
        break;
    case 32:
        layout.encoding = Encoding::kFloat32; // AIFF as well as "fl32" AIFC
        layout.stride = 4 * ch;
        break;
    default:
        layout.stride = sampleSize > 0 ? ch * uint64_t(sampleSize) / 8 : 0;
        break;
    }
    // The SSND offset field is not applied: samples follow its 8-byte header.
    return FrameDecoder::decode(ssnd->data.get() + kSsndHeaderBytes, ssnd->size - kSsndHeaderBytes, layout,
                                out, frames);
}
