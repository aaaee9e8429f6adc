// The record a VST 2.4 plug-in hands its host, its entry point and its function types (Linux x86_64).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vst2
{
using int16 = std::int16_t;
using int32 = std::int32_t;
using uint8 = std::uint8_t;

struct AEffect;

// Plain C calling convention on Linux.
using HostCallback = intptr_t (*)(AEffect* effect, int32 opcode, int32 index, intptr_t value, void* ptr,
                                  float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32 opcode, int32 index, intptr_t value, void* ptr,
                                    float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32 sampleFrames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32 sampleFrames);
using SetParameterProc = void (*)(AEffect* effect, int32 index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32 index);
// The exported entry, VSTPluginMain (and main for older hosts): null when no plug-in can be made.
using EntryProc = AEffect* (*)(HostCallback host);

// 'VstP' read as a big-endian character constant.
constexpr int32 kEffectMagic = 0x56737450;
// Answered by effGetVstVersion and by hosts to audioMasterVersion.
constexpr int32 kVstVersion = 2400;

enum EffectFlags : int32
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5, // state travels as an opaque chunk
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

struct AEffect
{
    int32 magic;
    DispatcherProc dispatcher;
    ProcessProc process; // obsolete accumulating form; points at processReplacing
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32 numPrograms;
    int32 numParams;
    int32 numInputs; // audio channels
    int32 numOutputs;
    int32 flags;
    intptr_t resvd1;
    intptr_t resvd2;
    int32 initialDelay; // latency in samples
    int32 realQualities; // obsolete
    int32 offQualities;  // obsolete
    float ioRatio;       // obsolete
    void* object;        // the plug-in's own pointer
    void* user;          // the host's pointer
    int32 uniqueID;
    int32 version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing; // may be null
    char future[56];
};

static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);

// Four-character codes: the first character is the most significant byte.
constexpr int32 fourCC(const char (&c)[5])
{
    return static_cast<int32>((static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) << 24) |
                              (static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 16) |
                              (static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 8) |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(c[3])));
}
static_assert(fourCC("VstP") == kEffectMagic);
} // namespace Vst2
