/*
 * Keeps a due flag for each registered pair of parameter and field. Registering or SetDirty raises
 * it, and Dispatch reads the parameter's value only when posting, so several changes between two
 * calls cost one packet.
 */
#include "platform/aax/AAX_CPacketDispatcher.h"

#include "platform/aax/AAX_Host.h"
#include "platform/aax/AAX_Parameter.h"

void AAX_CPacketDispatcher::RegisterPacket(AAX_CParamID id, AAX_CFieldIndex field)
{
    // A new packet is due at once, so the first coefficients carry every value.
    if (id != nullptr) packets_.push_back({id, field, true});
}

void AAX_CPacketDispatcher::SetDirty(AAX_CParamID id)
{
    if (id == nullptr) return;
    for (auto& p : packets_)
        if (p.id == id) p.dirty = true;
}

AAX_Result AAX_CPacketDispatcher::Dispatch(const AAX_CParameterManager& parameters, AAX_IController* controller)
{
    if (controller == nullptr) return AAX_ERROR_NULL_OBJECT;
    AAX_Result result = AAX_SUCCESS;
    for (auto& p : packets_)
    {
        if (!p.dirty) continue;
        const AAX_IParameter* parameter = parameters.GetParameterByID(p.id.c_str());
        if (parameter == nullptr) continue;
        const float value = static_cast<float>(parameter->GetNormalizedValue());
        const AAX_Result r = controller->PostPacket(p.field, &value, sizeof(value));
        // Only an accepted post clears the flag, so a refused packet is tried again on the next
        // call; the others still go out, and the last error is returned.
        if (r == AAX_SUCCESS)
            p.dirty = false;
        else
            result = r;
    }
    return result;
}
