/*
 * Keeps the selected blob behind two globals, one per blob format, and serves its entries by name
 * or index. SetResourcePtr picks the reader from the blob's first bytes; the lookups let
 * g_ResourceStore2 decide whenever it exists and use g_ResourceStore otherwise. FreeResources
 * drops both, so a lookup needs a new selection after it.
 */
#include "graphics/resources/Resources.h"

#include "graphics/resources/CResourceStore.h"
#include "graphics/resources/CResourceStore2.h"
#include "graphics/resources/ResourceFormat.h"

#include <cstring>
#include <new>

CResourceStore2* g_ResourceStore2 = nullptr;
Arvo::Resource::CResourceStore* g_ResourceStore = nullptr;

void SetResourcePtr(const void* blob, uint64_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(blob);
    // The length test comes first so that memcmp cannot read past a short blob: one of seven bytes
    // goes to the legacy branch uncompared.
    if (bytes && length >= ResourceFormat::kMagicCompare &&
        std::memcmp(bytes, ResourceFormat::kMagic2, ResourceFormat::kMagicCompare) == 0)
    {
        delete g_ResourceStore2; // a store still selected would otherwise leak with its buffers
        g_ResourceStore2 = new CResourceStore2(bytes, length);
        return;
    }
    if (!g_ResourceStore) g_ResourceStore = new Arvo::Resource::CResourceStore();
    g_ResourceStore->init();
    if (!bytes || length == 0) return;
    // The legacy reader unscrambles in place, so it works on a copy.
    uint8_t* copy = new (std::nothrow) uint8_t[length];
    if (!copy) return;
    std::memcpy(copy, bytes, length);
    g_ResourceStore->loadResources(copy, length);
    delete[] copy;
}

uint8_t* GetResource(const char* name, uint64_t& length)
{
    if (!name) return nullptr;
    uint8_t* result = nullptr;
    if (g_ResourceStore)
    {
        const uint8_t* data = nullptr;
        length = static_cast<uint64_t>(g_ResourceStore->getResource(name, data));
        result = const_cast<uint8_t*>(data);
    }
    if (g_ResourceStore2)
    {
        int64_t l = 0;
        result = g_ResourceStore2->getResource(name, l);
        // Derived from the pointer, so a failed lookup reports 0 and overwrites a length the
        // legacy store may have set above.
        length = result ? static_cast<uint64_t>(l) : 0;
    }
    return result;
}

void closeResource(void* buffer)
{
    // Only buffers of g_ResourceStore2 are released one by one; with just the legacy store this
    // call does nothing.
    if (g_ResourceStore2) g_ResourceStore2->freeResource(static_cast<uint8_t*>(buffer));
}

void FreeResources()
{
    delete g_ResourceStore2;
    g_ResourceStore2 = nullptr;
    delete g_ResourceStore;
    g_ResourceStore = nullptr;
}

int GetNumberOfResources()
{
    if (g_ResourceStore2) return g_ResourceStore2->getNumResources();
    if (g_ResourceStore) return g_ResourceStore->getNumResources();
    return -1;
}

const char* GetResourceName(int index)
{
    if (g_ResourceStore2) return g_ResourceStore2->getResourceName(index);
    if (g_ResourceStore)
    {
        const Arvo::Resource::ResourceItem* item = g_ResourceStore->getResourceName(index);
        return item ? item->name : nullptr;
    }
    return nullptr;
}
