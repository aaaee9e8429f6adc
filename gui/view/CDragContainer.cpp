/*
 * Frees the bytes handed out last and otherwise acts as an empty drag: reading ends at once and no
 * index has a type.
 */
#include "gui/view/CDragContainer.h"

namespace Pavo
{

CDragContainer::~CDragContainer()
{
    delete[] lastItem;
}

void* CDragContainer::first(long& size, long& type)
{
    iterator = 0;
    return next(size, type);
}

void* CDragContainer::next(long& size, long& type)
{
    delete[] lastItem;
    lastItem = nullptr;
    size = 0;
    type = kDragTypeEnd;
    return nullptr;
}

long CDragContainer::getType(long) const
{
    return kDragTypeNone;
}

} // namespace Pavo
