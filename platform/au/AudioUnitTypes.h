// Records of the Audio Unit version 2 interface (Linux x86_64), every size and offset pinned.
#pragma once

#include "platform/au/ComponentManager.h"
#include "platform/au/CoreFoundation.h"

#include <cstddef>
#include <cstdint>

using AudioUnit = ComponentInstance;
using AudioUnitPropertyID = std::uint32_t;
using AudioUnitScope = std::uint32_t;
using AudioUnitElement = std::uint32_t;
using AudioUnitParameterID = std::uint32_t;
using AudioUnitParameterValue = float;
using AudioUnitRenderActionFlags = std::uint32_t;
using Float64 = double;
using Float32 = float;

// Describes one stream of samples. For interleaved data the frame and packet sizes cover all
// channels; with the non-interleaved flag they cover one, so stereo float has mBytesPerFrame 4
// rather than 8. An 8-byte rate and eight 4-byte fields make the 40 bytes.
struct AudioStreamBasicDescription
{
    Float64 mSampleRate;
    std::uint32_t mFormatID;
    std::uint32_t mFormatFlags;
    std::uint32_t mBytesPerPacket;
    std::uint32_t mFramesPerPacket;
    std::uint32_t mBytesPerFrame;
    std::uint32_t mChannelsPerFrame;
    std::uint32_t mBitsPerChannel;
    std::uint32_t mReserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);
static_assert(offsetof(AudioStreamBasicDescription, mChannelsPerFrame) == 28);

struct SMPTETime
{
    std::int16_t mSubframes;
    std::int16_t mSubframeDivisor;
    std::uint32_t mCounter;
    std::uint32_t mType;
    std::uint32_t mFlags;
    std::int16_t mHours;
    std::int16_t mMinutes;
    std::int16_t mSeconds;
    std::int16_t mFrames;
};
static_assert(sizeof(SMPTETime) == 24);

// Four 8-byte fields fill 32 bytes, the 24-byte SMPTE record ends at 56, and the last two words
// bring it to 64. mFlags says which of the times are valid, so a reader tests it before using one.
struct AudioTimeStamp
{
    Float64 mSampleTime;
    std::uint64_t mHostTime;
    Float64 mRateScalar;
    std::uint64_t mWordClockTime;
    SMPTETime mSMPTETime;
    std::uint32_t mFlags;
    std::uint32_t mReserved;
};
static_assert(sizeof(AudioTimeStamp) == 64);
static_assert(offsetof(AudioTimeStamp, mSMPTETime) == 32);
static_assert(offsetof(AudioTimeStamp, mFlags) == 56);

// mDataByteSize counts bytes, not samples: 512 float frames of one channel are 2048.
struct AudioBuffer
{
    std::uint32_t mNumberChannels;
    std::uint32_t mDataByteSize;
    void* mData;
};
static_assert(sizeof(AudioBuffer) == 16);

// A header for a run of buffers whose length is known only at run time. The pointer inside
// AudioBuffer forces 8-byte alignment, hence 4 bytes of padding after the count. A list of n
// buffers takes 8 + 16 * n bytes, so sizeof covers just one and a longer list needs storage of its
// own.
struct AudioBufferList
{
    std::uint32_t mNumberBuffers;
    AudioBuffer mBuffers[1]; // mNumberBuffers of them
};
static_assert(sizeof(AudioBufferList) == 24);
static_assert(offsetof(AudioBufferList, mBuffers) == 8);

// A buffer list with room for two buffers, laid out as AudioBufferList.
struct StereoBufferList
{
    std::uint32_t mNumberBuffers;
    AudioBuffer mBuffers[2];
    // The cast relies on both structs having mBuffers at the same offset, which the assertion
    // below checks.
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(this); }
};
static_assert(offsetof(StereoBufferList, mBuffers) == offsetof(AudioBufferList, mBuffers));

using AURenderCallback = OSStatus (*)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                      const AudioTimeStamp* inTimeStamp, std::uint32_t inBusNumber,
                                      std::uint32_t inNumberFrames, AudioBufferList* ioData);
// inputProcRefCon is handed back as the first argument of inputProc; a null inputProc stands for
// no callback.
struct AURenderCallbackStruct
{
    AURenderCallback inputProc;
    void* inputProcRefCon;
};
static_assert(sizeof(AURenderCallbackStruct) == 16);

// Names the output of another unit that feeds one of this unit's inputs. PullInput passes
// sourceOutputNumber as the bus when it renders the source; a null sourceAudioUnit means not
// connected.
struct AudioUnitConnection
{
    AudioUnit sourceAudioUnit;
    std::uint32_t sourceOutputNumber;
    std::uint32_t destInputNumber;
};
static_assert(sizeof(AudioUnitConnection) == 16);

