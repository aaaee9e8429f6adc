/*
 * Serves named entries from a blob with a compressed index. The constructor inflates and checks
 * that index once through readIndex; getResource then looks a name up and returns a fresh unpacked
 * copy. The blob itself is not copied, so it must outlive the store. Returned buffers are recorded
 * in liveBuffers and belong to the store until freeResource or the destructor deletes them.
 */
#include "graphics/resources/CResourceStore2.h"

#include "graphics/resources/ResourceFormat.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <zlib.h>

using namespace ResourceFormat;

namespace
{

// No zlib stream inflates by more than about 1032:1; a declared size beyond that is damage, and
// refusing it keeps a forged length from allocating gigabytes.
int64_t maxInflated(int64_t packed)
{
    // For example, 100 packed bytes may declare at most 100 * 1032 + 1024 = 104224.
    return packed * 1032 + 1024;
}

} // namespace

CResourceStore2::CResourceStore2(const uint8_t* b, uint64_t length) : blob(b), blobLength(length)
{
    // readIndex can fail after filling some entries, so a rejected index is wiped as a whole and
    // the store behaves as empty.
    if (!readIndex())
    {
        entries.clear();
        dataStart = nullptr;
        dataLength = 0;
    }
}

bool CResourceStore2::readIndex()
{
    if (!blob || blobLength < static_cast<uint64_t>(kHeaderSize) ||
        std::memcmp(blob, kMagic2, kMagicCompare) != 0)
        return false;
    // Every field is checked against the blob: the index is outside input like any file.
    const int64_t indexOffset = readInt32(blob + kHeaderIndexOffset);
    if (indexOffset < 0 || static_cast<uint64_t>(indexOffset) + kIndexHeaderSize > blobLength) return false;
    const uint8_t* index = blob + indexOffset;
    const int64_t dataOffset = readInt32(index + kIndexDataOffset);
    const int64_t unpackedLength = readInt32(index + kIndexUnpackedLength);
    const int64_t packedLength = readInt32(index + kIndexPackedLength);
    const int64_t count = readInt32(index + kIndexCount);
    if (dataOffset < 0 || unpackedLength < 0 || packedLength <= 0 || count < 0) return false;
    if (static_cast<uint64_t>(indexOffset) + kIndexHeaderSize + packedLength > blobLength) return false;
    if (static_cast<uint64_t>(indexOffset) + dataOffset > blobLength) return false;
    // Bounds the allocation below and refuses a count whose records could not fit the index. The
    // test is repeated on the real inflated length, since a stream may produce less than it
    // declares.
    if (unpackedLength > maxInflated(packedLength) || count * kEntrySize > unpackedLength + kIndexSlack)
        return false;

    const uLongf capacity = static_cast<uLongf>(unpackedLength + kIndexSlack);
    uint8_t* inflated = new (std::nothrow) uint8_t[capacity];
    if (!inflated) return false;
    uLongf inflatedLength = capacity;
    const int result =
        uncompress(inflated, &inflatedLength, index + kIndexHeaderSize, static_cast<uLong>(packedLength));
    bool ok = result == Z_OK && static_cast<int64_t>(inflatedLength) >= count * kEntrySize;

    // Entry offsets count from here, and the data area runs to the end of the blob.
    dataStart = blob + indexOffset + dataOffset;
    dataLength = blobLength - static_cast<uint64_t>(indexOffset + dataOffset);
    if (ok) entries.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; ok && i < count; ++i)
    {
        const uint8_t* record = inflated + i * kEntrySize;
        Entry e;
        std::memcpy(e.name, record, sizeof(e.name));
        e.size = readInt32(record + kEntryUnpackedSize);
        e.packedLength = readInt32(record + kEntryPackedLength);
        e.offset = readInt32(record + kEntryOffset);
        // A positive packedLength marks a compressed entry; otherwise size bytes are stored as
        // they are, so the range check uses whichever length is really read.
        const int64_t span = e.packedLength > 0 ? e.packedLength : e.size;
        // The terminator test lets getResource use strcmp on the name without running past it.
        ok = std::memchr(e.name, 0, sizeof(e.name)) != nullptr && e.size >= 0 && e.offset >= 0 &&
             static_cast<uint64_t>(e.offset) + static_cast<uint64_t>(span) <= dataLength &&
             (e.packedLength <= 0 || e.size <= maxInflated(e.packedLength));
        if (ok) entries.push_back(e);
    }
    delete[] inflated;
    return ok;
}

CResourceStore2::~CResourceStore2()
{
    for (uint8_t* b : liveBuffers)
        delete[] b;
}

const char* CResourceStore2::getResourceName(int index) const
{
    if (index < 0 || index >= getNumResources()) return nullptr;
    return entries[static_cast<size_t>(index)].name;
}

// Duplicate names resolve to the first entry, and each call makes a separate copy.
uint8_t* CResourceStore2::getResource(const char* name, int64_t& length)
{
    if (!dataStart) return nullptr;
    const Entry* found = nullptr;
    if (name)
    {
        for (const Entry& e : entries)
        {
            if (std::strcmp(e.name, name) == 0)
            {
                found = &e;
                break;
            }
        }
    }
    length = 0;
    if (!found) return nullptr;
    const size_t capacity = static_cast<size_t>(found->size) + 20;
    uint8_t* buffer = new (std::nothrow) uint8_t[capacity];
    if (!buffer) return nullptr;
    const uint8_t* source = dataStart + found->offset;
    if (found->packedLength > 0)
    {
        // The capacity caps what zlib may write: a stream inflating past the declared size plus 20
        // fails and gives null. length reports the bytes produced, not the declared size.
        uLongf out = static_cast<uLongf>(capacity);
        if (uncompress(buffer, &out, source, static_cast<uLong>(found->packedLength)) != Z_OK)
        {
            delete[] buffer;
            return nullptr;
        }
        length = static_cast<int64_t>(out);
    }
    else
    {
        std::memcpy(buffer, source, static_cast<size_t>(found->size));
        // The pattern is applied to the copy, so the blob stays unchanged and the entry can be
        // read again.
        xorPattern(buffer, static_cast<size_t>(found->size), kStoredPattern);
        length = found->size;
    }
    liveBuffers.push_back(buffer);
    return buffer;
}

void CResourceStore2::freeResource(uint8_t* buffer)
{
    // Only pointers still on the list are deleted; others, null included, are ignored.
    auto it = std::find(liveBuffers.begin(), liveBuffers.end(), buffer);
    if (it == liveBuffers.end()) return;
    liveBuffers.erase(it);
    delete[] buffer;
}
