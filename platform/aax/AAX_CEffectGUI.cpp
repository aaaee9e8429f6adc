/*
 * Keeps the pointers a plug-in view works with and calls the subclass's hooks at the right
 * moments. Initialize() succeeds once, fetching the host's interfaces before the contents hook
 * runs. SetViewContainer() then attaches, swaps or removes the container. A counter shared by the
 * module tracks living objects.
 */
#include "platform/aax/AAX_CEffectGUI.h"

#include "platform/aax/ACF.h"

#include <atomic>

namespace
{
std::atomic<int> liveGuis{0};
} // namespace

AAX_CEffectGUI::AAX_CEffectGUI()
{
    liveGuis.fetch_add(1);
}

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    liveGuis.fetch_sub(1);
}

int AAX_CEffectGUI::LiveObjects()
{
    return liveGuis.load();
}

AAX_Result AAX_CEffectGUI::Initialize(IACFUnknown* host)
{
    if (host == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (initialized_) return AAX_ERROR_INVALID_ARGUMENT; // once only
    initialized_ = true;
    controller_ = static_cast<AAX_IController*>(host->QueryInterface(kAAXControllerIID));
    effectParameters_ = static_cast<AAX_IEffectParameters*>(host->QueryInterface(kAAXEffectParametersIID));
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* container)
{
    if (container_ != nullptr)
    {
        // Called while container_ still points at the old container, so the subclass can reach it
        // for the clean-up.
        DeleteViewContainer();
        container_ = nullptr;
    }
    if (container != nullptr)
    {
        // Stored before the hook, which reads it through GetViewContainer().
        container_ = container;
        CreateViewContainer();
    }
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point* size) const
{
    if (size == nullptr) return AAX_ERROR_NULL_OBJECT;
    *size = AAX_Point{0.0f, 0.0f};
    return AAX_SUCCESS;
}

int32_t AAX_CEffectGUI::GetViewContainerType() const
{
    return container_ != nullptr ? container_->GetType() : AAX_eViewContainer_Type_NULL;
}

void* AAX_CEffectGUI::GetViewContainerPtr() const
{
    return container_ != nullptr ? container_->GetPtr() : nullptr;
}
