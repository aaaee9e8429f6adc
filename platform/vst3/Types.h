// Scalar types, result codes and interface ids of the VST 3 binary interface (Linux x86_64).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Steinberg
{
using int8 = char;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TBool = uint8;
using TSize = int64;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using FIDString = const char8*;
using CString = const char8*;
using tresult = int32;

// Without COM compatibility the results are small positive numbers.
enum : tresult
{
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = 0,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// As a parameter a TUID decays to a pointer to its 16 bytes.
using TUID = char[16];

// An interface id as stored: four 32-bit words, each most significant byte first.
struct InterfaceId
{
    char bytes[16];
};

constexpr InterfaceId makeIid(uint32 w1, uint32 w2, uint32 w3, uint32 w4)
{
    InterfaceId id{};
    const uint32 words[4] = {w1, w2, w3, w4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            id.bytes[w * 4 + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFF);
    return id;
}

inline bool iidEqual(const char* a, const InterfaceId& b)
{
    return a != nullptr && std::memcmp(a, b.bytes, 16) == 0;
}

static_assert(sizeof(char16) == 2);
static_assert(sizeof(TUID) == 16);
static_assert(sizeof(InterfaceId) == 16);
} // namespace Steinberg

namespace Steinberg::Vst
{
using String128 = TChar[128];
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using UnitID = int32;
using ProgramListID = int32;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using CtrlNumber = int16;
using AttrID = const char8*;

constexpr ParamID kNoParamId = 0xFFFFFFFF;

static_assert(sizeof(String128) == 256);
} // namespace Steinberg::Vst
