// The effect-parameters object of one instance as the host calls it. Main thread unless noted; every
// call checks its pointers and answers an AAX result code.
#pragma once

#include "platform/aax/AAX.h"

class AAX_IController;

class AAX_IEffectParameters
{
public:
    // Once, after creation: the controller outlives the object.
    virtual AAX_Result Initialize(AAX_IController* controller) = 0;

    // Parameters by index or by id; texts are written zero-terminated within `capacity`.
    virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
    virtual AAX_Result GetParameterIDFromIndex(int32_t index, char* id, int32_t capacity) const = 0;
    virtual AAX_Result GetParameterName(AAX_CParamID id, char* name, int32_t capacity) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const = 0;
    virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const = 0;
    virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const = 0;
    virtual AAX_Result GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const = 0;
    virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const = 0;
    virtual AAX_Result GetParameterValueString(AAX_CParamID id, char* text, int32_t capacity) const = 0;
    virtual AAX_Result GetParameterStringFromValue(AAX_CParamID id, double normalized, char* text,
                                                   int32_t capacity) const = 0;
    virtual AAX_Result GetParameterValueFromString(AAX_CParamID id, double* normalized,
                                                   const char* text) const = 0;
    virtual AAX_Result GetParameterRealValue(AAX_CParamID id, double* real) const = 0;
    // Through the automation path: the host answers with UpdateParameterNormalizedValue.
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) = 0;

    virtual AAX_Result GetMasterBypassParameter(char* id, int32_t capacity) const = 0;
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                      AAX_EUpdateSource source) = 0;
    // Private context data of `field`: `size` bytes the host owns.
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const = 0;
    // Posts the packets of every parameter changed since the last call.
    virtual AAX_Result GenerateCoefficients() = 0;

    // Chunks: the size query comes first and refreshes what GetChunk copies; the host then hands
    // GetChunk a record of aaxChunkRecordSize(size) bytes.
    virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const = 0;
    virtual AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) = 0;
    virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) = 0;
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const = 0;
    virtual AAX_Result GetNumberOfChanges(int32_t* count) = 0;

    // The host deletes the object when the instance goes.
    virtual ~AAX_IEffectParameters() = default;
};
