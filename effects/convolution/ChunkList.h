#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// The chunks of one RIFF or IFF file, copied into memory in file order. Shared by both impulse readers.
struct CChunkCopy
{
    char id[4] = {0, 0, 0, 0};
    uint32_t size = 0; // bytes of data actually held (never more than the file had)
    std::unique_ptr<uint8_t[]> data;

    bool is(const char* fourcc) const;
};

class CChunkList
{
public:
    void clear() { chunks.clear(); }
    // First chunk with this id, null when none.
    const CChunkCopy* find(const char* fourcc) const;
    // Reads one chunk's data of `declared` bytes from the file; a size beyond the end of the file is cut to
    // what is there (streamed files often carry 0xFFFFFFFF). Returns the bytes consumed from the file, or
    // -1 when the data could not be held (the chunk is then passed over, the file position moved on).
    int64_t readChunk(FILE* file, const char id[4], uint64_t declared, uint64_t fileRemaining);

private:
    std::vector<CChunkCopy> chunks;
};

namespace ChunkBytes
{
inline uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t be16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}
inline uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
// Bytes from the current position to the end of the file, or -1.
int64_t remainingInFile(FILE* file);

// An impulse file open for reading, closed when it goes out of scope.
struct FileCloser
{
    FILE* f;
    ~FileCloser()
    {
        if (f) std::fclose(f);
    }
};
// Opens an impulse file; null with errorCode 100 when there is no such file, 101 when it cannot be opened.
FILE* openImpulseFile(const char* path, int64_t& errorCode);
// Non-finite samples (integer data read as float) become silence.
float finiteOrZero(float v);
} // namespace ChunkBytes
