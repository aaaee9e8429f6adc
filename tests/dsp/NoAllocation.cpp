/*
 * Replaces the global operator new and delete with malloc and free, adding one to a shared counter
 * per allocation. The array forms go through the scalar ones, so each request counts once. Frees
 * are not counted.
 */
#include "tests/dsp/NoAllocation.h"

#include <cstdlib>
#include <new>

std::atomic<long> ZhTest::gNewCount{0};

void* operator new(std::size_t size)
{
    ZhTest::gNewCount.fetch_add(1);
    // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ZhTest::gNewCount.fetch_add(1);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
