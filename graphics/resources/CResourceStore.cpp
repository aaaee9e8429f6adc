/*
 * Unpacks a legacy blob into one owned payload and indexes the chunks found in it by name.
 * loadResources checks the header, unscrambles, inflates or copies, then walks the chunks. Items
 * point into payload rather than owning data, so clear() or another load invalidates each pointer
 * handed out before.
 */
#include "graphics/resources/CResourceStore.h"

#include "graphics/resources/ResourceFormat.h"

#include <cstring>
#include <new>
#include <zlib.h>

using namespace ResourceFormat;

namespace Arvo
{
namespace Resource
{

void CResourceStore::clear()
{
    items.clear();
    delete[] payload;
    payload = nullptr;
}

// blob must be writable, as its payload bytes are changed in place. A payload that fails to
// inflate still returns 0, with no items, so callers should look at getNumResources() as well.
int CResourceStore::loadResources(uint8_t* blob, uint64_t length)
{
    clear();
    if (!blob || length < static_cast<uint64_t>(kLegacyHeaderSize) ||
        std::memcmp(blob, kLegacyMagic, sizeof(kLegacyMagic)) != 0)
        return 2;
    const int64_t payloadOffset = readInt32(blob + 12);
    const int64_t limit = readInt32(blob + 16);
    const bool compressed = readInt32(blob + 20) != 0;
    const int64_t payloadLength = readInt32(blob + 24);
    const int64_t unpackedLength = readInt32(blob + 28);
    // The fields are 32-bit values held in 64 bits, so the sum cannot overflow, and the sign tests
    // come first to keep the cast meaningful.
    if (payloadOffset < 0 || payloadLength < 0 || unpackedLength < 0 || limit > kLegacyLimit ||
        static_cast<uint64_t>(payloadOffset + payloadLength) > length)
        return 2;
    // A payload that cannot fit its declared unpacked size is damage, not something to copy past.
    if (compressed ? unpackedLength > payloadLength * 1032 + 1024 : payloadLength > unpackedLength) return 2;

    payload = new (std::nothrow) uint8_t[static_cast<size_t>(unpackedLength) + 1];
    if (!payload) return 0;
    uint8_t* source = blob + payloadOffset;
    legacyUnscramble(source, static_cast<size_t>(payloadLength));
    uint64_t available = 0;
    if (compressed)
    {
        uLongf out = static_cast<uLongf>(unpackedLength);
        if (uncompress(payload, &out, source, static_cast<uLong>(payloadLength)) != Z_OK) return 0;
        // The walk is bounded by the bytes really produced, not by the declared size, so it stays
        // out of uninitialised memory.
        available = out;
    }
    else
    {
        std::memcpy(payload, source, static_cast<size_t>(payloadLength));
        available = static_cast<uint64_t>(payloadLength);
    }

    uint64_t position = 0;
    // Each advance is checked against the bytes left, so position stays within available and the
    // subtraction cannot wrap.
    while (available - position >= static_cast<uint64_t>(kChunkHeaderSize))
    {
        const uint8_t* chunk = payload + position;
        const int64_t step = readInt32(chunk + kChunkStepOffset);
        const int64_t chunkLimit = readInt32(chunk + kChunkLimitOffset);
        const int64_t dataLength = readInt32(chunk + kChunkLengthOffset);
        // The step must at least cover the chunk header, or the walk would stand still or overlap.
        if (std::memcmp(chunk, kChunkMagic, sizeof(kChunkMagic)) != 0 || chunkLimit > kLegacyLimit ||
            step < kChunkHeaderSize || dataLength < 0 ||
            static_cast<uint64_t>(step + dataLength) > available - position)
            break;
        ResourceItem item;
        std::memset(item.name, 0, sizeof(item.name));
        const char* name = reinterpret_cast<const char*>(chunk + kChunkNameOffset);
        size_t n = 0;
        // Stopping at 255 leaves the last zeroed byte as terminator.
        while (n < 255 && name[n] != 0)
            ++n;
        std::memcpy(item.name, name, n);
        item.data = chunk + kChunkHeaderSize;
        item.length = dataLength;
        items.push_back(item);
        position += static_cast<uint64_t>(step + dataLength);
    }
    return 0;
}

// The first match wins among duplicates. An empty entry also returns 0, but with data set, so test
// data to tell it from an absent one.
int64_t CResourceStore::getResource(const char* name, const uint8_t*& data) const
{
    data = nullptr;
    if (!name) return 0;
    for (const ResourceItem& item : items)
    {
        if (std::strncmp(item.name, name, 255) == 0)
        {
            data = item.data;
            return item.length;
        }
    }
    return 0;
}

const ResourceItem* CResourceStore::getResourceName(int index) const
{
    if (index < 0 || index >= getNumResources()) return nullptr;
    return &items[static_cast<size_t>(index)];
}

} // namespace Resource
} // namespace Arvo
