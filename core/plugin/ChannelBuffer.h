#pragma once
// An N-channel float buffer with its own lock, which only its users take (tryLock / unlockBuffer).

#include "core/threads/CriticalSection.h"

#include <cstdint>

namespace Arvo
{

class CNChannelBuffer
{
public:
    CNChannelBuffer() = default;
    virtual ~CNChannelBuffer();
    CNChannelBuffer(const CNChannelBuffer&) = delete;
    CNChannelBuffer& operator=(const CNChannelBuffer&) = delete;

    // Set-up only (allocates): length first, channel count second.
    bool alloc(uint64_t length, uint64_t channels);
    void free();
    // Audio thread: copy the smaller of both channel counts, at most the buffer's length.
    void copy_from(float** channels, uint64_t count, uint64_t frames);
    void copy_to(float** channels, uint64_t count, uint64_t frames) const;

    // Any thread, never waits.
    bool tryLock() { return lock_.tryEnter(); }
    void unlockBuffer() { lock_.leave(); }

    float** getChannels() { return channels_; }
    float* getChannel(uint64_t i) { return i < count_ ? channels_[i] : nullptr; }
    uint64_t getChannelCount() const { return count_; }
    uint64_t getLength() const { return length_; }

private:
    float** channels_ = nullptr;
    uint64_t count_ = 0;
    uint64_t length_ = 0;
    Core::Threads::CriticalSection lock_;
};

} // namespace Arvo
