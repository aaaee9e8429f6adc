#pragma once
// The layout of the embedded resource blobs, shared by the readers and the build tool that writes them.
// Integers are signed 32-bit little-endian. Stored (uncompressed) entries lie scrambled in the blob so
// that the files are not lifted from the binary as they are; the scrambling is no protection.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ResourceFormat
{

// RESOURCE2: 20-byte header, index header, zlib-compressed index, entry data.
constexpr char kMagic2[10] = {'R', 'E', 'S', 'O', 'U', 'R', 'C', 'E', '2', 0};
constexpr size_t kMagicCompare = 8; // readers accept any "RESOURCE..." blob
constexpr int32_t kHeaderSize = 20;
constexpr int32_t kIndexHeaderSize = 20;
constexpr int32_t kHeaderBlockValue = 8192; // field at 16, not read
constexpr int32_t kEntrySize = 268;
constexpr int32_t kNameSize = 256;
constexpr int32_t kIndexSlack = 100; // the inflated index may run this much past count x 268

// Offsets inside the header, the index header and an index entry.
constexpr size_t kHeaderIndexOffset = 12;
constexpr size_t kIndexDataOffset = 4;
constexpr size_t kIndexUnpackedLength = 8;
constexpr size_t kIndexPackedLength = 12;
constexpr size_t kIndexCount = 16;
constexpr size_t kEntryUnpackedSize = 256;
constexpr size_t kEntryPackedLength = 260;
constexpr size_t kEntryOffset = 264;

// Legacy "resource" blob: 32-byte header and a chain of 280-byte-headed "Rcnk" chunks.
constexpr char kLegacyMagic[9] = {'r', 'e', 's', 'o', 'u', 'r', 'c', 'e', 0};
constexpr int32_t kLegacyHeaderSize = 32;
constexpr int32_t kLegacyLimit = 4096;
constexpr char kChunkMagic[5] = {'R', 'c', 'n', 'k', 0};
constexpr int32_t kChunkHeaderSize = 280;
constexpr size_t kChunkNameOffset = 5;
constexpr size_t kChunkStepOffset = 264;
constexpr size_t kChunkLimitOffset = 268;
constexpr size_t kChunkLengthOffset = 272;

// The two-byte patterns: the first byte on even offsets, the second on odd ones.
constexpr uint8_t kStoredPattern[2] = {0x5A, 0xC3};
constexpr uint8_t kLegacyPattern[2] = {0x3D, 0x96};

inline int32_t readInt32(const uint8_t* p)
{
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    int32_t s;
    std::memcpy(&s, &v, sizeof(s));
    return s;
}

inline void writeInt32(uint8_t* p, int32_t value)
{
    uint32_t v;
    std::memcpy(&v, &value, sizeof(v));
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// XOR with a two-byte pattern is its own inverse.
inline void xorPattern(uint8_t* data, size_t length, const uint8_t pattern[2])
{
    for (size_t i = 0; i < length; ++i)
        data[i] ^= pattern[i & 1];
}

inline void reverseWindow(uint8_t* w)
{
    uint8_t t = w[0];
    w[0] = w[3];
    w[3] = t;
    t = w[1];
    w[1] = w[2];
    w[2] = t;
}

// Legacy payload: XOR, then each four-byte window at an even offset reversed, from the last down to 0.
inline void legacyUnscramble(uint8_t* data, size_t length)
{
    xorPattern(data, length, kLegacyPattern);
    if (length < 4) return;
    size_t o = (length - 4) & ~static_cast<size_t>(1);
    for (;;)
    {
        reverseWindow(data + o);
        if (o == 0) break;
        o -= 2;
    }
}

// The inverse of legacyUnscramble: the windows from 0 upwards, then the XOR.
inline void legacyScramble(uint8_t* data, size_t length)
{
    if (length >= 4)
    {
        const size_t last = (length - 4) & ~static_cast<size_t>(1);
        for (size_t o = 0; o <= last; o += 2)
            reverseWindow(data + o);
    }
    xorPattern(data, length, kLegacyPattern);
}

} // namespace ResourceFormat