using HostCallback_GetBeatAndTempo = OSStatus (*)(void* inHostUserData, Float64* outCurrentBeat,
                                                  Float64* outCurrentTempo);
using HostCallback_GetMusicalTimeLocation = OSStatus (*)(void* inHostUserData,
                                                         std::uint32_t* outDeltaSampleOffsetToNextBeat,
                                                         Float32* outTimeSig_Numerator,
                                                         std::uint32_t* outTimeSig_Denominator,
                                                         Float64* outCurrentMeasureDownBeat);
using HostCallback_GetTransportState = OSStatus (*)(void* inHostUserData, Boolean* outIsPlaying,
                                                    Boolean* outTransportStateChanged,
                                                    Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                    Float64* outCycleStartBeat, Float64* outCycleEndBeat);
using HostCallback_GetTransportState2 = OSStatus (*)(void* inHostUserData, Boolean* outIsPlaying,
                                                     Boolean* outIsRecording, Boolean* outTransportStateChanged,
                                                     Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                     Float64* outCycleStartBeat, Float64* outCycleEndBeat);
struct HostCallbackInfo
{
    void* hostUserData;
    HostCallback_GetBeatAndTempo beatAndTempoProc;
    HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
    HostCallback_GetTransportState transportStateProc;
    HostCallback_GetTransportState2 transportStateProc2;
};
static_assert(sizeof(HostCallbackInfo) == 40);

// Signed counts, because the interface gives negative numbers a meaning of their own.
struct AUChannelInfo
{
    std::int16_t inChannels;
    std::int16_t outChannels;
};
static_assert(sizeof(AUChannelInfo) == 4);

// Padding falls in three places: 4 bytes after the 52-byte name put unitName at 56, 4 after
// clumpID put cfNameString at 72, and 4 after flags, which ends at 100, round the size up to 104.
// Changing the length of name or the order of fields breaks the layout shared with the host.
struct AudioUnitParameterInfo
{
    char name[52];
    CFStringRef unitName;
    std::uint32_t clumpID;
    CFStringRef cfNameString;
    std::uint32_t unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    std::uint32_t flags;
};
static_assert(sizeof(AudioUnitParameterInfo) == 104);
static_assert(offsetof(AudioUnitParameterInfo, unitName) == 56);
static_assert(offsetof(AudioUnitParameterInfo, cfNameString) == 72);
static_assert(offsetof(AudioUnitParameterInfo, unit) == 80);
static_assert(offsetof(AudioUnitParameterInfo, flags) == 96);

struct AudioUnitParameterStringFromValue
{
    AudioUnitParameterID inParamID;
    const AudioUnitParameterValue* inValue;
    CFStringRef outString;
};
static_assert(sizeof(AudioUnitParameterStringFromValue) == 24);
static_assert(offsetof(AudioUnitParameterStringFromValue, inValue) == 8);

// Read as one little-endian word, majorRev is the highest byte, so a major version of 2 gives at
// least 0x02000000, above every value with major 1.
struct AUNumVersion
{
    std::uint8_t nonRelRev;
    std::uint8_t stage;
    std::uint8_t minorAndBugRev;
    std::uint8_t majorRev;
};
struct AUHostIdentifier
{
    CFStringRef hostName;
    AUNumVersion hostVersion;
};
static_assert(sizeof(AUHostIdentifier) == 16);

// The one-element array stands for as many class names as the property's size allows: 8 + 8 * n
// bytes for n of them.
struct AudioUnitCocoaViewInfo
{
    CFURLRef mCocoaAUViewBundleLocation;
    CFStringRef mCocoaAUViewClass[1];
};
static_assert(sizeof(AudioUnitCocoaViewInfo) == 16);

// What the event and parameter notifications name.
struct AudioUnitParameter
{
    AudioUnit mAudioUnit;
    AudioUnitParameterID mParameterID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};
static_assert(sizeof(AudioUnitParameter) == 24);

// Same layout as AudioUnitParameter: 20 bytes of fields, rounded up to 24 to keep the 8-byte unit
// handle aligned.
struct AudioUnitProperty
{
    AudioUnit mAudioUnit;
    AudioUnitPropertyID mPropertyID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};
static_assert(sizeof(AudioUnitProperty) == 24);

struct AudioUnitEvent
{
    std::uint32_t mEventType;
    // mEventType has to be read first, as it alone tells which member was written. The union
    // starts at 8 because both members begin with an 8-byte unit handle.
    union
    {
        AudioUnitParameter mParameter;
        AudioUnitProperty mProperty;
    } mArgument;
};
static_assert(sizeof(AudioUnitEvent) == 32);
static_assert(offsetof(AudioUnitEvent, mArgument) == 8);

using AudioUnitPropertyListenerProc = void (*)(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                               AudioUnitScope inScope, AudioUnitElement inElement);
