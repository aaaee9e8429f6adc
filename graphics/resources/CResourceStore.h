#pragma once
// Reader of the older "resource" blobs: one scrambled, optionally compressed payload of "Rcnk" chunks.

#include <cstdint>
#include <vector>

namespace Arvo
{
namespace Resource
{

struct ResourceItem
{
    char name[256];
    const uint8_t* data; // inside the store's unpacked payload
    int64_t length;
};

class CResourceStore
{
public:
    CResourceStore() = default;
    ~CResourceStore() { clear(); }
    CResourceStore(const CResourceStore&) = delete;
    CResourceStore& operator=(const CResourceStore&) = delete;

    void init() { clear(); }
    void clear();
    // Main thread. Unscrambles blob in place; 2 when the header is rejected, else 0 (items as found).
    int loadResources(uint8_t* blob, uint64_t length);
    // The data length, with data pointing into the store; 0 and null when absent.
    int64_t getResource(const char* name, const uint8_t*& data) const;
    const ResourceItem* getResourceName(int index) const;
    int getNumResources() const { return static_cast<int>(items.size()); }

private:
    std::vector<ResourceItem> items;
    uint8_t* payload = nullptr;
};

} // namespace Resource
} // namespace Arvo
