/*
 * Manages the array behind a bounded rectangle list.
 */
#include "gui/frame/CDirtyRectHelper.h"

namespace Pavo
{

// A capacity below 1 becomes 1, so the array is never empty.
CDirtyRectHelper::CDirtyRectHelper(int cap) : items(new CRect[cap > 0 ? cap : 1]()), capacity(cap > 0 ? cap : 1) {}

CDirtyRectHelper::~CDirtyRectHelper()
{
    delete[] items;
}

void CDirtyRectHelper::push_back(const CRect& rect)
{
    if (count < capacity) items[count++] = rect;
}

void CDirtyRectHelper::copyFrom(const CDirtyRectHelper& other)
{
    if (capacity < other.capacity)
    {
        // The old items need no saving, because the copy below overwrites the whole list.
        delete[] items;
        items = new CRect[other.capacity]();
        capacity = other.capacity;
        count = 0;
    }
    for (int i = 0; i < other.count; ++i)
        items[i] = other.items[i];
    count = other.count;
}

} // namespace Pavo
