/*
 * Packs fixed-size parameter records into a tagged chunk, compressed with zlib on request, and
 * reads such chunks back. For writing, encodeParameterRecord fills one record, and
 * writeParameterChunk puts a header before the joined records. For reading, parseParameterChunk
 * finds the tag, checks the header's sizes before relying on them, unpacks the payload and hands
 * out records only when all of them are valid. Numbers are stored low byte first at fixed offsets,
 * whatever the machine's own order.
 */
#include "core/params/ParameterChunk.h"

#include <cstring>
#include <zlib.h>

namespace Arvo
{
namespace
{

void put32(unsigned char* p, uint32_t v)
{
    // 0x01020304 is stored as 04 03 02 01; get32 reverses this.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t get32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void putFloat(unsigned char* p, float v)
{
    uint32_t bits;
    // memcpy takes over the float's bit pattern unchanged, where a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &v, sizeof bits);
    put32(p, bits);
}

float getFloat(const unsigned char* p)
{
    uint32_t bits = get32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The tag must stand as a terminated text: "ppCh" followed by a zero byte, all inside the data.
const unsigned char* findTag(const unsigned char* data, size_t length, const char* tag)
{
    const size_t tagLength = std::strlen(tag);
    if (length < tagLength + 1) return nullptr;
    // The tag may start at any offset, so bytes in front of the chunk are skipped and the first
    // match wins. The bound keeps the byte after the tag inside the data as well.
    for (size_t at = 0; at + tagLength + 1 <= length; ++at)
        if (std::memcmp(data + at, tag, tagLength) == 0 && data[at + tagLength] == 0) return data + at;
    return nullptr;
}

} // namespace

void encodeParameterRecord(unsigned char* record, const char* id, float value, float minimum, float maximum)
{
    // Clearing the field and copying at most kChunkIdSize - 1 bytes leaves a zero at the end of
    // even a cut id; parseParameterChunk rejects ids without one.
    std::memset(record, 0, kChunkIdSize);
    if (id) std::memcpy(record, id, strnlen(id, kChunkIdSize - 1));
    putFloat(record + 52, value);
    putFloat(record + 56, minimum);
    putFloat(record + 60, maximum);
}

size_t writeParameterChunk(const char* tag, const unsigned char* raw, uint32_t count, bool compress,
                           std::vector<unsigned char>& out)
{
    const uLong rawSize = static_cast<uLong>(count) * kChunkRecordSize;
    // compressBound: level 9 can then never run out of room, even on records that do not compress.
    const uLong capacity = compressBound(rawSize);
    out.assign(kChunkHeaderSize + capacity, 0);
    unsigned char* h = out.data();
    // strncpy fills the rest of the field with zeros, which supplies the zero byte findTag looks
    // for as long as the tag is shorter than its field.
    std::strncpy(reinterpret_cast<char*>(h), tag, kChunkTagSize);
    put32(h + 20, kChunkHeaderSize);
    put32(h + 24, kChunkVersion);
    put32(h + 28, compress ? 1 : 0);
    put32(h + 36, static_cast<uint32_t>(rawSize));
    put32(h + 40, kChunkRecordSize);
    put32(h + 44, count);

    uLong stored = rawSize;
    if (compress)
    {
        uLongf written = capacity;
        if (compress2(h + kChunkHeaderSize, &written, raw, rawSize, 9) != Z_OK)
        {
            out.clear();
            return 0;
        }
        stored = written;
    }
    else if (rawSize > 0)
    {
        std::memcpy(h + kChunkHeaderSize, raw, rawSize);
    }
    // The stored size is known only after compression, so this field is filled in last and the
    // spare capacity is then cut off.
    put32(h + 32, static_cast<uint32_t>(stored));
    out.resize(kChunkHeaderSize + stored);
    return out.size();
}

bool parseParameterChunk(const unsigned char* data, size_t length, const char* tag,
                         const ParameterChunkLimits& limits, std::vector<ParameterChunkRecord>& records)
{
    records.clear();
    if (!data || !tag) return false;
    const unsigned char* h = findTag(data, length, tag);
    if (!h) return false;
    // Counted from the tag rather than from the start of data, since the header's sizes are
    // relative to h.
    const size_t available = length - static_cast<size_t>(h - data);
    if (available < kChunkHeaderSize) return false;

    const uint32_t headerSize = get32(h + 20);
    const int32_t version = static_cast<int32_t>(get32(h + 24));
    const bool compressed = get32(h + 28) != 0;
    const uint32_t storedSize = get32(h + 32);
    const uint32_t rawSize = get32(h + 36);
    const uint32_t recordSize = get32(h + 40);
    const uint32_t count = get32(h + 44);

    if (limits.checkVersion && (version < limits.lowestVersion || version > limits.highestVersion))
        return false;
    if (recordSize != kChunkRecordSize || count > kChunkMaxRecords) return false;
    // The 64-bit product cannot wrap, so a large count cannot pass by matching a small rawSize.
    // Together with the record limit this also bounds the allocation below.
    if (static_cast<uint64_t>(count) * kChunkRecordSize != rawSize) return false;
    // The payload starts behind the header as the header states it, and must lie inside the data.
    if (headerSize < kChunkHeaderSize || headerSize > available) return false;
    // The line above ensures headerSize <= available, so the subtraction cannot go below zero,
    // whereas adding two 32-bit sizes could wrap.
    if (storedSize > available - headerSize) return false;
    const unsigned char* payload = h + headerSize;

    std::vector<unsigned char> raw(rawSize);
    if (compressed)
    {
        uLongf produced = rawSize;
        uLong consumed = storedSize;
        unsigned char empty = 0;
        // An empty vector may give a null pointer, so a local byte is the destination when rawSize
        // is 0. A stream that yields fewer bytes than the header states is refused just like a
        // damaged one.
        int rc = uncompress2(rawSize ? raw.data() : &empty, &produced, payload, &consumed);
        if (rc != Z_OK || produced != rawSize) return false;
    }
    else
    {
        if (storedSize != rawSize) return false;
        if (rawSize) std::memcpy(raw.data(), payload, rawSize);
    }

    std::vector<ParameterChunkRecord> parsed(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const unsigned char* r = raw.data() + static_cast<size_t>(i) * kChunkRecordSize;
        if (!std::memchr(r, 0, kChunkIdSize)) return false; // an id must end inside its field
        std::memcpy(parsed[i].id, r, kChunkIdSize);
        parsed[i].value = getFloat(r + 52);
        parsed[i].minimum = getFloat(r + 56);
        parsed[i].maximum = getFloat(r + 60);
    }
    // Swapping only after the last record has passed means a failed parse leaves records empty, as
    // cleared at the start, and never half filled.
    records.swap(parsed);
    return true;
}

} // namespace Arvo
