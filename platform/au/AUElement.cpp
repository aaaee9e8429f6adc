/*
 * Keeps the stream format and sample memory of one input or output element, and fetches an input's
 * audio. A new format changes only the description and the channel count; AllocateBuffers lays out
 * memory for kMaxChannelsPerElement channels and has to run before audio is pulled, since
 * PullInput refuses more frames than were allocated. Each pull points the buffer list at that
 * memory through PrepareBuffer, lets the callback or connected unit fill it, and checks what came
 * back.
 */
#include "platform/au/AUElement.h"

#include "dsp/SampleRates.h"
#include "platform/au/AudioUnitProperties.h"
#include "platform/au/HostServices.h"

#include <cmath>
#include <new>

namespace AUPlatform
{
namespace
{
constexpr std::uint32_t kBytesPerSample = sizeof(float);
constexpr Float64 kHighestRate = 1.0e6;
} // namespace

AudioStreamBasicDescription canonicalFormat(Float64 sampleRate, std::uint32_t channels)
{
    AudioStreamBasicDescription f{};
    f.mSampleRate = sampleRate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    // Non-interleaved data has one buffer per channel, so packet and frame sizes count a single
    // channel: 4 bytes whether channels is 1 or 8.
    f.mBytesPerPacket = kBytesPerSample;
    f.mFramesPerPacket = 1;
    f.mBytesPerFrame = kBytesPerSample;
    f.mChannelsPerFrame = channels;
    f.mBitsPerChannel = 8 * kBytesPerSample;
    return f;
}

bool isSupportedFormat(const AudioStreamBasicDescription& f)
{
    // The packed flag is not demanded, since the size checks below already pin each sample to 4
    // bytes.
    const std::uint32_t needed = kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved;
    return f.mFormatID == kAudioFormatLinearPCM && (f.mFormatFlags & needed) == needed &&
           (f.mFormatFlags & kAudioFormatFlagIsBigEndian) == 0 && f.mBitsPerChannel == 8 * kBytesPerSample &&
           f.mBytesPerFrame == kBytesPerSample && f.mBytesPerPacket == kBytesPerSample && f.mFramesPerPacket == 1 &&
           f.mChannelsPerFrame >= 1 && f.mChannelsPerFrame <= kMaxChannelsPerElement && std::isfinite(f.mSampleRate) &&
           f.mSampleRate > 0.0 && f.mSampleRate <= kHighestRate;
}

AUIOElement::AUIOElement() : format(canonicalFormat(DSP::kDefaultSampleRateD, 2)) {}

OSStatus AUIOElement::SetStreamFormat(const AudioStreamBasicDescription& newFormat)
{
    if (!isSupportedFormat(newFormat)) return kAudioUnitErr_FormatNotSupported;
    format = newFormat;
    channelCount.store(newFormat.mChannelsPerFrame, std::memory_order_release);
    return noErr;
}

bool AUIOElement::AllocateBuffers(std::uint32_t maxFrames)
{
    try
    {
        // For 512 frames this takes 512 * 8 = 4096 floats, multiplied as size_t so that a large
        // maxFrames cannot wrap at 32 bits. The swap comes only after the allocation has
        // succeeded.
        std::vector<float> fresh(static_cast<std::size_t>(maxFrames) * kMaxChannelsPerElement, 0.0f);
        memory.swap(fresh);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    frames = maxFrames;
    // The list still points into the memory just freed, so it is aimed at the new block at once,
    // with zero byte sizes.
    PrepareBuffer(0);
    return true;
}

float* AUIOElement::channelData(std::uint32_t channel) const
{
    if (channel >= kMaxChannelsPerElement || memory.empty()) return nullptr;
    // Channels lie one after another, frames floats apart: with 512 frames, channel 2 starts at
    // float 1024.
    return const_cast<float*>(memory.data()) + static_cast<std::size_t>(channel) * frames;
}

AudioBufferList& AUIOElement::PrepareBuffer(std::uint32_t n)
{
    const std::uint32_t count = channels();
    buffers.mNumberBuffers = count;
    for (std::uint32_t c = 0; c < count; ++c)
    {
        buffers.mBuffers[c].mNumberChannels = 1;
        buffers.mBuffers[c].mDataByteSize = n * kBytesPerSample;
        // Set again on every call because a source may have replaced mData with its own pointer
        // during the last pull.
        buffers.mBuffers[c].mData = channelData(c);
    }
    return *buffers.list();
}

void AUInputElement::SetInputCallback(const AURenderCallbackStruct& c)
{
    callback = c;
    // A callback and a connection displace each other, but setting a null one leaves the other in
    // place.
    if (c.inputProc != nullptr) connection = {};
}

void AUInputElement::SetConnection(const AudioUnitConnection& c)
{
    connection = c;
    if (c.sourceAudioUnit != nullptr) callback = {};
}

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time, std::uint32_t bus,
                                   std::uint32_t n)
{
    if (!IsActive()) return kAudioUnitErr_NoConnection;
    if (n > allocatedFrames()) return kAudioUnitErr_TooManyFramesToProcess;
    AudioBufferList& list = PrepareBuffer(n);
    OSStatus result = kAudioUnitErr_NoConnection;
    if (callback.inputProc != nullptr)
        result = callback.inputProc(callback.inputProcRefCon, &flags, &time, bus, n, &list);
    else if (auto render = hostServices().audioUnitRender)
        result = render(connection.sourceAudioUnit, &flags, &time, connection.sourceOutputNumber, n, &list);
    if (result != noErr) return result;
    // The source may point the buffers at its own memory; it must give what was asked for.
    if (list.mNumberBuffers != channels()) return kAudioUnitErr_InvalidPropertyValue;
    for (std::uint32_t c = 0; c < list.mNumberBuffers; ++c)
        if (list.mBuffers[c].mData == nullptr || list.mBuffers[c].mDataByteSize < n * kBytesPerSample)
            return kAudioUnitErr_InvalidPropertyValue;
    return noErr;
}
} // namespace AUPlatform
