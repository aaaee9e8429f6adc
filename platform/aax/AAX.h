// Our own declarations of the AAX types the adapter and our test host share: results, ids, stem
// formats, property numbers, update sources and the plug-in chunk record. The host is ours, so the
// binary layout is ours too; the records are pinned below.
#pragma once

#include <cstddef>
#include <cstdint>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CFieldIndex = int32_t;
using AAX_CParamID = const char*;
using AAX_CPropertyValue = int32_t;

enum AAX_EError : AAX_Result
{
    AAX_SUCCESS = 0,
    AAX_ERROR_INVALID_PARAMETER_ID = -20001,
    AAX_ERROR_INVALID_STRING_CONVERSION = -20002,
    AAX_ERROR_NULL_OBJECT = -20004,
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INVALID_CHUNK_ID = -20007,
    AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
    AAX_ERROR_INVALID_ARGUMENT = -20014,
    // A chunk whose data the plug-in does not read; its settings are unchanged.
    AAX_ERROR_MALFORMED_CHUNK = -20050
};

// Stem formats: channel count in the low half.
enum AAX_EStemFormat : uint32_t
{
    AAX_eStemFormat_Mono = 0x00000001,
    AAX_eStemFormat_Stereo = 0x00010002
};

// Property numbers of a component's property map.
enum AAX_EProperty : int32_t
{
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_SupportsSideChainInput = 116
};

// Who asks for a parameter update.
enum AAX_EUpdateSource : int32_t
{
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
    AAX_eUpdateSource_Delay = 3
};

// Procedure ids of an effect descriptor.
enum AAX_EProcPtrID : int32_t
{
    AAX_eProcPtrID_Create_EffectParameters = 0,
    AAX_eProcPtrID_Create_EffectGUI = 1
};

enum AAX_EPlugInCategory : uint32_t
{
    AAX_ePlugInCategory_None = 0,
    AAX_ePlugInCategory_SWGenerators = 0x800
};

enum AAX_EMIDINodeType : int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_Transport = 4
};

enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1
};

// Field indices are the positions of pointer-sized fields in a context record.
constexpr AAX_CFieldIndex aaxFieldIndex(std::size_t offset)
{
    return static_cast<AAX_CFieldIndex>(offset / sizeof(void*));
}

constexpr std::size_t kAAXChunkNameSize = 32;

// A plug-in chunk as the host hands it over: the header, then `size` bytes of data.
struct AAX_SPlugInChunk
{
    int32_t size; // bytes of data after the header
    int32_t version;
    AAX_CTypeID manufacturerID;
    AAX_CTypeID productID;
    AAX_CTypeID plugInID;
    AAX_CTypeID chunkID;
    unsigned char name[kAAXChunkNameSize];
    char data[1];
};

constexpr std::size_t kAAXChunkHeaderSize = offsetof(AAX_SPlugInChunk, data);
static_assert(kAAXChunkHeaderSize == 56);
static_assert(offsetof(AAX_SPlugInChunk, chunkID) == 20);
static_assert(offsetof(AAX_SPlugInChunk, name) == 24);

// Bytes the host allocates for a chunk record of `dataSize` bytes of data.
constexpr std::size_t aaxChunkRecordSize(std::size_t dataSize)
{
    return kAAXChunkHeaderSize + (dataSize > 0 ? dataSize : 1);
}

// Four-character codes as big-endian numbers: 'bAUD' is 0x62415544.
constexpr AAX_CTypeID aaxFourCC(const char (&c)[5])
{
    return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(c[0])) << 24) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(c[1])) << 16) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(c[2])) << 8) |
           static_cast<AAX_CTypeID>(static_cast<unsigned char>(c[3]));
}
