// One input or output element of an Audio Unit: its stream format and the buffers the render path
// reads or fills. Buffers are sized on the main thread for the largest channel count a format may
// have and the maximum frames per slice, so a channel-count change never reallocates under the render
// thread; the channel count the render side reads is atomic.
#pragma once

#include "platform/au/AudioUnitTypes.h"

#include <atomic>
#include <vector>

namespace AUPlatform
{
// The most channels a stream format of ours may carry; what a unit accepts below it is its own rule.
constexpr std::uint32_t kMaxChannelsPerElement = 8;

struct ElementBufferList
{
    std::uint32_t mNumberBuffers = 0;
    AudioBuffer mBuffers[kMaxChannelsPerElement] = {};
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(this); }
};
static_assert(offsetof(ElementBufferList, mBuffers) == offsetof(AudioBufferList, mBuffers));

// The format every element starts with: 44.1 kHz, 32-bit float, packed, non-interleaved stereo.
AudioStreamBasicDescription canonicalFormat(Float64 sampleRate, std::uint32_t channels);
// Formats of ours: linear PCM, native 32-bit float, non-interleaved, 1 to kMaxChannelsPerElement
// channels, a finite positive rate.
bool isSupportedFormat(const AudioStreamBasicDescription& format);

class AUIOElement
{
public:
    AUIOElement();
    virtual ~AUIOElement() = default;

    // Main thread.
    const AudioStreamBasicDescription& GetStreamFormat() const { return format; }
    OSStatus SetStreamFormat(const AudioStreamBasicDescription& newFormat);
    // Main thread, not while rendering; false when out of memory (the old buffers stay).
    bool AllocateBuffers(std::uint32_t maxFrames);

    // Render thread.
    std::uint32_t channels() const { return channelCount.load(std::memory_order_acquire); }
    // Points the buffer list at the element's own memory for n frames (n within the allocation).
    AudioBufferList& PrepareBuffer(std::uint32_t frames);
    AudioBufferList& GetBufferList() { return *buffers.list(); }
    float* channelData(std::uint32_t channel) const;
    std::uint32_t allocatedFrames() const { return frames; }

private:
    AudioStreamBasicDescription format;
    std::atomic<std::uint32_t> channelCount{2};
    std::vector<float> memory;
    std::uint32_t frames = 0;
    ElementBufferList buffers;
};

class AUInputElement : public AUIOElement
{
public:
    // Main thread, while uninitialised.
    void SetInputCallback(const AURenderCallbackStruct& callback);
    void SetConnection(const AudioUnitConnection& connection);
    bool IsActive() const { return callback.inputProc != nullptr || connection.sourceAudioUnit != nullptr; }

    // Render thread: fills the element's buffers from the host's callback or the connected unit.
    OSStatus PullInput(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time, std::uint32_t bus,
                       std::uint32_t frames);

private:
    AURenderCallbackStruct callback{};
    AudioUnitConnection connection{};
};

class AUOutputElement : public AUIOElement
{
};
} // namespace AUPlatform
