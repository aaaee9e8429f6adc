// The audio processor: arrangements, set-up and the process call with its records.
#pragma once

#include "platform/vst3/Events.h"
#include "platform/vst3/FUnknown.h"
#include "platform/vst3/ParameterChanges.h"

#include <cstddef>

namespace Steinberg::Vst
{
namespace SpeakerArr
{
// Each speaker owns one bit, so an arrangement is the OR of its speakers and the order of naming
// them does not matter.
constexpr Speaker kSpeakerL = 1 << 0;
constexpr Speaker kSpeakerR = 1 << 1;
constexpr Speaker kSpeakerC = 1 << 2;
constexpr Speaker kSpeakerLfe = 1 << 3;
constexpr Speaker kSpeakerLs = 1 << 4;
constexpr Speaker kSpeakerRs = 1 << 5;
// Mono has a bit of its own, which keeps a mono bus distinct from one that carries only the left
// speaker.
constexpr Speaker kSpeakerM = 1 << 19;
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = kSpeakerM;
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

// The channel count is the number of set bits: kStereo is binary 11 and gives 2, kMono gives 1
// though its bit is number 19, and kEmpty gives 0. The long long builtin looks at 64 bits, so
// speakers above bit 31 count too.
inline int32 getChannelCount(SpeakerArrangement arr)
{
    return __builtin_popcountll(arr);
}
} // namespace SpeakerArr

// The chosen value decides which pointer of the union in AudioBusBuffers may be used.
enum SymbolicSampleSizes : int32
{
    kSample32 = 0,
    kSample64 = 1,
};

enum ProcessModes : int32
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2,
};

constexpr uint32 kNoTail = 0;
// The largest uint32 is reserved as a marker, so do not add it to a sample position as if it were
// a length; the sum would wrap.
constexpr uint32 kInfiniteTail = 0xFFFFFFFF;

// Three int32 end at byte 12, and the double must start on a multiple of 8, so four bytes of
// padding put sampleRate at 16.
struct ProcessSetup
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers
{
    int32 numChannels;
    // One bit stands for one channel, bit 0 for the first, so 3 marks both channels of a stereo
    // bus as silent.
    uint64 silenceFlags;
    // Both pointers lie at offset 16 and hold the same address. Read the one that
    // ProcessData::symbolicSampleSize names, since the other would take floats for doubles or the
    // reverse.
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

struct Chord
{
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct FrameRate
{
    enum FrameRateFlags : uint32
    {
        kPullDownRate = 1,
        kDropRate = 2,
    };
    uint32 framesPerSecond;
    uint32 flags;
};

// A snapshot of the transport for one block. Many fields mean something only while their bit in
// state is set; sampleRate and projectTimeSamples have no such bit.
struct ProcessContext
{
    // Bits 1 to 3 and 8 to 15 sit at the same positions as their counterparts in
    // Vst2::TimeInfoFlags. Bits 17 and 18 have no counterpart there.
    enum StatesAndFlags : uint32
    {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };
    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

// All that one process call works on. Five int32 end at byte 20, four bytes of padding follow, and
// seven 8-byte pointers fill 24 to 80, so the checks below hold only in a 64-bit build.
struct ProcessData
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// The host calls through the vtable, so the order and the signatures of these methods are part of
// the binary contract. Adding, moving or overloading one shifts the slots after it.
class IAudioProcessor : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    // Comes before processing starts, as it gives the sample size and the largest block that later
    // process calls may use; buffers can be sized here.
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;
};

class IAudioPresentationLatency : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x309ECE78, 0xEB7D4FAE, 0x8B2225D9, 0x09FD08B6);
    virtual tresult setAudioPresentationLatencySamples(BusDirection dir, int32 busIndex, uint32 latency) = 0;
};

class IProcessContextRequirements : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
    // These bits are numbered apart from ProcessContext::StatesAndFlags: kNeedTempo is bit 6,
    // kTempoValid is bit 10. A mask of one kind must not be tested with the other.
    enum Flags : uint32
    {
        kNeedSystemTime = 1 << 0,
        kNeedContinousTimeSamples = 1 << 1,
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedCycleMusic = 1 << 4,
        kNeedSamplesToNextClock = 1 << 5,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedChord = 1 << 8,
        kNeedFrameRate = 1 << 9,
        kNeedTransportState = 1 << 10,
    };
    virtual uint32 getProcessContextRequirements() = 0;
};

// These checks cover the padding as well as the fields, as the compiler on the host's side must
// reach the same layout.
static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8);
static_assert(offsetof(ProcessSetup, symbolicSampleSize) == 4 &&
              offsetof(ProcessSetup, maxSamplesPerBlock) == 8);
static_assert(offsetof(ProcessSetup, sampleRate) == 16);

static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(offsetof(AudioBusBuffers, channelBuffers64) == 16);

static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8);
static_assert(offsetof(ProcessData, symbolicSampleSize) == 4 && offsetof(ProcessData, numSamples) == 8);
static_assert(offsetof(ProcessData, numInputs) == 12 && offsetof(ProcessData, numOutputs) == 16);
static_assert(offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, outputs) == 32);
static_assert(offsetof(ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(ProcessData, outputParameterChanges) == 48);
static_assert(offsetof(ProcessData, inputEvents) == 56 && offsetof(ProcessData, outputEvents) == 64);
static_assert(offsetof(ProcessData, processContext) == 72);

static_assert(sizeof(Chord) == 4 && sizeof(FrameRate) == 8);
// samplesToNextClock ends at byte 108; the doubles force an alignment of 8, which rounds the size
// up to 112.
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8);
static_assert(offsetof(ProcessContext, state) == 0 && offsetof(ProcessContext, sampleRate) == 8);
static_assert(offsetof(ProcessContext, projectTimeSamples) == 16 &&
              offsetof(ProcessContext, systemTime) == 24);
static_assert(offsetof(ProcessContext, continousTimeSamples) == 32);
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(ProcessContext, barPositionMusic) == 48);
static_assert(offsetof(ProcessContext, cycleStartMusic) == 56 &&
              offsetof(ProcessContext, cycleEndMusic) == 64);
static_assert(offsetof(ProcessContext, tempo) == 72 && offsetof(ProcessContext, timeSigNumerator) == 80);
static_assert(offsetof(ProcessContext, timeSigDenominator) == 84 && offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, smpteOffsetSubframes) == 92);
static_assert(offsetof(ProcessContext, frameRate) == 96 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);
} // namespace Steinberg::Vst
