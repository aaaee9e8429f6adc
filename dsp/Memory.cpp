/*
 * Hands out heap memory from two separate sources: the IPP allocator behind the plain float
 * buffers and byte blocks, and an aligned layer over malloc that CFloatBuffer uses. A block must
 * go back through the release function of its own source. Refused or failed requests give null.
 */
#include "dsp/Memory.h"

#include "core/threads/Atomic.h"
#include "platform/ipp/IppsMemory.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace DSP
{

void CReferencedObject::addRef()
{
    Arvo::AtomicIncrement(refCount);
}

bool CReferencedObject::releaseRef()
{
    if (Arvo::AtomicDecrement(refCount) == 1)
    {
        // The count starts at 1 for the creator, so the object must come from new, and the caller
        // must not touch it after a true answer.
        delete this;
        return true;
    }
    return false;
}

namespace MEMORY
{

float* getEmptyBufferFloat(long n)
{
    if (n < 1 || n > INT_MAX) return nullptr;
    float* buffer = ippsMalloc_32f(static_cast<int>(n));
    if (buffer) ippsZero_32f(buffer, static_cast<int>(n));
    return buffer;
}

void getEmptyBufferFloat(float*& buffer, long n)
{
    float* fresh = getEmptyBufferFloat(n);
    // The old buffer goes even when the new one failed, so the variable then holds null and not a
    // freed address.
    freeBuffer(buffer);
    buffer = fresh;
}

void freeBuffer(float* buffer)
{
    if (buffer) ippsFree(buffer);
}

void clearBuffer(float* buffer, long n)
{
    if (buffer && n > 0) std::memset(buffer, 0, static_cast<size_t>(n) * sizeof(float));
}

void* resizeDSPMemory(void* old, long bytes)
{
    freeDSPMemory(old);
    if (bytes < 1 || bytes > INT_MAX) return nullptr;
    return ippsMalloc_8u(static_cast<int>(bytes));
}

void freeDSPMemory(void* block)
{
    if (block) ippsFree(block);
}

void* aligned_malloc(long bytes, long alignment)
{
    if (alignment < 2) alignment = 1;
    if ((alignment & (alignment - 1)) != 0 || bytes < 0) return nullptr;
    const size_t extra = static_cast<size_t>(alignment) + 8;
    if (static_cast<size_t>(bytes) > SIZE_MAX - extra) return nullptr;
    auto* start = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes) + extra));
    if (!start) return nullptr;
    // The start of the heap block sits in the 8 bytes just below the aligned address.
    const uintptr_t mask = static_cast<uintptr_t>(alignment) - 1;
    // With alignment 16, a start of 0x1010 gives 0x1020 with the slot at 0x1018; a start of 0x1008
    // gives 0x1010, and the slot is the start itself.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(start) + 8 + mask) & ~mask;
    void* result = reinterpret_cast<void*>(aligned);
    std::memcpy(static_cast<unsigned char*>(result) - 8, &start, sizeof(start));
    return result;
}

void aligned_free(void* block)
{
    if (!block) return;
    void* start;
    std::memcpy(&start, static_cast<unsigned char*>(block) - 8, sizeof(start));
    std::free(start);
}

CFloatBuffer::CFloatBuffer(long n)
{
    // The limit keeps the byte count within a long. A refused size leaves data null and size 0,
    // which clear and the destructor accept.
    if (n < 1 || n > LONG_MAX / static_cast<long>(sizeof(float))) return;
    data = static_cast<float*>(aligned_malloc(n * static_cast<long>(sizeof(float)), 16));
    if (data)
    {
        size = n;
        clear();
    }
}

CFloatBuffer::~CFloatBuffer()
{
    aligned_free(data);
}

void CFloatBuffer::clear()
{
    clearBuffer(data, size);
}

} // namespace MEMORY
} // namespace DSP
