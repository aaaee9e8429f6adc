#pragma once
// The payload a drop handler receives: a platform drag reference and its items, read one by one.

#include "graphics/base/CBaseObject.h"

namespace Pavo
{

// Item types of a drag.
constexpr long kDragTypeFile = 0;
constexpr long kDragTypeText = 2;
constexpr long kDragTypeNone = -1;
constexpr long kDragTypeEnd = -2;

class CDragContainer : public CBaseObject
{
public:
    CDragContainer(void* platformDrag, long count) : platformDrag(platformDrag), nbItems(count) {}
    ~CDragContainer() override;

    // Main thread. The returned bytes stay valid until the next call or the container's end.
    virtual void* first(long& size, long& type);
    virtual void* next(long& size, long& type);
    virtual long getType(long index) const;
    virtual long getCount() const { return nbItems; }

protected:
    void* platformDrag;
    long nbItems;
    long iterator = 0;
    char* lastItem = nullptr;
};

} // namespace Pavo
