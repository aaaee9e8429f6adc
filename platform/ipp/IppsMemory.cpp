/*
 * Hands out 64-byte aligned blocks and offers fill and copy helpers that check pointers and
 * lengths before touching memory. The typed allocators share one routine, which also counts its
 * successes in an atomic counter, and one free function serves all the types. New blocks are
 * uninitialised until the caller fills them.
 */
#include "platform/ipp/IppsMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t kAlignment = 64;
// Freeing does not lower this, so it is a running total of blocks handed out, not of blocks in
// use. Relaxed order is enough because the count guards no other data.
std::atomic<long> allocations{0};

void* alignedBlock(int len, size_t elementSize)
{
    // Stops a negative length before the cast below would turn it into a huge size_t; zero gives
    // null as well.
    if (len < 1) return nullptr;
    void* p = nullptr;
    if (posix_memalign(&p, kAlignment, static_cast<size_t>(len) * elementSize) != 0) return nullptr;
    allocations.fetch_add(1, std::memory_order_relaxed);
    return p;
}
} // namespace

long Zh::Ipp::allocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

Ipp8u* ippsMalloc_8u(int len)
{
    return static_cast<Ipp8u*>(alignedBlock(len, 1));
}
Ipp32f* ippsMalloc_32f(int len)
{
    return static_cast<Ipp32f*>(alignedBlock(len, sizeof(Ipp32f)));
}
Ipp32fc* ippsMalloc_32fc(int len)
{
    return static_cast<Ipp32fc*>(alignedBlock(len, sizeof(Ipp32fc)));
}
Ipp64f* ippsMalloc_64f(int len)
{
    return static_cast<Ipp64f*>(alignedBlock(len, sizeof(Ipp64f)));
}
void ippsFree(void* ptr)
{
    // Blocks from posix_memalign are released with plain free, which also accepts null.
    std::free(ptr);
}

IppStatus ippsZero_8u(Ipp8u* pDst, int len)
{
    // The pointer is tested first, so null with length 0 reports the pointer error.
    if (!pDst) return ippStsNullPtrErr;
    if (len < 1) return ippStsSizeErr;
    std::memset(pDst, 0, static_cast<size_t>(len));
    return ippStsNoErr;
}

IppStatus ippsZero_32f(Ipp32f* pDst, int len)
{
    if (!pDst) return ippStsNullPtrErr;
    if (len < 1) return ippStsSizeErr;
    std::memset(pDst, 0, static_cast<size_t>(len) * sizeof(Ipp32f));
    return ippStsNoErr;
}

IppStatus ippsZero_32fc(Ipp32fc* pDst, int len)
{
    if (!pDst) return ippStsNullPtrErr;
    if (len < 1) return ippStsSizeErr;
    std::memset(pDst, 0, static_cast<size_t>(len) * sizeof(Ipp32fc));
    return ippStsNoErr;
}

IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len)
{
    if (!pDst) return ippStsNullPtrErr;
    if (len < 1) return ippStsSizeErr;
    for (int i = 0; i < len; ++i)
        pDst[i] = val;
    return ippStsNoErr;
}

IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len)
{
    if (!pSrc || !pDst) return ippStsNullPtrErr;
    if (len < 1) return ippStsSizeErr;
    // memmove allows overlap, so a buffer can be shifted along itself.
    std::memmove(pDst, pSrc, static_cast<size_t>(len));
    return ippStsNoErr;
}

IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    if (!pSrc || !pDst) return ippStsNullPtrErr;
    if (len < 1) return ippStsSizeErr;
    // memmove: a caller passing the same buffer twice must not hit undefined behaviour.
    std::memmove(pDst, pSrc, static_cast<size_t>(len) * sizeof(Ipp32f));
    return ippStsNoErr;
}

IppStatus ippsCopy_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, int len)
{
    if (!pSrc || !pDst) return ippStsNullPtrErr;
    if (len < 1) return ippStsSizeErr;
    std::memmove(pDst, pSrc, static_cast<size_t>(len) * sizeof(Ipp32fc));
    return ippStsNoErr;
}

IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    return ippsCopy_32f(pSrc, pDst, len);
}
