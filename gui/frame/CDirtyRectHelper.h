#pragma once
// A fixed array of rectangles: the frame's dirty lists. Appending never allocates; a full array
// drops the rectangle (the frame turns that into a whole-window repaint before it happens).

#include "graphics/base/CRect.h"

namespace Pavo
{

class CDirtyRectHelper
{
public:
    static constexpr int kDefaultCapacity = 64;

    explicit CDirtyRectHelper(int capacity = kDefaultCapacity);
    virtual ~CDirtyRectHelper();
    CDirtyRectHelper(const CDirtyRectHelper&) = delete;
    CDirtyRectHelper& operator=(const CDirtyRectHelper&) = delete;

    void push_back(const CRect& rect);
    void clear() { count = 0; }
    int size() const { return count; }
    int getCapacity() const { return capacity; }
    bool full() const { return count >= capacity; }
    const CRect& operator[](int index) const { return items[index]; }
    // Main thread: grows to the other's capacity first when smaller, then copies its items.
    void copyFrom(const CDirtyRectHelper& other);

private:
    CRect* items;
    int capacity;
    int count = 0;
};

} // namespace Pavo
