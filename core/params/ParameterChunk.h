#pragma once
// The "ppCh" parameter block: a 48-byte header and zlib-compressed 64-byte records (id, value,
// minimum, maximum), all integers 32-bit little-endian. It comes back from hosts and preset files, so
// the reader trusts nothing in it: every size is checked against the data before anything is used.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Arvo
{

constexpr size_t kChunkTagSize = 20;
constexpr size_t kChunkHeaderSize = 48;
constexpr size_t kChunkRecordSize = 64;
constexpr size_t kChunkIdSize = 52; // 51 characters and the terminator
constexpr int32_t kChunkVersion = 4096;
// Far above any effect's parameter count; bounds what a hostile header can make us allocate.
constexpr uint32_t kChunkMaxRecords = 65536;

struct ParameterChunkRecord
{
    char id[kChunkIdSize]; // always terminated
    float value;
    float minimum;
    float maximum;
};

struct ParameterChunkLimits
{
    bool checkVersion = true;
    int64_t lowestVersion = 0;
    int64_t highestVersion = 0xFFFFFF;
};

// Writes one raw record; an id longer than 51 characters is cut so it never reaches the values.
void encodeParameterRecord(unsigned char* record, const char* id, float value, float minimum, float maximum);

// Builds header and payload from 64·count raw bytes into out; returns the chunk length, 0 when
// compression fails (out is then empty).
size_t writeParameterChunk(const char* tag, const unsigned char* raw, uint32_t count, bool compress,
                           std::vector<unsigned char>& out);

// Finds the first tag in the data and validates the whole chunk behind it. On success fills records
// and returns true; on any inconsistency returns false and leaves records empty.
bool parseParameterChunk(const unsigned char* data, size_t length, const char* tag,
                         const ParameterChunkLimits& limits, std::vector<ParameterChunkRecord>& records);

} // namespace Arvo
