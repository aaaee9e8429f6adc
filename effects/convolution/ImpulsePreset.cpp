/*
 * Packs a name, a parameter table and a 16-bit stereo response into one little-endian inner block,
 * and wraps that block, zlib-compressed, behind a 20-byte header. To write, set the requested
 * sizes, call initialize, fill the fields and call getPresetChunk; to read, call setPresetChunk
 * and then the getters. Counts are read back from the block itself, not from the requested sizes.
 * Without a block, the accessors do nothing or return zero or empty text.
 */
#include "effects/convolution/ImpulsePreset.h"

#include "effects/convolution/ImpulseLimits.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <zlib.h>

namespace
{
// A record is a 128-byte name, then value, min and max as 32-bit floats: 128 + 3 * 4 = 140.
constexpr int64_t kRecordBytes = 140;
// The table follows the 128-byte name and three 32-bit header words, 128 + 12; that this equals
// the record size has no meaning.
constexpr int64_t kParamOffset = 140;
constexpr int64_t kFixedBytes = 1180; // name, header, "PARM" + count, "SMPL" + path + frames
// The engine writes 19 rows; anything beyond a few hundred is damage, not a parameter table.
constexpr int64_t kMaxParameters = 1024;
constexpr int64_t kMaxInnerBytes =
    kRecordBytes * kMaxParameters + 4 * ImpulseLimits::kMaxFrames + kFixedBytes;

uint32_t rd32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void wr32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
// The field is maxChars + 1 bytes long, so the zeroed last byte ends even a text that had to be
// cut.
void copyText(uint8_t* field, const char* text, size_t maxChars)
{
    std::memset(field, 0, maxChars + 1);
    if (text) std::memcpy(field, text, strnlen(text, maxChars));
}
// Clips symmetrically: 1.0 becomes 32767, -1.0 becomes -32767 and 0.5 becomes 16384. getSample
// divides by 32768, so full scale comes back as about 0.99997.
int16_t encode(float x)
{
    const double s = double(x) * 32768.0;
    if (!(s >= -32767.0)) // NaN lands here too
        return s > 0 ? 32767 : -32767;
    if (s > 32767.0) return 32767;
    return int16_t(s); // truncation toward zero
}
} // namespace

CImpulsePreset::~CImpulsePreset()
{
    freeAll();
}

void CImpulsePreset::freeAll()
{
    delete[] inner;
    delete[] outer;
    inner = nullptr;
    outer = nullptr;
    // These two only point into inner, so they are cleared and not deleted.
    params = nullptr;
    samples = nullptr;
    innerSize = 0;
}

bool CImpulsePreset::initialize()
{
    freeAll();
    // The range check comes before the size arithmetic, which then cannot exceed kMaxInnerBytes.
    if (requestedCount < 0 || requestedCount > kMaxParameters || requestedFrames < 0 ||
        requestedFrames > ImpulseLimits::kMaxFrames)
        return false;
    const int64_t size = kRecordBytes * requestedCount + 4 * int64_t(requestedFrames) + kFixedBytes;
    // The block must start zeroed: rows, names or samples that are not stored later go into the
    // blob as they stand here.
    inner = new (std::nothrow) uint8_t[size_t(size)]();
    if (!inner) return false;
    innerSize = uint32_t(size);
    // The sample section follows the last record directly: 19 rows put it at 148 + 19 * 140 =
    // 2808.
    const uint32_t sampleOffset = uint32_t(148 + kRecordBytes * requestedCount);
    wr32(inner + 128, innerSize);
    wr32(inner + 132, uint32_t(kParamOffset));
    wr32(inner + 136, sampleOffset);
    params = inner + kParamOffset;
    samples = inner + sampleOffset;
    std::memcpy(params, "PARM", 4);
    wr32(params + 4, uint32_t(requestedCount));
    std::memcpy(samples, "SMPL", 4);
    wr32(samples + 4 + kPathBytes, uint32_t(requestedFrames));
    return true;
}

void CImpulsePreset::setPresetName(const char* name)
{
    if (inner) copyText(inner, name, kNameBytes - 1);
}

void CImpulsePreset::setIRSamplePath(const char* path)
{
    if (inner) copyText(samples + 4, path, kPathBytes - 1);
}

const char* CImpulsePreset::getIRSamplePath() const
{
    return inner ? reinterpret_cast<const char*>(samples + 4) : "";
}

int CImpulsePreset::getSampleLength() const
{
    return inner ? int(rd32(samples + 4 + kPathBytes)) : 0;
}

int CImpulsePreset::getNumParemeters() const
{
    return inner ? int(rd32(params + 4)) : 0;
}

// Does no range check of its own; storeParameter and restoreParameter test i and inner first.
uint8_t* CImpulsePreset::record(int i) const
{
    return params + 8 + kRecordBytes * i;
}

void CImpulsePreset::storeParameter(int i, const char* name, float value, float min, float max)
{
    if (!inner || i < 0 || i >= getNumParemeters()) return;
    uint8_t* r = record(i);
    copyText(r, name, kNameBytes - 1);
    wr32(r + 128, std::bit_cast<uint32_t>(value));
    wr32(r + 132, std::bit_cast<uint32_t>(min));
    wr32(r + 136, std::bit_cast<uint32_t>(max));
}

