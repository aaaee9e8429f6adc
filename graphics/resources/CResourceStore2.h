#pragma once
// Reader of "RESOURCE2" blobs: the index is inflated once, entries are unpacked into fresh buffers.
// The blob is read in place and must outlive the store.

#include <cstdint>
#include <vector>

class CResourceStore2
{
public:
    struct Entry
    {
        char name[256];
        int32_t size;         // length once unpacked
        int32_t packedLength; // > 0: zlib stream of this many bytes; <= 0: stored
        int32_t offset;       // from the data start
    };

    // Main thread. A blob that is not RESOURCE2, or whose index does not fit it, gives an empty store.
    CResourceStore2(const uint8_t* blob, uint64_t length);
    ~CResourceStore2();
    CResourceStore2(const CResourceStore2&) = delete;
    CResourceStore2& operator=(const CResourceStore2&) = delete;

    int getNumResources() const { return static_cast<int>(entries.size()); }
    const char* getResourceName(int index) const;
    // A new buffer the caller owns until freeResource; null (length 0) when missing or damaged.
    // An empty store leaves length untouched.
    uint8_t* getResource(const char* name, int64_t& length);
    // Ignores buffers that are not out (so a second release is harmless).
    void freeResource(uint8_t* buffer);

    bool isEmpty() const { return dataStart == nullptr; }

private:
    bool readIndex();

    std::vector<Entry> entries;
    const uint8_t* dataStart = nullptr;
    uint64_t dataLength = 0; // bytes from the data start to the end of the blob
    const uint8_t* blob;
    uint64_t blobLength;
    std::vector<uint8_t*> liveBuffers;
};
