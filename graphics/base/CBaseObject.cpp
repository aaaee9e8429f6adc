#include "graphics/base/CBaseObject.h"

#include "core/threads/Atomic.h"

namespace Pavo
{

long CBaseObject::notify(CBaseObject*, const char*)
{
    return 0;
}

void CBaseObject::forget()
{
    // Decide from the value this decrement returned, never from a second read of the counter:
    // two threads forgetting at once then see different values and only one of them deletes.
    const int before = Arvo::AtomicDecrement(nbReference);
    if (before - 1 < 1) delete this;
}

void CBaseObject::remember()
{
    Arvo::AtomicIncrement(nbReference);
}

} // namespace Pavo
