// The base of a GUI object: keeps the host's view container and the link to the instance's
// effect-parameters object, and leaves making and removing the view to the operations a subclass
// replaces. Main thread.
#pragma once

#include "platform/aax/AAX_IEffectGUI.h"

class AAX_IController;
class AAX_IEffectParameters;

class AAX_CEffectGUI : public AAX_IEffectGUI
{
public:
    AAX_CEffectGUI();
    ~AAX_CEffectGUI() override;
    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

    AAX_Result Initialize(IACFUnknown* host) override;
    // A new container replaces the old one (removed first); null removes it.
    AAX_Result SetViewContainer(AAX_IViewContainer* container) override;
    AAX_Result GetViewSize(AAX_Point* size) const override;
    AAX_Result Draw(AAX_Rect*) override { return AAX_SUCCESS; }
    AAX_Result TimerWakeup() override { return AAX_SUCCESS; }

    // Any thread: GUI objects of this module still alive (the module may unload at 0).
    static int LiveObjects();

protected:
    virtual void CreateViewContents() {}
    // A container was set: GetViewContainer() gives it.
    virtual void CreateViewContainer() {}
    // The container is about to go.
    virtual void DeleteViewContainer() {}

    AAX_IViewContainer* GetViewContainer() const { return container_; }
    int32_t GetViewContainerType() const;
    void* GetViewContainerPtr() const;
    // Null until initialised, or when the host gave none.
    AAX_IEffectParameters* GetEffectParameters() const { return effectParameters_; }
    AAX_IController* GetController() const { return controller_; }

private:
    AAX_IViewContainer* container_ = nullptr;
    AAX_IEffectParameters* effectParameters_ = nullptr;
    AAX_IController* controller_ = nullptr;
    bool initialized_ = false;
};
