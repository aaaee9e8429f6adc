/*
 * Holds dropped data as strings and gives it out one by one through next() or describes it through
 * getType(); both depend on the kind and count fixed in the constructor.
 */
#include "platform/ui/common/DragItemContainer.h"

#include <cstring>

namespace PlatformUI
{

namespace
{
long countFor(DragItemContainer::Kind kind, size_t items)
{
    if (kind == DragItemContainer::Kind::Text) return items > 0 ? 1 : 0;
    if (kind == DragItemContainer::Kind::Files) return static_cast<long>(items);
    return 0;
}
} // namespace

// The base takes its count before the list is moved. Two texts give a count of 1, so the resize
// drops the second, and an empty list turns either kind into Kind::Empty.
DragItemContainer::DragItemContainer(Kind kind, std::vector<std::string> list)
    : CDragContainer(nullptr, countFor(kind, list.size())), itemKind(nbItems > 0 ? kind : Kind::Empty),
      items(std::move(list))
{
    items.resize(static_cast<size_t>(nbItems));
    platformDrag = this;
}

void* DragItemContainer::next(long& size, long& type)
{
    // This frees the buffer of the previous call, so its pointer must not be used after the next
    // one.
    delete[] lastItem;
    lastItem = nullptr;
    size = 0;
    type = Pavo::kDragTypeEnd;
    ++iterator;
    if (itemKind == Kind::Empty || iterator < 1 || iterator > nbItems) return nullptr;
    const std::string& item = items[static_cast<size_t>(iterator - 1)];
    // The closing NUL is copied but not counted: "abc" takes 4 bytes and reports 3.
    lastItem = new char[item.size() + 1];
    std::memcpy(lastItem, item.c_str(), item.size() + 1);
    size = static_cast<long>(item.size());
    type = itemKind == Kind::Text ? Pavo::kDragTypeText : Pavo::kDragTypeFile;
    return lastItem;
}

long DragItemContainer::getType(long index) const
{
    switch (itemKind)
    {
    case Kind::Text: return index == 0 ? Pavo::kDragTypeText : Pavo::kDragTypeEnd;
    case Kind::Files: return index >= 0 && index < nbItems ? Pavo::kDragTypeFile : Pavo::kDragTypeNone;
    default: return Pavo::kDragTypeNone;
    }
}

} // namespace PlatformUI
