// Any bytes as a resource blob: both readers must stay inside the input and never crash.

#include "graphics/resources/CResourceStore.h"
#include "graphics/resources/CResourceStore2.h"
#include "graphics/resources/Resources.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Walks fuzz input through three resource readers in turn, each time asking for the count, then a
// name by index, then the data behind that name. The two store objects also read the last byte of
// what they hand back, so a length larger than the real block trips a memory checker.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exact-size copies, so that any read past the end is caught.
    std::vector<uint8_t> blob(data, data + size);
    {
        CResourceStore2 store(blob.data(), blob.size());
        for (int i = 0; i < store.getNumResources(); ++i)
        {
            int64_t length = 0;
            uint8_t* b = store.getResource(store.getResourceName(i), length);
            if (b && length > 0)
            {
                // Volatile keeps the compiler from dropping the read; the length test above
                // matters because length - 1 would otherwise land before the block.
                volatile uint8_t sink = b[length - 1];
                (void)sink;
            }
            store.freeResource(b);
        }
    }
    {
        std::vector<uint8_t> copy(data, data + size);
        Arvo::Resource::CResourceStore legacy;
        legacy.loadResources(copy.data(), copy.size());
        for (int i = 0; i < legacy.getNumResources(); ++i)
        {
            const uint8_t* p = nullptr;
            const int64_t length = legacy.getResource(legacy.getResourceName(i)->name, p);
            if (p && length > 0)
            {
                volatile uint8_t sink = p[length - 1];
                (void)sink;
            }
        }
    }
    // These functions share state set by this call, so the pass ends with FreeResources while blob
    // is still alive.
    SetResourcePtr(blob.data(), blob.size());
    for (int i = 0; i < GetNumberOfResources(); ++i)
    {
        uint64_t length = 0;
        closeResource(GetResource(GetResourceName(i), length));
    }
    FreeResources();
    return 0;
}
