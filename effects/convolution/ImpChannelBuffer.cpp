/*
 * Manages an array of separately allocated float channels, where free() returns the object to its
 * empty state and alloc() both starts from that state and falls back to it.
 */
#include "effects/convolution/ImpChannelBuffer.h"

#include "platform/ipp/IppsMemory.h"

#include <climits>
#include <cstddef>
#include <new>
#include <utility>

CImpChannelBuffer::~CImpChannelBuffer()
{
    free();
}

bool CImpChannelBuffer::alloc(long length, int channels)
{
    free();
    // A zero length succeeds with an empty buffer; a length above INT_MAX is refused because it is
    // cast to int for the ipps calls.
    if (length < 1 || channels < 1 || length > INT_MAX) return length == 0 && channels >= 0;
    channels_ = new (std::nothrow) float*[std::size_t(channels)]();
    if (!channels_) return false;
    // Set before the loop so that free() also releases the channels of an allocation that fails
    // midway; those not reached are still null.
    count_ = channels;
    length_ = length;
    for (int i = 0; i < channels; ++i)
    {
        channels_[i] = ippsMalloc_32f(int(length));
        if (!channels_[i])
        {
            free();
            return false;
        }
        ippsZero_32f(channels_[i], int(length));
    }
    return true;
}

void CImpChannelBuffer::clear()
{
    for (int i = 0; i < count_; ++i)
        if (channels_[i]) ippsZero_32f(channels_[i], int(length_));
}

void CImpChannelBuffer::free()
{
    for (int i = 0; i < count_; ++i)
        ippsFree(channels_[i]);
    delete[] channels_;
    channels_ = nullptr;
    count_ = 0;
    length_ = 0;
}

void CImpChannelBuffer::swap(CImpChannelBuffer& other)
{
    std::swap(channels_, other.channels_);
    std::swap(count_, other.count_);
    std::swap(length_, other.length_);
}
