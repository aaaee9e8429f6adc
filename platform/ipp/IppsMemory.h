#pragma once
// Aligned allocation and block fills. Allocation: any thread but the audio thread.
// Zero/set/copy/move: any thread, never allocate or lock.

#include "platform/ipp/IppTypes.h"

// Every block is aligned to 64 bytes; lengths below 1 give null. Free with ippsFree.
Ipp8u* ippsMalloc_8u(int len);
Ipp32f* ippsMalloc_32f(int len);
Ipp32fc* ippsMalloc_32fc(int len);
Ipp64f* ippsMalloc_64f(int len);
void ippsFree(void* ptr);

IppStatus ippsZero_8u(Ipp8u* pDst, int len);
IppStatus ippsZero_32f(Ipp32f* pDst, int len);
IppStatus ippsZero_32fc(Ipp32fc* pDst, int len);
IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len);
IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len);
IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
IppStatus ippsCopy_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, int len);
// Move allows source and destination to overlap.
IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);

namespace Zh::Ipp
{
// How many blocks the allocator above has handed out since the process started (any thread):
// tests use it to prove that processing allocates nothing.
long allocationCount();
} // namespace Zh::Ipp