void CImpulsePreset::restoreParameter(int i, char* name, float* value, float* min, float* max) const
{
    if (!inner || i < 0 || i >= getNumParemeters())
    {
        if (name) name[0] = 0;
        if (value) *value = 0;
        if (min) *min = 0;
        if (max) *max = 0;
        return;
    }
    const uint8_t* r = record(i);
    if (name)
    {
        // Up to 127 characters plus the terminator are written, so the caller's name buffer needs
        // kNameBytes bytes.
        const size_t n = strnlen(reinterpret_cast<const char*>(r), kNameBytes - 1);
        std::memcpy(name, r, n);
        name[n] = 0;
    }
    if (value) *value = std::bit_cast<float>(rd32(r + 128));
    if (min) *min = std::bit_cast<float>(rd32(r + 132));
    if (max) *max = std::bit_cast<float>(rd32(r + 136));
}

// Both channels must hold at least the frame count written by initialize. Frames are stored
// interleaved, left first, four bytes each.
void CImpulsePreset::storeSample(float** data)
{
    const int frames = getSampleLength();
    if (!inner || frames <= 0 || !data || !data[0] || !data[1]) return;
    uint8_t* p = samples + 8 + kPathBytes;
    for (int i = 0; i < frames; ++i, p += 4)
    {
        const uint16_t l = uint16_t(encode(data[0][i]));
        const uint16_t r = uint16_t(encode(data[1][i]));
        p[0] = uint8_t(l);
        p[1] = uint8_t(l >> 8);
        p[2] = uint8_t(r);
        p[3] = uint8_t(r >> 8);
    }
}

void CImpulsePreset::getSample(float** data) const
{
    const int frames = getSampleLength();
    if (!inner || frames <= 0 || !data || !data[0] || !data[1]) return;
    const uint8_t* p = samples + 8 + kPathBytes;
    for (int i = 0; i < frames; ++i, p += 4)
    {
        // The cast to int16_t restores the sign: -0.5 was stored as 0xC000, read as 49152, which
        // becomes -16384 and then -0.5.
        data[0][i] = float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
        data[1][i] = float(int16_t(uint16_t(p[2] | (p[3] << 8)))) / 32768.0f;
    }
}

void CImpulsePreset::getPresetChunk(char** out, long& length)
{
    *out = nullptr;
    length = 0;
    if (!inner) return;
    // A pointer handed out by an earlier call becomes invalid here.
    delete[] outer;
    const uLong room = compressBound(innerSize);
    outer = new (std::nothrow) uint8_t[kHeaderBytes + room];
    if (!outer) return;
    std::memcpy(outer, "IMP_", 4);
    wr32(outer + 4, 0);
    wr32(outer + 8, innerSize + kHeaderBytes);
    wr32(outer + 12, innerSize);
    wr32(outer + 16, uint32_t(room));
    // Goes in as the room available and comes back as the bytes used, which then replace the
    // provisional sizes in the header. If compression fails, the caller still sees null and length
    // 0.
    uLongf compressed = room;
    if (compress2(outer + kHeaderBytes, &compressed, inner, innerSize, 9) != Z_OK) return;
    wr32(outer + 16, uint32_t(compressed));
    wr32(outer + 8, uint32_t(compressed + kHeaderBytes));
    *out = reinterpret_cast<char*>(outer);
    length = long(compressed + kHeaderBytes);
}

bool CImpulsePreset::setPresetChunk(const char* blob, long length)
{
    // Runs before blob is read, so blob must not be the pointer this object's own getPresetChunk
    // returned.
    freeAll();
    if (!blob || length < kHeaderBytes || std::memcmp(blob, "IMP_", 4) != 0) return false;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(blob);
    const int64_t size = rd32(b + 12);
    const int64_t compressedSize = rd32(b + 16);
    // Every size is checked against what the caller really holds, in 64-bit arithmetic.
    if (compressedSize > int64_t(length) - kHeaderBytes || size < kFixedBytes || size > kMaxInnerBytes)
        return false;
    uint8_t* block = new (std::nothrow) uint8_t[size_t(size) + 12]();
    if (!block) return false;
    uLongf produced = uLongf(size);
    // zlib must give exactly S bytes: a shorter stream would leave sections unfilled.
    if (uncompress(block, &produced, b + kHeaderBytes, uLong(compressedSize)) != Z_OK ||
        int64_t(produced) != size)
    {
        delete[] block;
        return false;
    }
    const int64_t paramOffset = rd32(block + 132);
    const int64_t sampleOffset = rd32(block + 136);
    // First only the fixed parts of both sections are checked, so that the count and the frame
    // number can be read from inside the block.
    bool fits = paramOffset >= 128 + 12 && paramOffset + 8 <= size && sampleOffset >= 140 &&
                sampleOffset + 8 + kPathBytes <= size;
    if (fits)
    {
        // Read as signed, so a value of 2^31 or more turns negative and is refused below.
        const int64_t count = int32_t(rd32(block + paramOffset + 4));
        const int64_t frames = int32_t(rd32(block + sampleOffset + 4 + kPathBytes));
        const int64_t paramEnd = paramOffset + 8 + kRecordBytes * count;
        const int64_t sampleEnd = sampleOffset + 8 + kPathBytes + 4 * frames;
        // Both sections inside S and apart from each other.
        fits = count >= 0 && count <= kMaxParameters && paramEnd <= size && frames >= 0 &&
               frames <= ImpulseLimits::kMaxFrames && sampleEnd <= size &&
               (paramEnd <= sampleOffset || sampleEnd <= paramOffset);
    }
    if (!fits)
    {
        delete[] block;
        return false;
    }
    // The offsets found in the blob are kept, so a block with its sections in the other order
    // works too.
    inner = block;
    innerSize = uint32_t(size);
    params = inner + paramOffset;
    samples = inner + sampleOffset;
    // The stored path may lack its terminator; the last byte of the field always ends it.
    samples[4 + kPathBytes - 1] = 0;
    return true;
}
