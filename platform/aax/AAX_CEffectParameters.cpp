/*
 * Answers the host's questions about parameters by looking them up in the parameter manager and
 * copying the result out. A value set here is stored, marked dirty for the packet dispatcher and
 * posted to the controller; the host's update call then stores and marks it again without posting.
 * GenerateCoefficients() hands the manager and the controller to the dispatcher. Initialize() must
 * come before touch and release requests, which need the controller. The chunk methods stand for
 * an object without saved state.
 */
#include "platform/aax/AAX_CEffectParameters.h"

#include "platform/aax/AAX_Host.h"

#include <atomic>
#include <cstring>

namespace
{
// Atomic, so objects may come and go on different threads while LiveObjects() reads the count.
std::atomic<int> liveObjects{0};
} // namespace

bool aaxCopyText(const std::string& text, char* out, int32_t capacity)
{
    if (out == nullptr || capacity <= 0) return false;
    // One byte is kept for the closing zero: "Volume" with capacity 4 becomes "Vol", and capacity
    // 1 gives an empty text. Text that is cut short still counts as success.
    const std::size_t n = text.size() < static_cast<std::size_t>(capacity - 1) ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return true;
}

AAX_CEffectParameters::AAX_CEffectParameters()
{
    liveObjects.fetch_add(1);
}

AAX_CEffectParameters::~AAX_CEffectParameters()
{
    liveObjects.fetch_sub(1);
}

int AAX_CEffectParameters::LiveObjects()
{
    return liveObjects.load();
}

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller)
{
    if (controller == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (controller_ != nullptr) return AAX_ERROR_INVALID_ARGUMENT; // once only
    // Set before EffectInit() so that the subclass can already use the controller and Transport()
    // there. It stays set when EffectInit() fails, so a second call is refused either way.
    controller_ = controller;
    return EffectInit();
}

const AAX_ITransport* AAX_CEffectParameters::Transport() const
{
    // Null until Initialize() has run, so callers must check the result.
    return controller_ ? controller_->GetTransport() : nullptr;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* count) const
{
    if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
    *count = mParameterManager.NumParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, char* id, int32_t capacity) const
{
    const AAX_IParameter* p = mParameterManager.GetParameter(index);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    // The null-object error also covers a capacity of zero or less, since aaxCopyText() refuses
    // both in the same way.
    return aaxCopyText(p->Identifier(), id, capacity) ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID id, char* name, int32_t capacity) const
{
    const AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    return aaxCopyText(p->Name(), name, capacity) ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID id, double* value) const
{
    // The lookups by id share one order: an unknown id is reported first, then a null result
    // pointer, and the output is written only when both checks pass.
    const AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (value == nullptr) return AAX_ERROR_NULL_OBJECT;
    *value = p->GetNormalizedValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const
{
    const AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (value == nullptr) return AAX_ERROR_NULL_OBJECT;
    *value = p->GetNormalizedDefaultValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const
{
    const AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (steps == nullptr) return AAX_ERROR_NULL_OBJECT;
    *steps = p->GetNumberOfSteps();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const
{
    const AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (type == nullptr) return AAX_ERROR_NULL_OBJECT;
    *type = p->GetType();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const
{
    const AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (automatable == nullptr) return AAX_ERROR_NULL_OBJECT;
    *automatable = p->Automatable();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID id, char* text, int32_t capacity) const
{
    const AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    // Formats the current value through the same call that GetParameterStringFromValue() uses for
    // a value given by the host, so both show the same text for the same number.
    return aaxCopyText(p->GetValueString(p->GetNormalizedValue()), text, capacity) ? AAX_SUCCESS
                                                                                    : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID id, double normalized, char* text,
                                                              int32_t capacity) const
{
    const AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    return aaxCopyText(p->GetValueString(normalized), text, capacity) ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectParameters::GetParameterValueFromString(AAX_CParamID id, double* normalized,
                                                              const char* text) const
{
    const AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (normalized == nullptr || text == nullptr) return AAX_ERROR_NULL_OBJECT;
    // Text the parameter cannot read is reported as a conversion error, apart from the
    // null-pointer error above.
    return p->GetValueFromString(text, normalized) ? AAX_SUCCESS : AAX_ERROR_INVALID_STRING_CONVERSION;
}

AAX_Result AAX_CEffectParameters::GetParameterRealValue(AAX_CParamID id, double* real) const
{
    const AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (real == nullptr) return AAX_ERROR_NULL_OBJECT;
    *real = p->GetRealValue(p->GetNormalizedValue());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id, double value)
{
    AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    // Stored here as well, so the value stands even when the host's answer is not applied.
    p->SetNormalizedValue(value);
    // Marks the parameter for the dispatcher, which GenerateCoefficients() runs later; without it
    // the new value would not be flagged for sending.
    mPacketDispatcher.SetDirty(id);
    // Posts the value read back from the parameter, not the argument, so the host is told what was
    // really stored. Without a controller the local change alone counts as success.
    if (controller_ != nullptr) return controller_->PostSetValueRequest(id, p->GetNormalizedValue());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(char* id, int32_t capacity) const
{
    return aaxCopyText(kDefaultMasterBypassID, id, capacity) ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

// The host's side of a change: store and mark dirty, but post nothing, because a new request from
// here would send the change round in a circle. The update source is not looked at.
AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource)
{
    AAX_IParameter* p = mParameterManager.GetParameterByID(id);
    if (p == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    p->SetNormalizedValue(value);
    mPacketDispatcher.SetDirty(id);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, uint32_t size) const
{
    if (data == nullptr) return AAX_ERROR_NULL_OBJECT;
    // Private fields start as plain zero bytes; a subclass whose field needs another starting
    // state must override this.
    std::memset(data, 0, size);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients()
{
    return mPacketDispatcher.Dispatch(mParameterManager, controller_);
}

// The base has no chunks: the count is 0, and each index or chunk id is refused. A subclass that
// saves state has to replace the chunk methods as a set, so that count, ids, sizes and data agree.
AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const
{
    if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
    *count = 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID*) const
{
    return AAX_ERROR_INVALID_CHUNK_INDEX;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, uint32_t*)
{
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) const
{
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*)
{
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const
{
    if (chunk == nullptr || isEqual == nullptr) return AAX_ERROR_NULL_OBJECT;
    *isEqual = false; // no chunk of its own to compare with
    // The result is written even though the call fails, so a caller that reads only the flag sees
    // "not equal".
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* count)
{
    if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
    *count = 0;
    // The base counts no changes, so a subclass that wants the host to notice edits has to
    // override this.
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID id)
{
    if (mParameterManager.GetParameterByID(id) == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    // A touch exists only as a message to the host, so a missing controller is an error here,
    // whereas SetParameterNormalizedValue() can do its work without one.
    return controller_ ? controller_->PostTouchRequest(id) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID id)
{
    if (mParameterManager.GetParameterByID(id) == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    return controller_ ? controller_->PostReleaseRequest(id) : AAX_ERROR_NULL_OBJECT;
}

void AAX_CEffectParameters::FilterParameterIDOnSave(AAX_CParamID id)
{
    // Null is ignored. The id is not checked against the manager, and adding it twice leaves two
    // entries.
    if (id != nullptr) filteredOnSave_.emplace_back(id);
}
