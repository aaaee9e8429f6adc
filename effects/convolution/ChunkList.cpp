/*
 * Copies file chunks into memory for the impulse readers, which look them up by id afterwards. A
 * reader opens the file, measures what remains, then calls readChunk for each chunk, and find
 * searches the copies in file order.
 */
#include "effects/convolution/ChunkList.h"

#include "core/files/FileIO.h"

#include <cmath>
#include <cstring>
#include <new>

bool CChunkCopy::is(const char* fourcc) const
{
    return std::memcmp(id, fourcc, 4) == 0;
}

const CChunkCopy* CChunkList::find(const char* fourcc) const
{
    for (const CChunkCopy& c : chunks)
        if (c.is(fourcc)) return &c;
    return nullptr;
}

int64_t CChunkList::readChunk(FILE* file, const char id[4], uint64_t declared, uint64_t fileRemaining)
{
    // With 100 bytes left, a declared 0xFFFFFFFF becomes 100, so the allocation follows the file
    // and not the header.
    const uint64_t wanted = declared < fileRemaining ? declared : fileRemaining;
    CChunkCopy copy;
    std::memcpy(copy.id, id, 4);
    // Zero-padded to an even length; one spare byte so a held chunk is never empty.
    copy.data.reset(new (std::nothrow) uint8_t[wanted + 2]());
    if (!copy.data)
    {
        // Skipping the data keeps the caller at the position it would have reached by reading.
        std::fseek(file, long(wanted), SEEK_CUR);
        return -1;
    }
    const size_t got = wanted > 0 ? std::fread(copy.data.get(), 1, size_t(wanted), file) : 0;
    // A short read records only what arrived; the rest of the buffer stays zero.
    copy.size = uint32_t(got);
    chunks.push_back(std::move(copy));
    return int64_t(got);
}

namespace ChunkBytes
{
FILE* openImpulseFile(const char* path, int64_t& errorCode)
{
    if (!path || !::fileExists(path))
    {
        errorCode = 100;
        return nullptr;
    }
    FILE* file = std::fopen(path, "rb");
    if (!file) errorCode = 101;
    return file;
}

int64_t remainingInFile(FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, here, SEEK_SET) != 0) return -1;
    return int64_t(end) - int64_t(here);
}

float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}
} // namespace ChunkBytes
