#pragma once
// Counter steps with a full barrier; each returns the value the counter had before.

namespace Arvo
{

inline int AtomicIncrement(int volatile& counter)
{
    return __atomic_fetch_add(const_cast<int*>(&counter), 1, __ATOMIC_SEQ_CST);
}

inline int AtomicDecrement(int volatile& counter)
{
    return __atomic_fetch_sub(const_cast<int*>(&counter), 1, __ATOMIC_SEQ_CST);
}

} // namespace Arvo
