/*
 * Allocates, frees and copies a table of equally long float channels. alloc() drops the old
 * contents first and ends either complete or empty, and the copies clip to what both sides have.
 * Nothing here takes the buffer's lock, so callers sharing it must hold it themselves.
 */
#include "core/plugin/ChannelBuffer.h"

#include "core/plugin/AudioMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Arvo
{

CNChannelBuffer::~CNChannelBuffer()
{
    free();
}

bool CNChannelBuffer::alloc(uint64_t length, uint64_t channels)
{
    free();
    if (channels == 0) return true;
    // The parentheses zero the table, so a failure partway leaves null, not garbage, in the slots
    // that free() walks.
    channels_ = new (std::nothrow) float*[channels]();
    if (!channels_) return false;
    // Set before the loop because free() relies on the count to release the channels already made.
    count_ = channels;
    length_ = length;
    for (uint64_t c = 0; c < channels; ++c)
    {
        channels_[c] = allocAudio(static_cast<long>(length));
        if (length > 0 && !channels_[c])
        {
            free();
            return false;
        }
    }
    return true;
}

void CNChannelBuffer::free()
{
    if (channels_)
    {
        for (uint64_t c = 0; c < count_; ++c)
            freeAudio(channels_[c]);
        delete[] channels_;
    }
    channels_ = nullptr;
    count_ = 0;
    length_ = 0;
}

void CNChannelBuffer::copy_from(float** channels, uint64_t count, uint64_t frames)
{
    if (!channels) return;
    // With 512 frames stored, a request for 1024 copies 512 and leaves the rest of the target
    // untouched.
    frames = std::min(frames, length_);
    for (uint64_t c = 0; c < std::min(count_, count); ++c)
        if (channels[c] && channels_[c]) std::memcpy(channels_[c], channels[c], frames * sizeof(float));
}

void CNChannelBuffer::copy_to(float** channels, uint64_t count, uint64_t frames) const
{
    if (!channels) return;
    frames = std::min(frames, length_);
    for (uint64_t c = 0; c < std::min(count_, count); ++c)
        if (channels[c] && channels_[c]) std::memcpy(channels[c], channels_[c], frames * sizeof(float));
}

} // namespace Arvo
