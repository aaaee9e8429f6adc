#pragma once

// The convolution effect's own N-channel float buffer: aligned, zeroed channels, no lock (the
// core's Arvo::CNChannelBuffer has a lock and copies host channels).
// Main thread sizes it; the audio thread only reads and writes samples.
class CImpChannelBuffer
{
public:
    CImpChannelBuffer() = default;
    virtual ~CImpChannelBuffer();
    CImpChannelBuffer(const CImpChannelBuffer&) = delete;
    CImpChannelBuffer& operator=(const CImpChannelBuffer&) = delete;

    // Frees what it holds, then allocates `channels` zeroed channels of `length` floats; false (and
    // empty) when the memory cannot be had.
    bool alloc(long length, int channels);
    void clear();
    void free();
    // Exchanges the storage of two buffers; never allocates, so the audio thread may call it.
    void swap(CImpChannelBuffer& other);

    float* channel(int i) const { return channels_ && i >= 0 && i < count_ ? channels_[i] : nullptr; }
    float** channelPointers() const { return channels_; }
    int channelCount() const { return count_; }
    long length() const { return length_; }

private:
    float** channels_ = nullptr;
    int count_ = 0;
    long length_ = 0;
};
