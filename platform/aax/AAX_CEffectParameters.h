// The base of an effect-parameters object: answers the host's parameter calls from its parameter
// manager, sends packets through its dispatcher and leaves the effect's own work to EffectInit and the
// operations a subclass replaces. It has no chunk of its own. Main thread unless noted.
#pragma once

#include "platform/aax/AAX_CPacketDispatcher.h"
#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/aax/AAX_Parameter.h"

#include <string>
#include <vector>

class AAX_ITransport;

class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
    static constexpr const char* kDefaultMasterBypassID = "MasterBypassID";

    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;
    AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

    AAX_Result Initialize(AAX_IController* controller) override;
    AAX_Result GetNumberOfParameters(int32_t* count) const override;
    AAX_Result GetParameterIDFromIndex(int32_t index, char* id, int32_t capacity) const override;
    AAX_Result GetParameterName(AAX_CParamID id, char* name, int32_t capacity) const override;
    AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const override;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const override;
    AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const override;
    AAX_Result GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const override;
    AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const override;
    AAX_Result GetParameterValueString(AAX_CParamID id, char* text, int32_t capacity) const override;
    AAX_Result GetParameterStringFromValue(AAX_CParamID id, double normalized, char* text,
                                           int32_t capacity) const override;
    AAX_Result GetParameterValueFromString(AAX_CParamID id, double* normalized, const char* text) const override;
    AAX_Result GetParameterRealValue(AAX_CParamID id, double* real) const override;
    AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) override;
    AAX_Result GetMasterBypassParameter(char* id, int32_t capacity) const override;
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource source) override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const override;
    AAX_Result GenerateCoefficients() override;
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
    AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
    AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const override;
    AAX_Result GetNumberOfChanges(int32_t* count) override;

    // Any thread: objects of this module still alive (the module may unload at 0).
    static int LiveObjects();

protected:
    // After the controller is known.
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    // Automation gestures towards the host.
    AAX_Result TouchParameter(AAX_CParamID id);
    AAX_Result ReleaseParameter(AAX_CParamID id);
    // Leaves a parameter out of what the base would save.
    void FilterParameterIDOnSave(AAX_CParamID id);

    AAX_IController* Controller() const { return controller_; }
    // Null without a controller or when the host has no transport.
    const AAX_ITransport* Transport() const;

    AAX_CParameterManager mParameterManager;
    AAX_CPacketDispatcher mPacketDispatcher;

private:
    AAX_IController* controller_ = nullptr;
    std::vector<std::string> filteredOnSave_;
};

// Copies text into a host buffer, cut to fit and zero-terminated; false without room.
bool aaxCopyText(const std::string& text, char* out, int32_t capacity);
